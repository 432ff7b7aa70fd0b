#include "TestFileOps.h"
#include "ledger/LedgerStoreInternals.h"
#include "reliability/SampleFiles.h"
#include "storage/DataFile.h"
#include "storage/DataFileInternal.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;
using Status = DataFile::ReadResult::Status;
Q_DECLARE_METATYPE(DataFile::ReadResult::Status)
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(rokutama::PlayRecord)

namespace {

// "ロクタマデータファイル" in code page 932, quoted, with its line end.
const QByteArray Header = "\"\x83\x8D\x83\x4E\x83\x5E\x83\x7D\x83\x66\x81\x5B\x83\x5E\x83\x74"
                          "\x83\x40\x83\x43\x83\x8B\"\r\n";
const QByteArray Example = "\"00/02/27\",\"ABC\",\"5000\",\"12000\",\"7000\",\"7,000\",\"123\","
                           "\"XYZ\",\"125\",\"131\",\"\",\"\",\"\",\"\"\r\n";

PlayRecord record(std::initializer_list<QString> fields)
{
    PlayRecord r;
    int i = 0;
    for (const QString& f : fields)
        r.field(i++) = f;
    return r;
}

DataFile::ReadResult readWith(QByteArray bytes, const DataFile::internal::ReadOptions& options)
{
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    return DataFile::internal::readDevice(device, bytes.size(), {}, options);
}

// Whether two reads of the same bytes gave the same, everything the reader reports compared;
// the first difference goes to the log with `context`.
bool sameRead(const DataFile::ReadResult& a, const DataFile::ReadResult& b,
              const QByteArray& context)
{
    const char* differs = nullptr;
    if (a.status != b.status)
        differs = "status";
    else if (a.entries.size() != b.entries.size())
        differs = "entry count";
    else if (a.complete != b.complete)
        differs = "complete";
    else if (a.problem != b.problem)
        differs = "problem";
    else if (a.lastRuikei != b.lastRuikei)
        differs = "lastRuikei";
    else if (a.undecodable != b.undecodable)
        differs = "undecodable";
    else if (a.strayLines != b.strayLines)
        differs = "strayLines";
    for (qsizetype i = 0; !differs && i < a.entries.size(); ++i) {
        if (a.entries.record(i) != b.entries.record(i))
            differs = "an entry";
    }
    if (differs)
        qWarning("%s: %s differs", context.constData(), differs);
    return !differs;
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesGoldenFiles_data();
    void writesGoldenFiles();
    void readsAndRewritesCharacters();
    void keepsUndecodableBytes();
    void readsSpreadsheetFile();
    void reportsStrayLines();
    void reads_data();
    void reads();
    void readsInStretches_data();
    void readsInStretches();
    void readsLargeFileInParallel();
    void readsLongTextsAsOneThreadDoes();
    void cannotOpen_data();
    void cannotOpen();
    void refusesUnstorableText_data();
    void refusesUnstorableText();
    void keepsBackup();
    void failedBackupFailsTheSave();
    void savesLargeDiaryInBlocks_data();
    void savesLargeDiaryInBlocks();
};

void TestDataFile::writesGoldenFiles_data()
{
    QTest::addColumn<bool>("withEntry");
    QTest::addColumn<QByteArray>("golden");
    QTest::newRow("empty ledger: the header alone") << false << testDataBytes("data-empty.dat");
    QTest::newRow("the example record") << true << testDataBytes("data-example.dat");
}

void TestDataFile::writesGoldenFiles()
{
    QFETCH(bool, withEntry);
    QFETCH(QByteArray, golden);
    QVERIFY(!golden.isEmpty());

    LedgerStore entries;
    if (withEntry) {
        entries.append(record({u"00/02/27"_s, u"ABC"_s, u"5000"_s, u"12000"_s, u"7000"_s, QString(),
                               u"123"_s, u"XYZ"_s, u"125"_s, u"131"_s}));
        entries.setRuikei(0, 7000); // as the totals leave it
    }
    QByteArray out;
    QVERIFY(DataFile::encode(entries, out).ok());
    QCOMPARE(out, golden);
    if (!withEntry)
        QCOMPARE(out.size(), 26);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    qint64 lastDone = 0;
    const WriteResult r = DataFile::write(path, entries, false, nullptr,
                                          [&](qint64 done, qint64) { lastDone = done; });
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(fileBytesOrMissing(path), golden);
    QCOMPARE(lastDone, golden.size());
    // Saving again gives the same file, and no backup unless asked for.
    QVERIFY(DataFile::write(path, entries).ok());
    QCOMPARE(fileBytesOrMissing(path), golden);
    QVERIFY(!QFile::exists(path + u".bak"_s));
}

void TestDataFile::readsAndRewritesCharacters()
{
    const QByteArray golden = testDataBytes("data-chars.dat");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"chars.dat"_s);
    QVERIFY(putFile(path, golden));

