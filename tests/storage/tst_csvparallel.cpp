// The CSV import on several threads gives exactly what reading from the first byte to the last
// gives: the same entries, the same lines that could not be read (line and reason), the same
// encoding, whatever the size of the stretches the file is cut into, on inputs made to trip a
// reader that starts in the middle: quoted texts holding line breaks and what looks like the
// start of a row, lines ended by CR alone, code page 932, broken lines, a quote left open.

#include "storage/Cp932.h"
#include "storage/CsvFile.h"
#include "storage/CsvInternal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QByteArray cp932(const QString& text)
{
    return Cp932::encode(text).value();
}

// Rows whose memos hold line breaks of every kind, quotes, commas, and text that looks like a
// row of its own, among plain rows; `lineEnd` ends every row.
QByteArray trickyRows(const QByteArray& lineEnd, int rows)
{
    QByteArray out;
    for (int i = 0; i < rows; ++i) {
        QByteArray memo;
        switch (i % 5) {
        case 0:
            memo = "\"plain\"";
            break;
        case 1:
            memo = "\"two\r\nlines\"";
            break;
        case 2:
            memo = "\"\r\n\"\"26/01/02\"\",\"\"x\"\"\n,\r\"";
            break; // a row inside quotes
        case 3:
            memo = "\"a\"tail";
            break; // text after quote
        default:
            memo = "unquoted";
            break;
        }
        out += "\"26/01/" + QByteArray::number(i % 28 + 1) + "\",\"店" + QByteArray::number(i) +
               "\",\"1000\",\"2000\",\"1000\",\"" + QByteArray::number(i * 1000) + "\",,,,,,,," +
               memo + ",\"2026-01-01\"" + lineEnd;
    }
    return out;
}

void compareResults(const CsvFile::ReadResult& got, const CsvFile::ReadResult& want)
{
    QCOMPARE(got.ok(), want.ok());
    QCOMPARE(got.encoding, want.encoding);
    QCOMPARE(got.badLines, want.badLines);
    QCOMPARE(got.entries.size(), want.entries.size());
    for (qsizetype r = 0; r < want.entries.size(); ++r)
        QCOMPARE(got.entries.record(r), want.entries.record(r));
}

} // namespace

