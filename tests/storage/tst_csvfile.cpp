// CSV export and import: the bytes of the export, files as spreadsheets write them, lines that
// are not entries, and which found entries a diary holds already.

#include "ledger/Ledger.h"
#include "ledger/Totals.h"
#include "reliability/SampleFiles.h"
#include "storage/Cp932.h"
#include "storage/CsvFile.h"
#include "storage/DataFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace rokutama;
using namespace rokutama::testing;

Q_DECLARE_METATYPE(QList<rokutama::CsvFile::BadLine>)

namespace {

PlayRecord entry(std::initializer_list<QString> texts)
{
    PlayRecord r;
    int f = 0;
    for (const QString& t : texts)
        r.field(f++) = t;
    return r;
}

QList<PlayRecord> recordsOf(const LedgerStore& s)
{
    QList<PlayRecord> out;
    for (qsizetype r = 0; r < s.size(); ++r)
        out.append(s.record(r));
    return out;
}

const QString E; // an empty field

} // namespace

class TestCsvFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Byte for byte, written by hand: byte order mark, captions, every item quoted, a quote
    // doubled, the running total plain (rewritten by the totals, or as the file had it), the
    // ISO date, CR LF.
    void exportBytes()
    {
        LedgerStore s;
        s.append(entry({u"26/12/20"_s, u"駅前ﾎｰﾙ"_s, u"1000"_s, u"8000"_s, u"7000"_s, u"7,000"_s,
                        u"12"_s, u"海"_s, E, E, E, E, E, u"\"大\",\r\n勝"_s}));
        s.append(entry({u"x"_s, E, u"500"_s, u"0"_s, u"-500"_s, u"abc"_s, E, E, E, E, E, E, E, E}));
        s.append(entry({u"2027/1/2"_s, E, u"1"_s, u"0"_s, u"-1"_s, E, E, E, E, E, E, E, E, E}));
        s.setRuikei(2, -1234567);
        const QByteArray expected =
            "\xEF\xBB\xBF\"年月日\",\"店名\",\"投資\",\"交換\",\"収支\",\"累計\",\"台番号\","
            "\"機種\","
            "\"優良台１\",\"優良台２\",\"優良台３\",\"優良台４\",\"優良台５\",\"メモ\",\"日付(ISO)"
            "\"\r\n"
            "\"26/12/20\",\"駅前ﾎｰﾙ\",\"1000\",\"8000\",\"7000\",\"7000\",\"12\",\"海\",\"\",\"\","
            "\"\",\"\",\"\",\"\"\"大\"\",\r\n勝\",\"2026-12-20\"\r\n"
            "\"x\",\"\",\"500\",\"0\",\"-500\",\"abc\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\"\r\n"
            "\"2027/1/"
            "2\",\"\",\"1\",\"0\",\"-1\",\"-1234567\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"2027-01-02\"\r\n";
        QCOMPARE(CsvFile::encode(s), expected);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"書き出し.csv"_s);
        QVERIFY(CsvFile::write(path, s).ok());
        QCOMPARE(fileBytes(path), expected);
        QVERIFY(!CsvFile::write(dir.path(), s).ok());
    }

    // Export, import: the same entries, kept bytes and line breaks included, running totals
    // after the totals as well as the empty total of 0.
    void roundTrip_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("totals");
        QTest::newRow("empty diary") << 0 << true;
        QTest::newRow("a year, totalled") << 400 << true;
        QTest::newRow("totals as the file had them") << 60 << false;
    }
    void roundTrip()
    {
        QFETCH(int, entries);
        QFETCH(bool, totals);
        Ledger ledger;
        LedgerStore store = sampleLedger(entries);
        if (entries > 0) {
            PlayRecord odd = store.record(0);
            odd.field(Memo) = QString(Cp932::keptByteChar(0xFD)) + u"\"q\"\n"_s;
            odd.field(Kokan) = u"1,500"_s; // not the running total: stays as it is
            store.append(odd);
        }
        ledger.replace(std::move(store));
        if (totals) {
            DiaryState state;
            QVERIFY(computeTotals(ledger, state, QDate(2026, 1, 1)).completed);
        }
        const CsvFile::ReadResult back = CsvFile::parse(CsvFile::encode(ledger.store()));
        QVERIFY(back.ok());
        QCOMPARE(back.encoding, CsvFile::ReadResult::Encoding::Utf8);
        QCOMPARE(back.badLines, QList<CsvFile::BadLine>());
        QCOMPARE(recordsOf(back.entries), recordsOf(ledger.store()));
    }

    // Files as LibreOffice Calc saves them, bytes written by hand.
    void spreadsheetFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const int utf8 = int(CsvFile::ReadResult::Encoding::Utf8);
        const int cp932 = int(CsvFile::ReadResult::Encoding::Cp932);
        // "Text CSV", UTF-8 with a byte order mark, text quoted only where needed, LF.
        QTest::newRow("our export saved by Calc, UTF-8")
            << QByteArray(
                   "\xEF\xBB\xBF年月日,店名,投資,交換,収支,累計,台番号,機種,優良台１,"
                   "優良台２,優良台３,優良台４,優良台５,メモ,日付(ISO)\n"
                   "26/12/20,駅前ﾎｰﾙ,1000,8000,7000,7000,12,海物語,,,,,,\"メモ、\"\"a,b\"\"\","
                   "2026-12-20\n"
                   "26/12/21,駅前ﾎｰﾙ,3000,0,-3000,4000,,,1,2,,,,,2026-12-21\n")
            << utf8;
        // The data file opened in Calc and saved as Shift_JIS CSV: the header row widened
        // with empty items, no quotes, CR LF, no ISO column.
        QTest::newRow("data file saved by Calc, Shift_JIS")
            << QByteArray(
                   "\x83\x8d\x83\x4e\x83\x5e\x83\x7d\x83\x66\x81\x5b\x83\x5e\x83\x74\x83"
                   "\x40\x83\x43\x83\x8b,,,,,,,,,,,,,\r\n"
                   "26/12/20,\x89\x77\x91\x4f\xce\xb0\xd9,1000,8000,7000,\"7,000\",12,"
                   "\x8a\x43\x95\xa8\x8c\xea,,,,,,\"\x83\x81\x83\x82\x81\x41\"\"a,b\"\"\"\r\n"
                   "26/12/21,\x89\x77\x91\x4f\xce\xb0\xd9,3000,0,-3000,\"4,000\",,,1,2,,,,\r\n")
            << cp932;
        QTest::newRow("UTF-8 without a byte order mark, no header")
            << QByteArray("\"26/12/20\",\"駅前ﾎｰﾙ\",\"1000\",\"8000\",\"7000\",\"7,000\",\"12\","
                          "\"海物語\",\"\",\"\",\"\",\"\",\"\",\"メモ、\"\"a,b\"\"\"\r"
                          "\"26/12/21\",\"駅前ﾎｰﾙ\",\"3000\",\"0\",\"-3000\",\"4,000\",\"\",\"\","
                          "\"1\",\"2\",\"\",\"\",\"\",\"\"\r\r")
            << utf8;
    }
    void spreadsheetFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        const QList<PlayRecord> expected = {
            entry({u"26/12/20"_s, u"駅前ﾎｰﾙ"_s, u"1000"_s, u"8000"_s, u"7000"_s, u"7,000"_s,
                   u"12"_s, u"海物語"_s, E, E, E, E, E, u"メモ、\"a,b\""_s}),
            entry({u"26/12/21"_s, u"駅前ﾎｰﾙ"_s, u"3000"_s, u"0"_s, u"-3000"_s, u"4,000"_s, E, E,
                   u"1"_s, u"2"_s, E, E, E, E}),
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(u"calc.csv"_s);
        QVERIFY(putFile(path, bytes));
        const CsvFile::ReadResult r = CsvFile::read(path);
        QVERIFY(r.ok());
        QCOMPARE(int(r.encoding), encoding);
        QCOMPARE(r.badLines, QList<CsvFile::BadLine>());
        QCOMPARE(recordsOf(r.entries), expected);
    }

    // Lines that make no entry, by the physical line where they begin; the rest still read.
    void badLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<CsvFile::BadLine>>("bad");
        QTest::addColumn<int>("entries");
        const QByteArray good = "1/1/1,,1,0,-1,,,,,,,,,\r\n";
        QTest::newRow("thirteen items after a line break in quotes")
            << QByteArray(good + "\"a\r\nb\",,,,,,,,,,,,\r\n" + good)
            << QList<CsvFile::BadLine>{{2, u"項目の数が13で、14ではありません。"_s}} << 2;
        QTest::newRow("sixteen items")
            << QByteArray(good + good + "a,,,,,,,,,,,,,,,x\n")
            << QList<CsvFile::BadLine>{{3, u"項目の数が16で、14ではありません。"_s}} << 2;
        QTest::newRow("a quote left open")
            << QByteArray(good + "\"1/1/1\",\"open\n" + good)
            << QList<CsvFile::
                         BadLine>{{2,
                                   u"引用符（\"）が閉じられないまま、ファイルが終わっています。"_s}}
            << 1;
        QTest::newRow("header row not first")
            << QByteArray(good + "\xEF\xBB\xBF\"ロクタマデータファイル\"\n")
            << QList<CsvFile::BadLine>{{2, u"項目の数が1で、14ではありません。"_s}} << 1;
        QTest::newRow("empty file") << QByteArray() << QList<CsvFile::BadLine>{} << 0;
    }
    void badLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<CsvFile::BadLine>, bad);
        QFETCH(int, entries);
        const CsvFile::ReadResult r = CsvFile::parse(bytes);
        QCOMPARE(r.badLines, bad);
        QCOMPARE(r.entries.size(), entries);
    }

    void cannotOpen()
    {
        QTemporaryDir dir;
        QVERIFY(!CsvFile::read(dir.filePath(u"missing.csv"_s)).ok());
        const CsvFile::ReadResult r = CsvFile::read(dir.path());
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
    }

    // Texts that a spreadsheet would take as formulas are written with an apostrophe in front;
    // amounts that are numbers stay plain. The export read back gives the very texts, a text
    // that really began with an apostrophe included.
    void formulaGuard_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("shop =1+1") << int(Tenmei) << u"=1+1"_s << u"'=1+1"_s;
        QTest::newRow("memo =HYPERLINK")
            << int(Memo) << u"=HYPERLINK(A1)"_s << u"'=HYPERLINK(A1)"_s;
        QTest::newRow("memo =cmd") << int(Memo) << u"=cmd|/C calc!A0"_s << u"'=cmd|/C calc!A0"_s;
        QTest::newRow("shop @SUM") << int(Tenmei) << u"@SUM(4,5)"_s << u"'@SUM(4,5)"_s;
        QTest::newRow("model +2+3") << int(Kishu) << u"+2+3"_s << u"'+2+3"_s;
        QTest::newRow("machine -5") << int(Daiban) << u"-5"_s << u"'-5"_s;
        QTest::newRow("memo tab") << int(Memo) << u"\tx"_s << u"'\tx"_s;
        QTest::newRow("memo CR") << int(Memo) << u"\r\nx"_s << u"'\r\nx"_s;
        QTest::newRow("memo that began with '=") << int(Memo) << u"'=x"_s << u"''=x"_s;
        QTest::newRow("memo ''+") << int(Memo) << u"''+"_s << u"'''+"_s;
        QTest::newRow("memo 'abc: no formula") << int(Memo) << u"'abc"_s << u"'abc"_s;
        QTest::newRow("memo a=b") << int(Memo) << u"a=b"_s << u"a=b"_s;
        QTest::newRow("memo of apostrophes only") << int(Memo) << u"''"_s << u"''"_s;
        QTest::newRow("balance -39000") << int(Syusi) << u"-39000"_s << u"-39000"_s;
        QTest::newRow("exchange -1,500") << int(Kokan) << u"-1,500"_s << u"-1,500"_s;
        QTest::newRow("investment =1, not a number") << int(Toshi) << u"=1"_s << u"'=1"_s;
        QTest::newRow("total -7,000") << int(Ruikei) << u"-7,000"_s << u"-7000"_s;
        QTest::newRow("total =A1") << int(Ruikei) << u"=A1"_s << u"'=A1"_s;
    }
    void formulaGuard()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, cell);
        PlayRecord r = entry({u"26/12/20"_s, u"店"_s, u"1000"_s, u"0"_s, u"-1000"_s, u"-1,000"_s,
                              u"1"_s, u"機"_s, E, E, E, E, E, u"メモ"_s});
        r.field(field) = text;
        LedgerStore s;
        s.append(r);
        const QByteArray bytes = CsvFile::encode(s);
        QVERIFY2(bytes.contains(",\"" + cell.toUtf8() + "\","), bytes.constData());
        QCOMPARE(recordsOf(CsvFile::parse(bytes).entries), QList<PlayRecord>{r});
        // Without the caption row (a data file as a spreadsheet saved it) nothing is taken off.
        const QByteArray rowOnly = bytes.sliced(bytes.indexOf("\r\n") + 2);
        QCOMPARE(CsvFile::parse(rowOnly).entries.field(0, field),
                 field == Ruikei && text == u"-7,000"_s ? text : cell);
    }

    // Entries found are already in the diary when their fields are alike: dates as days,
    // amounts as numbers, texts with their line ends taken alike.
    void alikeFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("inDiary");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("alike");
        QTest::newRow("memo LF for CR LF") << int(Memo) << u"a\r\nb\r\nc"_s << u"a\nb\nc"_s << true;
        QTest::newRow("memo CR for CR LF") << int(Memo) << u"a\r\nb"_s << u"a\rb"_s << true;
        QTest::newRow("memo two LF for one CR LF")
            << int(Memo) << u"a\r\nb"_s << u"a\n\nb"_s << false;
        QTest::newRow("memo blank added") << int(Memo) << u"a"_s << u"a "_s << false;
        QTest::newRow("investment grouped") << int(Toshi) << u"50000"_s << u"50,000"_s << true;
        QTest::newRow("balance grouped") << int(Syusi) << u"-39,000"_s << u"-39000"_s << true;
        QTest::newRow("another amount") << int(Kokan) << u"5000"_s << u"50000"_s << false;
        QTest::newRow("amount text and number") << int(Kokan) << u"x"_s << u"0"_s << false;
        QTest::newRow("date, four-digit year")
            << int(Ymd) << u"23/01/01"_s << u"2023/1/1"_s << true;
        QTest::newRow("another date") << int(Ymd) << u"23/01/01"_s << u"23/01/02"_s << false;
        QTest::newRow("machine numbers are texts") << int(Daiban) << u"026"_s << u"26"_s << false;
        QTest::newRow("shop LF") << int(Tenmei) << u"a\r\nb"_s << u"a\nb"_s << true;
    }
    void alikeFields()
    {
        QFETCH(int, field);
        QFETCH(QString, inDiary);
        QFETCH(QString, found);
        QFETCH(bool, alike);
        const LedgerStore base = sampleLedger(30);
        LedgerStore diary;
        LedgerStore got;
        for (qsizetype row = 0; row < base.size(); ++row) {
            PlayRecord d = base.record(row);
            PlayRecord r = d;
            if (row == 17) {
                d.field(field) = inDiary;
                r.field(field) = found;
            }
            diary.append(d);
            got.append(r);
        }
        std::vector<bool> expected(30, true);
        expected[17] = alike;
        QCOMPARE(CsvFile::alreadyIn(got, diary), expected);
    }

    // Putting the added entries in by date in one pass gives the diary that registering them one
    // by one in the order of the file gives; the rows named are theirs.
    void mergeByDate_data()
    {
        QTest::addColumn<QStringList>("diary");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("into an empty diary, in order")
            << QStringList{} << QStringList{u"23/01/01"_s, u"23/01/02"_s};
        QTest::newRow("after the diary's last day, its day included")
            << QStringList{u"23/01/01"_s, u"23/01/02"_s}
            << QStringList{u"23/01/02"_s, u"23/01/02"_s, u"23/02/01"_s};
        QTest::newRow("among the diary's days, out of order")
            << QStringList{u"23/01/01"_s, u"23/01/03"_s, u"23/01/03"_s, u"23/01/05"_s}
            << QStringList{u"23/01/04"_s, u"23/01/03"_s, u"22/12/31"_s, u"23/01/03"_s,
                           u"23/01/09"_s};
        QTest::newRow("dates that do not read go last")
            << QStringList{u"23/01/01"_s, u"?"_s} << QStringList{u"x"_s, u"23/01/02"_s, u"y"_s};
        QTest::newRow("a diary whose last date does not read, added in order")
            << QStringList{u"23/01/01"_s, u"?"_s} << QStringList{u"23/01/02"_s, u"23/01/03"_s};
    }
    void mergeByDate()
    {
        QFETCH(QStringList, diary);
        QFETCH(QStringList, added);
        const auto make = [](const QString& date, int n) {
            return entry(
                {date, u"店%1"_s.arg(n), u"1000"_s, u"0"_s, u"-1000"_s, E, E, E, E, E, E, E, E, E});
        };
        LedgerStore one;
        for (qsizetype i = 0; i < diary.size(); ++i)
            one.append(make(diary[i], int(i)));
        LedgerStore byOne;
        for (qsizetype r = 0; r < one.size(); ++r)
            byOne.append(one.record(r));
        LedgerStore more;
        for (qsizetype i = 0; i < added.size(); ++i) {
            more.append(make(added[i], 100 + int(i)));
            byOne.insertSorted(make(added[i], 100 + int(i)));
        }
        const CsvFile::Merged merged = CsvFile::mergeByDate(one, std::move(more));
        QCOMPARE(recordsOf(merged.entries), recordsOf(byOne));
        QCOMPARE(merged.rows.size(), std::size_t(added.size()));
        for (qsizetype k = 0; k < qsizetype(merged.rows.size()); ++k) {
            const qsizetype row = merged.rows[std::size_t(k)];
            QVERIFY(k == 0 || row > merged.rows[std::size_t(k - 1)]);
            QVERIFY(merged.entries.field(row, Tenmei).mid(1).toInt() >= 100);
        }
    }

    // The same thirteen fields: in the diary; the running total does not count; two equal
    // entries found against one in the diary are one old and one new.
    void alreadyInTheDiary()
    {
        const LedgerStore diary = sampleLedger(20);
        LedgerStore found;
        PlayRecord first = diary.record(0);
        first.field(Ruikei) = u"999"_s;
        found.append(first);
        found.append(first);
        PlayRecord changedMemo = diary.record(5);
        changedMemo.field(Memo) += u" "_s;
        found.append(changedMemo);
        found.append(diary.record(19));
        const std::vector<bool> expected = {true, false, false, true};
        QCOMPARE(CsvFile::alreadyIn(found, diary), expected);
        QCOMPARE(CsvFile::alreadyIn(found, LedgerStore()), std::vector<bool>(4, false));
    }

    // What an import adds can always be saved: a character the file cannot hold is replaced,
    // and said, wherever it stands in a text, a byte order mark at a text's start among them.
    void importedTextsCanBeSaved_data()
    {
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("storable") << QByteArray("勝ち") << u"勝ち"_s << false;
        QTest::newRow("a double quote") << QByteArray("\"\"大\"\"") << u"＂大＂"_s << true;
        QTest::newRow("a byte order mark first")
            << QByteArray("\xEF\xBB\xBF" "00") << u"〓00"_s << true;
        QTest::newRow("a byte order mark inside")
            << QByteArray("0\xEF\xBB\xBF" "0") << u"0〓0"_s << true;
    }
    void importedTextsCanBeSaved()
    {
        QFETCH(QByteArray, memo);
        QFETCH(QString, added);
        QFETCH(bool, fixed);
        const QByteArray csv = "\xEF\xBB\xBF\"00/02/27\",\"店\",\"1000\",\"0\",\"-1000\",\"\",\"\",\"\","
                               "\"\",\"\",\"\",\"\",\"\",\"" +
                               memo + "\"\r\n";
        const CsvFile::Import import =
            CsvFile::prepareImport(CsvFile::parse(csv), LedgerStore(), {2000});
        QCOMPARE(import.added.size(), 1);
        QCOMPARE(import.added.field(0, Memo), added);
        QCOMPARE(import.textsFixed, fixed ? 1 : 0);
        QCOMPARE(import.fixed.isEmpty(), !fixed);
        QByteArray saved;
        QVERIFY(DataFile::encode(import.added, saved).ok());
    }
};

QTEST_GUILESS_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