    QList<qint64> reported;
    const DataFile::ReadResult r = DataFile::read(path, [&](qint64 done, qint64 total) {
        QCOMPARE(total, golden.size());
        reported.append(done);
    });
    QCOMPARE(r.status, Status::Read);
    QVERIFY2(r.complete, qPrintable(r.problem));
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(r.entries.field(0, Tenmei), u"駅前店"_s);
    QCOMPARE(r.entries.field(0, Kishu), u"海物語"_s);
    QCOMPARE(r.entries.field(0, Yuryo1), u"～①＼ﾊﾟﾁﾝｺ"_s);
    QCOMPARE(r.entries.field(0, Memo), u"a, b\r\nc"_s);
    // The entry after the memo with a line break is read as it stands.
    QCOMPARE(r.entries.record(1), record({u"00/03/01"_s,
                                          u"  駅前店"_s,
                                          u"1000"_s,
                                          u"0"_s,
                                          u"-1000"_s,
                                          u"6,000"_s,
                                          u"7"_s,
                                          u"X"_s,
                                          {},
                                          {},
                                          {},
                                          {},
                                          {},
                                          u" 髙 "_s}));
    QCOMPARE(r.lastRuikei, std::optional<qint32>(6000));
    QCOMPARE(reported.last(), golden.size());

    QByteArray out;
    QVERIFY(DataFile::encode(r.entries, out).ok());
    QCOMPARE(out, golden);
}

void TestDataFile::keepsUndecodableBytes()
{
    // 0x80 in the shop, 0xA0 in the model, 0xFD at the end of the memo, a lone lead byte 0x82
    // before a blank in the machine number, an unassigned pair 85 40 in the first good machine.
    const QByteArray golden = testDataBytes("data-undecodable.dat");
    QVERIFY(!golden.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kept.dat"_s);
    QVERIFY(putFile(path, golden));

    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.status, Status::Read);
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(r.undecodable, 5);
    QVERIFY(!r.complete);
    QVERIFY2(r.problem.contains(u"5か所") && r.problem.contains(u"2行目"), qPrintable(r.problem));
    QCOMPARE(r.entries.field(0, Tenmei), u"駅前\uF780店"_s);
    QCOMPARE(r.entries.field(0, Kishu), u"\uF7A0海"_s);
    QCOMPARE(r.entries.field(0, Daiban), u"\uF782 12"_s);
    QCOMPARE(r.entries.field(0, Yuryo1), u"\uF785\uF740"_s);
    QCOMPARE(r.entries.field(0, Memo), u"a\r\nb\uF7FD"_s);
    QCOMPARE(r.entries.record(1).field(Tenmei), u"ABC"_s);
    QCOMPARE(r.lastRuikei, std::optional<qint32>(6000));
    // The general way and small blocks keep them the same.
    for (const qsizetype blockSize : {16, 40, 1 << 20}) {
        QByteArray bytes = golden;
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const DataFile::ReadResult b =
            DataFile::internal::readDevice(device, bytes.size(), {}, {blockSize, false});
        QCOMPARE(b.undecodable, r.undecodable);
        QCOMPARE(b.entries.record(0), r.entries.record(0));
    }

    // Saved unedited, the file is the same bytes; nothing differs, so there is nothing to back up.
    QByteArray out;
    QVERIFY(DataFile::encode(r.entries, out).ok());
    QCOMPARE(out, golden);
    QVERIFY(DataFile::write(path, r.entries, true).ok());
    QCOMPARE(fileBytesOrMissing(path), golden);
    QVERIFY(!QFile::exists(path + u".bak"_s));
}