class TestCsvParallel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsSequential_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bom = "\xEF\xBB\xBF";
        const QByteArray captions = "年月日,店名,投資,交換,収支,累計,台番号,機種,優良台１,"
                                    "優良台２,優良台３,優良台４,優良台５,メモ,日付(ISO)\r\n";
        QTest::newRow("export, CR LF, quotes and line breaks in texts")
            << QByteArray(bom + captions + trickyRows("\r\n", 40));
        QTest::newRow("LF only, no byte order mark") << trickyRows("\n", 30);
        QTest::newRow("CR only") << trickyRows("\r", 30);
        QTest::newRow("blank lines before the captions")
            << QByteArray("\r\n\n\r" + captions + "\r\n" + trickyRows("\r\n", 12));
        QTest::newRow("code page 932 data file with line breaks in memos")
            << QByteArray("\"" + cp932(u"ロクタマデータファイル"_s) + "\"\r\n" + [] {
                   QByteArray rows;
                   for (int i = 0; i < 30; ++i)
                       rows += "\"00/02/" + QByteArray::number(i % 28 + 1) + "\",\"" +
                               cp932(u"駅前ﾎｰﾙ"_s) +
                               "\",\"5000\",\"12000\",\"7000\",\"7,000\",\"123\",\"" +
                               cp932(u"海物語"_s) + "\",\"\",\"\",\"\",\"\",\"\",\"" +
                               (i % 3 ? cp932(u"勝ち\r\n\"\"大\"\""_s) : QByteArray()) + "\"\r\n";
                   return rows;
               }());
        QTest::newRow("bad lines among good ones")
            << QByteArray(trickyRows("\r\n", 6) + "a,b,c\r\n\"x\r\ny\",z\n" + trickyRows("\n", 6) +
                          ",,,,,,,,,,,,,,,,x\r\n" + trickyRows("\r", 4));
        QTest::newRow("a quote left open near the end")
            << QByteArray(trickyRows("\r\n", 10) + "\"26/1/1\",\"open\r\n" + trickyRows("\r\n", 3));
        QTest::newRow("broken UTF-8 after a byte order mark")
            << QByteArray(bom + trickyRows("\r\n", 8) + "\"1/1/1\",\"\xE3\x81\",,,,,,,,,,,,\r\n" +
                          trickyRows("\r\n", 8));
        // Whether the bytes are UTF-8 is told from all of them, wherever the stretches end.
        const QByteArray wide = "\"\xC3\xA9\xF0\xA0\xAE\xB7\xE3\x81\x82\xC2\xA0\xF4\x8F\xBF\xBF\"";
        QByteArray widths;
        for (int i = 0; i < 12; ++i)
            widths += "\"26/02/01\"," + wide + ",,,,,,,,,,,," + wide + "\r\n";
        QTest::newRow("two, three and four bytes to a character") << widths;
        QTest::newRow("one byte not UTF-8 in the last row")
            << QByteArray(widths + "\"26/02/02\",\"\x93\x58\",,,,,,,,,,,,\r\n");
        QTest::newRow("a character cut short at the end")
            << QByteArray(widths + "\"26/02/02\",,,,,,,,,,,,,\xF0\xA0\xAE");
        QTest::newRow("continuation bytes first") << QByteArray("\x81\x81" + widths);
        QTest::newRow("a surrogate's bytes midway")
            << QByteArray(widths + "\"\xED\xA0\x80\",,,,,,,,,,,,,\r\n" + widths);
        QTest::newRow("a character written too long midway")
            << QByteArray(widths + ",\"\xE0\x81\x81\",,,,,,,,,,,,\r\n" + widths);
        QTest::newRow("past the last code point midway")
            << QByteArray(widths + ",\"\xF4\x90\x80\x80\",,,,,,,,,,,,\r\n" + widths);
    }
    void sameAsSequential()
    {
        QFETCH(QByteArray, bytes);
        const CsvFile::ReadResult want = CsvFile::internal::parseSequential(bytes);
        QVERIFY(want.ok());
        // UTF-8 as Qt judges it: what decodes and encodes back to the very bytes.
        const bool utf8 =
            bytes.startsWith("\xEF\xBB\xBF") || QString::fromUtf8(bytes).toUtf8() == bytes;
        QCOMPARE(want.encoding,
                 utf8 ? CsvFile::ReadResult::Encoding::Utf8 : CsvFile::ReadResult::Encoding::Cp932);
        // Every stretch size from a few bytes up, then sizes that cut the file in a few parts.
        QList<qsizetype> sizes;
        for (qsizetype s = 1; s <= 200; ++s)
            sizes.append(s);
        for (qsizetype parts = 8; parts >= 2; --parts)
            sizes.append(bytes.size() / parts + 1);
        for (const qsizetype size : sizes) {
            const CsvFile::ReadResult got = CsvFile::internal::parse(bytes, {3, size});
            compareResults(got, want);
            if (QTest::currentTestFailed()) {
                qWarning("stretches of %lld bytes", qlonglong(size));
                return;
            }
        }
    }

    // A file read into memory by the threads that read its rows, in units of any size: the
    // same as reading its bytes from start to end.
    void fileReadAsItIsRead_data() { sameAsSequential_data(); }
    void fileReadAsItIsRead()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"import.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const CsvFile::ReadResult want = CsvFile::internal::parseSequential(bytes);
        for (const qsizetype unit : {qsizetype(7), qsizetype(256), bytes.size()}) {
            for (const qsizetype chunk : {qsizetype(5), qsizetype(61), bytes.size() / 3 + 1}) {
                CsvFile::internal::ReadOptions options;
                options.largeFrom = 0;
                options.unit = unit;
                options.parse = {4, chunk};
                compareResults(CsvFile::internal::read(path, options), want);
                if (QTest::currentTestFailed()) {
                    qWarning("units of %lld bytes, stretches of %lld", qlonglong(unit),
                             qlonglong(chunk));
                    return;
                }
            }
        }
    }

    // The export made on several threads, written or in memory, holds the same bytes as made
    // on one, and reads back as the entries it was made from.
    void exportOnThreads()
    {
        LedgerStore store;
        const CsvFile::ReadResult rows = CsvFile::internal::parseSequential(trickyRows("\r\n", 30));
        for (int i = 0; i < 1000; ++i) {
            for (qsizetype r = 0; r < rows.entries.size(); ++r)
                store.appendCopy(rows.entries, r);
        }
        for (qsizetype r = 0; r < store.size(); r += 7)
            store.setRuikei(r, qint32(r) - 5000);
        const QByteArray one = CsvFile::internal::encode(store, 1);
        QCOMPARE(CsvFile::internal::encode(store, 4), one);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"export.csv"_s);
        QVERIFY(CsvFile::write(path, store).ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), one);
        const CsvFile::ReadResult back = CsvFile::read(path);
        QCOMPARE(back.entries.size(), store.size());
        QCOMPARE(back.badLines, QList<CsvFile::BadLine>());
        for (qsizetype r = 0; r < store.size(); r += 97)
            QCOMPARE(back.entries.record(r), store.record(r));
    }

    // A large export read with the default sharing out: the same as sequentially.
    void largeExport()
    {
        QByteArray bytes = "\xEF\xBB\xBF";
        while (bytes.size() < (qsizetype(3) << 20))
            bytes += trickyRows("\r\n", 500);
        compareResults(CsvFile::parse(bytes), CsvFile::internal::parseSequential(bytes));
    }
};

QTEST_GUILESS_MAIN(TestCsvParallel)
#include "tst_csvparallel.moc"