void TestDataFile::readsSpreadsheetFile()
{
    // As LibreOffice Calc saves it: the header row as wide as the others, numbers unquoted,
    // empty cells as nothing between the commas, a memo with a line break in quotes, CR LF.
    const QByteArray bytes = testDataBytes("data-spreadsheet.dat");
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"calc.dat"_s);
    QVERIFY(putFile(path, bytes));
    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.status, Status::Read);
    QVERIFY2(r.complete, qPrintable(r.problem));
    QCOMPARE(r.entries.size(), 3);
    QCOMPARE(r.entries.record(0), record({u"00/02/27"_s,
                                          u"駅前店"_s,
                                          u"5000"_s,
                                          u"12000"_s,
                                          u"7000"_s,
                                          u"7,000"_s,
                                          u"123"_s,
                                          u"海物語"_s,
                                          u"125"_s,
                                          u"131"_s,
                                          {},
                                          {},
                                          {},
                                          u"a, b\r\nc"_s}));
    QCOMPARE(r.entries.record(1), record({u"00/03/01"_s, u"ABC"_s, u"1000"_s, u"0"_s, u"-1000"_s,
                                          u"6000"_s, u"7"_s, u"XYZ"_s}));
    QCOMPARE(r.entries.field(2, Ymd), u"00/03/02"_s);
    QCOMPARE(r.lastRuikei, std::optional<qint32>(5500));
}

void TestDataFile::reportsStrayLines()
{
    // The second entry's line has one item too many (an extra empty cell after the shop).
    const QByteArray bytes = testDataBytes("data-stray-item.dat");
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"stray.dat"_s);
    QVERIFY(putFile(path, bytes));
    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.status, Status::Read);
    QVERIFY(!r.complete);
    QCOMPARE(r.strayLines, QList<qsizetype>{4});
    QVERIFY2(r.problem.contains(u"4行目"), qPrintable(r.problem));
    // The line before it, a memo over two lines, and the one after are entries as they stand.
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(r.entries.field(0, Memo), u"a\r\nb"_s);
    QCOMPARE(r.entries.field(1, Ymd), u"00/03/02"_s);
    QCOMPARE(r.entries.field(1, Tenmei), u"C"_s);
    QCOMPARE(r.lastRuikei, std::optional<qint32>(5500));
}

void TestDataFile::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<std::optional<qint32>>("lastRuikei");
    QTest::addColumn<int>("row");          // an entry to look at, or -1
    QTest::addColumn<PlayRecord>("entry"); // what it holds
    QTest::addColumn<QString>("problem");  // a part of the problem text

    const PlayRecord example = record({u"00/02/27"_s, u"ABC"_s, u"5000"_s, u"12000"_s, u"7000"_s,
                                       u"7,000"_s, u"123"_s, u"XYZ"_s, u"125"_s, u"131"_s});
    const PlayRecord second = record({u"00/03/01"_s, u"B"_s});
    const QByteArray secondLine = "\"00/03/01\",\"B\",,,,,,,,,,,,\r\n";
    const auto none = std::optional<qint32>();
    const auto zero = std::optional<qint32>(0);

    QTest::newRow("zero bytes: a year without entries")
        << QByteArray() << Status::Read << 0 << true << zero << -1 << PlayRecord() << QString();
    QTest::newRow("header only") << Header << Status::Read << 0 << true << zero << -1
                                 << PlayRecord() << QString();
    QTest::newRow("a plain note file")
        << QByteArray("shopping\r\nmilk, eggs\r\n") << Status::NotADataFile << 0 << true << none
        << -1 << PlayRecord() << QString();
    QTest::newRow("header missing its last character")
        << QByteArray(Header).remove(21, 2) + Example << Status::NotADataFile << 0 << true << none
        << -1 << PlayRecord() << QString();
    QTest::newRow("header in UTF-8")
        << u"\"ロクタマデータファイル\"\r\n"_s.toUtf8() + Example << Status::NotADataFile << 0
        << true << none << -1 << PlayRecord() << QString();
    QTest::newRow("ruikei 7,000 of the last entry")
        << Header + Example << Status::Read << 1 << true << std::optional<qint32>(7000) << 0
        << example << QString();
    QTest::newRow("ruikei of the last entry empty")
        << Header + Example + secondLine << Status::Read << 2 << true << none << 1 << second
        << QString();
    QTest::newRow("last record of 10 items dropped")
        << Header + Example +
               "\"00/03/01\",\"B\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"\r\n"
        << Status::Read << 1 << false << std::optional<qint32>(7000) << 0 << example << u"3行目"_s;
    QTest::newRow("unterminated quote in the last record")
        << Header + Example + "\"00/03/01\",\"B\",\"memo" << Status::Read << 1 << false
        << std::optional<qint32>(7000) << 0 << example << u"3行目"_s;
    QTest::newRow("LF line ends") << QByteArray(Header + Example + secondLine).replace("\r\n", "\n")
                                  << Status::Read << 2 << true << none << 1 << second << QString();
    QTest::newRow("CR line ends") << QByteArray(Header + Example + secondLine).replace("\r\n", "\r")
                                  << Status::Read << 2 << true << none << 1 << second << QString();
    QTest::newRow("hand-edited unquoted items, records across lines")
        << Header + "00/02/27, ABC,5000,12000,7000,\"7,000\",123\r\nXYZ,125,131,,,,\r\n"
        << Status::Read << 1 << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("two records on one line")
        << Header + QByteArray(Example).replace("\r\n", ",") + secondLine << Status::Read << 2
        << true << none << 1 << second << QString();
    QTest::newRow("bytes that do not decode: kept")
        << Header + Example + "\"00/03/01\",\"B\x85\x40\",,,,,,,,,,,,\r\n"
        << Status::Read << 2 << false << none << 1 << record({u"00/03/01"_s, u"B\uF785\uF740"_s})
        << u"3行目"_s;
    QTest::newRow("a lead byte right before a closing quote")
        << Header + Example + "\"00/03/01\",\"B\x83\"" + QByteArray(",\"\"").repeated(12) + "\r\n"
        << Status::Read << 2 << false << none << 1 << record({u"00/03/01"_s, u"B\uF783"_s})
        << u"3行目"_s;
    QTest::newRow("header row as wide as the entries, as a spreadsheet writes it")
        << QByteArray(Header).replace("\"\r\n", "\",,,,,,,,,,,,,\r\n") + Example << Status::Read
        << 1 << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("an entry on the header's line")
        << QByteArray(Header).replace("\r\n", ",") + Example << Status::Read << 1 << true
        << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("a line with an extra item is passed over, the next read as it stands")
        << Header + QByteArray(Example).replace("\"ABC\",", "\"ABC\",\"\",") + Example
        << Status::Read << 1 << false << std::optional<qint32>(7000) << 0 << example << u"2行目"_s;
    QTest::newRow("a line with an item missing is passed over")
        << Header + QByteArray(Example).replace("\"ABC\",", "") + Example << Status::Read << 1
        << false << std::optional<qint32>(7000) << 0 << example << u"2行目"_s;
    QTest::newRow("a blank line between entries is passed over")
        << Header + Example + "\r\n" + secondLine << Status::Read << 2 << false << none << 1
        << second << u"3行目"_s;
    QTest::newRow("three entries on one line")
        << Header + QByteArray(Example).replace("\r\n", ",").repeated(2) + secondLine
        << Status::Read << 3 << true << none << 2 << second << QString();
    QTest::newRow("a blank after a closing quote, a record as written after it")
        << Header + QByteArray(Example).replace("\"ABC\",", "\"ABC\" ,") + Example << Status::Read
        << 2 << true << std::optional<qint32>(7000) << 1 << example << QString();
    QTest::newRow("a quote doubled as spreadsheets write it: the rest is passed over")
        << Header + QByteArray(Example).replace("\"ABC\",", "\"ABC\"\"\"\",") << Status::Read << 1
        << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("DOS end-of-file byte at the end")
        << Header + Example + "\x1A" << Status::Read << 1 << true << std::optional<qint32>(7000)
        << 0 << example << QString();
    QTest::newRow("memo with a comma, a line break and 0x1A; 0x1A at the end")
        << Header + Example + "\"00/03/01\",\"B\",,,,,,,,,,,,\"a,b\r\nc\x1A\"\r\n" + secondLine +
               "\x1A"
        << Status::Read << 3 << true << none << 1
        << record({u"00/03/01"_s,
                   u"B"_s,
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   u"a,b\r\nc\x1A"_s})
        << QString();
    // Blank lines after the last record hold nothing; what follows them may still be cut.
    QTest::newRow("a blank line at the end")
        << Header + Example + "\r\n"
        << Status::Read << 1 << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("two blank lines at the end")
        << Header + Example + "\r\n\r\n"
        << Status::Read << 1 << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("LF line ends, a blank line and blanks at the end")
        << QByteArray(Header + Example).replace("\r\n", "\n") + "\n  \n"
        << Status::Read << 1 << true << std::optional<qint32>(7000) << 0 << example << QString();
    QTest::newRow("a blank line, then a record cut short")
        << Header + Example + "\r\n\"00/03/01\",\"B\",\"1\"\r\n"
        << Status::Read << 1 << false << std::optional<qint32>(7000) << 0 << example << u"4行目"_s;
    QTest::newRow("a blank line, then a quote left open")
        << Header + Example + "\r\n\r\n\"00/03/01\",\"memo\r\n"
        << Status::Read << 1 << false << std::optional<qint32>(7000) << 0 << example << u"5行目"_s;
}

void TestDataFile::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(int, count);
    QFETCH(bool, complete);
    QFETCH(std::optional<qint32>, lastRuikei);
    QFETCH(int, row);
    QFETCH(PlayRecord, entry);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    QVERIFY(putFile(path, bytes));
    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.status, status);
    QCOMPARE(r.entries.size(), count);
    if (status != Status::Read)
        return;
    QCOMPARE(r.complete, complete);
    QCOMPARE(r.lastRuikei, lastRuikei);
    if (row >= 0)
        QCOMPARE(r.entries.record(row), entry);
    QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
    QCOMPARE(r.problem.isEmpty(), complete);

    // The file is read a block at a time: wherever the blocks end (inside an item, between CR
    // and LF, just before a last 0x1A, in a record longer than the block), the result is the
    // same, and the same again when no record is taken the quick way.
    for (qsizetype blockSize = 16; blockSize <= bytes.size() + 1; ++blockSize) {
        for (const bool quick : {true, false}) {
            const QByteArray context =
                "block size " + QByteArray::number(blockSize) + (quick ? "" : ", no quick records");
            QVERIFY(sameRead(readWith(bytes, {blockSize, quick}), r, context));
        }
    }
    // Cut into stretches read on several threads, wherever the stretches begin, the same again.
    for (qint64 chunk = 1; chunk <= bytes.size() + 1; ++chunk) {
        const DataFile::internal::ReadOptions options{16 + chunk % 32, chunk % 2 == 0, chunk,
                                                      1 + int(chunk % 4)};
        QVERIFY(sameRead(readWith(bytes, options), r, "stretches of " + QByteArray::number(chunk)));
    }
}

void TestDataFile::readsInStretches_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Records as the program writes them, with the kinds of lines that a stretch may begin in
    // without being at a record start.
    QByteArray written = Header;
    for (int i = 0; i < 40; ++i)
        written += Example;
    const QByteArray multiLine = "\"00/03/01\",\"B\",\"1\",\"2\",\"1\",\"1\",\"\",\"\",\"\",\"\","
                                 "\"\",\"\",\"\",\"a\r\n\"\"q\"\"\r\n\"\"\r\n\"\"x\"\r\n";
    const QByteArray split = "\"00/03/02\",\"C\",\"1\",\"2\",\"1\",\"1\",\"\"\r\n\"\",\"\",\"\","
                             "\"\",\"\",\"\",\"m\"\r\n";
    const QByteArray unquoted = "00/03/03,D,1,2,1,1,,,,,,,,\r\n";
    const QByteArray afterQuote = "\"00/03/04\"x,\"E\",,,,,,,,,,,,\"\"\r\n";
    const QByteArray stray = "\"00/03/05\",\"F\",\"stray\"\r\n";
    const QByteArray twoOnALine = QByteArray(Example).chopped(2) + "," + Example;
    QByteArray mixed = Header;
    for (int i = 0; i < 6; ++i)
        mixed += Example + multiLine + Example + split + unquoted + Example + afterQuote + stray +
                 twoOnALine + Example;
    QTest::newRow("as the program writes it") << written;
    QTest::newRow("lines of every kind") << mixed;
    QTest::newRow("cut inside a quote") << mixed + "\"00/03/09\",\"G\r\n\"";
    QTest::newRow("undecodable bytes")
        << Header + Example + "\"00/03/06\",\"\x80\xA0\",,,,,,,,,,,,\"\"\r\n" + Example + Example;
    QTest::newRow("spreadsheet") << testDataBytes("data-spreadsheet.dat");
    // A memo far longer than a stretch, holding what looks like record starts: the stretches
    // that begin inside it give up and the sequential reader takes over.
    QByteArray longMemo;
    for (int i = 0; i < 150; ++i)
        longMemo += "line\r\n\"\"quoted\"\",";
    QTest::newRow("a memo longer than the stretches")
        << Header + Example + Example + "\"00/03/07\",\"H\",,,,,,,,,,,,\"" + longMemo + "\"\r\n" +
               Example + Example;
}

// Whatever size the stretches have, down to a byte, and however many threads read them: the
// same as the sequential reader, problems and their line numbers included.
void TestDataFile::readsInStretches()
{
    QFETCH(QByteArray, bytes);
    const DataFile::ReadResult sequential = readWith(bytes, {});
    QCOMPARE(sequential.status, Status::Read);
    for (qint64 chunk = 1; chunk <= bytes.size() + 1; chunk += chunk < 48 ? 1 : chunk / 8) {
        for (const int threads : {2, 7}) {
            const bool quick = chunk % 2 == 0;
            const QByteArray context = "stretches of " + QByteArray::number(chunk) + ", " +
                                       QByteArray::number(threads) + " threads" +
                                       (quick ? "" : ", no quick records");
            QVERIFY(sameRead(readWith(bytes, {16 + chunk % 100, quick, chunk, threads}), sequential,
                             context));
        }
    }
    // Records as the program writes them are taken as the threads read them, not read again.
    if (QTest::currentDataTag() == QByteArrayLiteral("as the program writes it")) {
        int taken = 0;
        DataFile::internal::ReadOptions options{16, true, bytes.size() / 5, 3};
        options.stretchesTaken = &taken;
        QVERIFY(sameRead(readWith(bytes, options), sequential, "five stretches"));
        QCOMPARE(taken, 5);
    }
}

// A file large enough to be read on several threads by read() itself, through the file's
// descriptor: the same as read sequentially, with the progress in order.
void TestDataFile::readsLargeFileInParallel()
{
    QByteArray bytes = Header;
    const QByteArray odd = "00/03/03,D,1,2,1,1,,,,,,,,\r\n";
    while (bytes.size() < DataFile::internal::ParallelFrom + (1 << 20))
        bytes += bytes.size() % 7 == 0 ? odd : Example;
    bytes += "\"00/03/05\",\"F\",\"stray\"\r\n" + Example;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"large.dat"_s);
    QVERIFY(putFile(path, bytes));
    QList<qint64> reported;
    const DataFile::ReadResult r =
        DataFile::read(path, [&](qint64 done, qint64) { reported.append(done); });
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), bytes.size());
    QVERIFY(!r.complete);
    QCOMPARE(r.strayLines.size(), 1);
    QVERIFY(sameRead(r, readWith(bytes, {DataFile::internal::ReadBlockSize, true, 0, 1}),
                     "read() against one thread"));
    int taken = 0;
    DataFile::internal::ReadOptions options{DataFile::internal::ReadBlockSize, true, 1 << 16, 6};
    options.stretchesTaken = &taken;
    QVERIFY(sameRead(readWith(bytes, options), r, "stretches of 64 KiB"));
    QVERIFY2(taken > 1, qPrintable(QString::number(taken)));
}

void TestDataFile::readsLongTextsAsOneThreadDoes()
{
    // Records with texts of many MiB are read from the file on several threads (the record's
    // bytes, then each long text decoded in parts): bytes that do not decode, pairs and
    // half-width katakana lie all along them, so that every cut falls among them somewhere.
    QByteArray piece;
    for (int i = 0; i < 256; ++i) {
        piece += "\x83\x70\xCA\xDF ";                  // パ ﾊﾟ
        piece += i % 5 == 0 ? "\x80\xFD" : "\x93\x58"; // kept bytes, or 店
        piece += i % 7 == 0 ? "\x81" : "a";            // a lead byte without its trail
    }
    QByteArray longText;
    while (longText.size() < (qsizetype(19) << 20))
        longText += piece;
    QByteArray bytes = Header + Example;
    bytes += "\"00/03/04\",\"" + longText + "\",\"5000\",\"12000\",\"7000\",\"7,000\",\"1\",\"" +
             longText.left(9 << 20) + "\",\"\",\"\",\"\",\"\",\"\",\"" + longText.left(3 << 20) +
             "\"\r\n";
    bytes += Example;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"long.dat"_s);
    QVERIFY(putFile(path, bytes));
    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.entries.size(), 3);
    QCOMPARE(r.entries.utf8Field(1, Tenmei).size() > longText.size(), true);
    QCOMPARE(LedgerStoreInternals::of(r.entries).countedBalance(1), std::optional<qint32>(7000));
    QVERIFY(r.undecodable > 0);
    QVERIFY(sameRead(r, readWith(bytes, {DataFile::internal::ReadBlockSize, true, 0, 1}),
                     "read() against one thread"));
}

void TestDataFile::cannotOpen_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing file") << u"missing.dat"_s;
    QTest::newRow("a folder") << u"sub"_s;
    QTest::newRow("empty path") << QString();
}

void TestDataFile::cannotOpen()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    const DataFile::ReadResult r =
        DataFile::read(relative.isEmpty() ? QString() : dir.filePath(relative));
    QCOMPARE(r.status, Status::CannotOpen);
    QVERIFY(r.entries.isEmpty());
}

void TestDataFile::refusesUnstorableText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote in the memo") << int(Memo) << u"say \"hi\""_s;
    QTest::newRow("emoji in the shop") << int(Tenmei) << u"駅前😀"_s;
    QTest::newRow("accented letter in the shop") << int(Tenmei) << u"café"_s;
    QTest::newRow("replacement character") << int(Kishu) << u"B\uFFFD"_s;
    QTest::newRow("private use next to the kept bytes") << int(Kishu) << u"B\uF722"_s;
    QTest::newRow("wave dash as input methods type it") << int(Yuryo1) << u"1〜2"_s;
}

void TestDataFile::refusesUnstorableText()
{
    QFETCH(int, field);
    QFETCH(QString, text);

    LedgerStore entries;
    entries.append(record({u"00/02/27"_s, u"ABC"_s}));
    PlayRecord bad = record({u"00/02/28"_s, u"ABC"_s});
    bad.field(field) = text;
    entries.append(bad);

    QByteArray out = "leftover";
    const WriteResult r = DataFile::encode(entries, out);
    QCOMPARE(r.status, WriteResult::Status::Unstorable);
    QCOMPARE(r.row, 1);
    QCOMPARE(r.field, field);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(out.isEmpty());

    // Nothing reaches the disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    QVERIFY(putFile(path, Header));
    QCOMPARE(DataFile::write(path, entries, true).status, WriteResult::Status::Unstorable);
    QCOMPARE(fileBytesOrMissing(path), Header);
    QVERIFY(!QFile::exists(path + u".bak"_s));
}

void TestDataFile::keepsBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    const QByteArray old = Header + Example + "\"00/03/01\",\"cut short";
    QVERIFY(putFile(path, old));
    QVERIFY(putFile(path + u".bak"_s, "an older backup"));

    LedgerStore entries;
    entries.append(record({u"00/04/01"_s}));
    QVERIFY(DataFile::write(path, entries, true).ok());
    QCOMPARE(fileBytesOrMissing(path + u".bak"_s), old);
    QCOMPARE(DataFile::read(path).entries.record(0), record({u"00/04/01"_s}));
    // Saving the same again (a retry after a failure that came once the file was in place)
    // keeps the backup of the original.
    QVERIFY(DataFile::write(path, entries, true).ok());
    QCOMPARE(fileBytesOrMissing(path + u".bak"_s), old);

    // A first save to a new path has nothing to keep.
    const QString fresh = dir.filePath(u"new.dat"_s);
    QVERIFY(DataFile::write(fresh, entries, true).ok());
    QVERIFY(!QFile::exists(fresh + u".bak"_s));
}

void TestDataFile::failedBackupFailsTheSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    const QByteArray old = Header + Example;
    QVERIFY(putFile(path, old));

    TestFileOps failBackup;
    failBackup.fail(Step::Commit, 1, EIO);
    const WriteResult r = DataFile::write(path, LedgerStore(), true, &failBackup);
    QCOMPARE(r.status, WriteResult::Status::Failed);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(fileBytesOrMissing(path), old);
    QVERIFY(!QFile::exists(path + u".bak"_s));

    // A failure of the file itself after the backup was kept: the old file stays whole.
    TestFileOps failFile;
    failFile.fail(Step::Commit, 2, EIO);
    QCOMPARE(DataFile::write(path, LedgerStore(), true, &failFile).status,
             WriteResult::Status::Failed);
    QCOMPARE(fileBytesOrMissing(path), old);
    QCOMPARE(fileBytesOrMissing(path + u".bak"_s), old);
}

void TestDataFile::savesLargeDiaryInBlocks_data()
{
    QTest::addColumn<qsizetype>("badRow"); // -1: every text can be held
    QTest::addColumn<bool>("keepBackup");
    QTest::addColumn<int>("fullAtWrite"); // 0: the disk never fills
    QTest::newRow("every text held") << qsizetype(-1) << false << 0;
    QTest::newRow("every text held, keeping a backup") << qsizetype(-1) << true << 0;
    QTest::newRow("a text not held in a late block") << qsizetype(70000) << false << 0;
    QTest::newRow("a text not held, keeping a backup") << qsizetype(70000) << true << 0;
    QTest::newRow("a text not held in the first block") << qsizetype(3) << false << 0;
    QTest::newRow("the disk full at a late block") << qsizetype(-1) << false << 6;
    QTest::newRow("the disk full at the first block") << qsizetype(-1) << false << 2;
}

// A diary of many blocks is encoded on several threads and written a block at a time: the file
// holds the same bytes as encode() gives, in order. A text that cannot be held, in whichever
// block, leaves the old file as it was and nothing beside it, and names its entry; so does a
// disk that fills while the blocks are written, with the blocks after still being made.
void TestDataFile::savesLargeDiaryInBlocks()
{
    QFETCH(qsizetype, badRow);
    QFETCH(bool, keepBackup);
    QFETCH(int, fullAtWrite);
    LedgerStore entries;
    for (int i = 0; i < 90000; ++i) {
        PlayRecord entry = record({u"00/02/27"_s, u"店%1"_s.arg(i), u"5000"_s, u"12000"_s,
                                   u"7000"_s, u"7,000"_s, QString::number(i % 1000), u"ＸＹＺ"_s});
        if (i == badRow)
            entry.field(Memo) = u"\"quoted\""_s;
        entries.append(entry);
        if (i % 3 == 0)
            entries.setRuikei(i, i * 7);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    const QByteArray old = Header + Example + "\"00/03/01\",\"cut short";
    QVERIFY(putFile(path, old));
    QList<qint64> reported;
    TestFileOps full;
    if (fullAtWrite > 0)
        full.fail(Step::Write, fullAtWrite, ENOSPC, How::Short);
    const WriteResult r =
        DataFile::write(path, entries, keepBackup, fullAtWrite > 0 ? &full : nullptr,
                        [&](qint64 done, qint64) { reported.append(done); });
    if (fullAtWrite > 0) {
        QCOMPARE(r.status, WriteResult::Status::DiskFull);
        QCOMPARE(fileBytesOrMissing(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"year.dat"_s});
        return;
    }
    if (badRow >= 0) {
        QCOMPARE(r.status, WriteResult::Status::Unstorable);
        QCOMPARE(r.row, badRow);
        QCOMPARE(r.field, int(Memo));
        QCOMPARE(fileBytesOrMissing(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"year.dat"_s});
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.error));
    QByteArray encoded;
    QVERIFY(DataFile::encode(entries, encoded).ok());
    QCOMPARE(fileBytesOrMissing(path), encoded);
    QVERIFY(reported.size() > 5);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), encoded.size());
    QCOMPARE(QFile::exists(path + u".bak"_s), keepBackup);
    const DataFile::ReadResult back = DataFile::read(path);
    QCOMPARE(back.entries.size(), entries.size());
    QCOMPARE(back.entries.field(30000, Ruikei), u"210,000"_s);
    QCOMPARE(back.entries.field(89999, Tenmei), u"店89999"_s);
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
