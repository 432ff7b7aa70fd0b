// The year of a diary and its totals: the main window's totals, the figures of the windows of
// the year, 年別集計 and the name proposed for saving a new diary all name the same year; totals
// that leave the range they are counted in are said so, never shown from another diary.
#include "MainWindowFixture.h"

#include "ledger/DiaryFigures.h"
#include "ledger/FiguresCache.h"
#include "ui/analysis/YearFiles.h"
#include "ui/main/TotalsFrame.h"

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QByteArray record(const char* ymd, const char* toshi, const char* kokan)
{
    return "\"" + QByteArray(ymd) + "\",\"A\",\"" + toshi + "\",\"" + kokan +
           "\",\"\",\"\",\"\",\"X\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
}

// The first record is of 2005, the earliest entry of 2003, the last entry of 2007.
QByteArray threeYears()
{
    return "\"" + Sjis::header + "\"\r\n" + record("05/03/01", "1000", "4000") +
           record("03/06/01", "2000", "9000") + record("07/01/01", "3000", "1000");
}

} // namespace

class TestDiaryYear : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowTakesTheEarliestEntrysYear();
    void aNewDiaryIsProposedUnderItsEarliestYear();
    void totalsOutOfRangeAreSaidSo();
};

void TestDiaryYear::everyWindowTakesTheEarliestEntrysYear()
{
    MainWindowFixture f;
    f.writeFile(u"years.dat"_s, threeYears());
    FrmMain& frm = f.start();
    frm.openFile(f.path(u"years.dat"_s));
    QVERIFY(f.prompts.messages.isEmpty());

    QCOMPARE(frm.totals().monthFrame()->caption(), u"【2003年月計】"_s);
    QCOMPARE(frm.totals().yearFrame()->caption(), u"【2003年計】"_s);
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"7,000円"_s); // the 2003 entry alone
    // 統計, カレンダー and 収支グラフ.
    QCOMPARE(FiguresCache::yearOf(frm.ledger())->year, 2003);
    QCOMPARE(FiguresCache::of(frm.ledger())->year.year, 2003);
    QCOMPARE(FiguresCache::of(frm.ledger())->year.total.days, 1);
    // 年別集計 reads the file apart, in the order of its records.
    YearFiles files;
    const QList<YearFiles::Year> years = files.load({f.path(u"years.dat"_s)}, {}, {});
    QCOMPARE(years.size(), 1);
    QVERIFY(years[0].figures);
    QCOMPARE(years[0].figures->year, 2003);
    QCOMPARE(years[0].figures->total.days, 1);
}

void TestDiaryYear::aNewDiaryIsProposedUnderItsEarliestYear()
{
    MainWindowFixture f;
    f.start();
    f.registerEntry(u"05/03/01"_s, u"1000"_s, u"4000"_s);
    f.registerEntry(u"03/06/01"_s, u"2000"_s, u"9000"_s);
    f.registerEntry(u"07/01/01"_s, u"3000"_s, u"1000"_s);
    f.trigger("mwrite"); // the dialog is cancelled
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    QVERIFY(f.prompts.fileDialogs[0].save);
    QCOMPARE(f.prompts.fileDialogs[0].request.name, u"2003.dat"_s);
    QCOMPARE(f.frm->totals().yearFrame()->caption(), u"【2003年計】"_s);
}

void TestDiaryYear::totalsOutOfRangeAreSaidSo()
{
    MainWindowFixture f;
    const QByteArray header = "\"" + Sjis::header + "\"\r\n";
    f.writeFile(u"before.dat"_s, header + record("00/01/05", "263000", "0"));
    // The running total leaves 32 bits in March.
    f.writeFile(u"beyond.dat"_s, header + record("00/01/05", "2000000000", "0") +
                                     record("00/03/01", "2000000000", "0") +
                                     record("00/06/01", "1000", "0") +
                                     record("00/12/01", "1000", "0"));
    FrmMain& frm = f.start(f.path(u"before.dat"_s));
    TotalsPanel& totals = frm.totals();
    QCOMPARE(totals.yearTotalLabel()->text(), u"-263,000円"_s);

    frm.openFile(f.path(u"beyond.dat"_s));
    QCOMPARE(totals.yearTotalLabel()->text(), QString());
    QCOMPARE(totals.yearTotalLabel()->toolTip(), TotalsPanel::outOfRangeText());
    QCOMPARE(totals.monthTotalLabel(0)->text(), u"-2,000,000,000円"_s);
    QVERIFY(totals.monthTotalLabel(0)->toolTip().isEmpty());
    for (const int month : {3, 6, 12}) {
        QCOMPARE(totals.monthTotalLabel(month - 1)->text(), QString());
        QCOMPARE(totals.monthTotalLabel(month - 1)->toolTip(), TotalsPanel::outOfRangeText());
    }
    QVERIFY(totals.monthTotalLabel(1)->toolTip().isEmpty()); // February has no entry

    // An entry registered now is saved with its running total in the form of any other.
    f.registerEntry(u"00/12/31"_s, u"1000"_s, u"0"_s);
    f.trigger("mwrite");
    QVERIFY(f.readFile(u"beyond.dat"_s)
                .endsWith("\"00/12/31\",\"\",\"1000\",\"0\",\"-1000\",\"-4,000,003,000\","
                          "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"));

    // A diary in range again shows its figures, and says nothing more.
    frm.openFile(f.path(u"before.dat"_s));
    QCOMPARE(totals.yearTotalLabel()->text(), u"-263,000円"_s);
    QVERIFY(totals.yearTotalLabel()->toolTip().isEmpty());
    QVERIFY(totals.monthTotalLabel(2)->toolTip().isEmpty());
}

QTEST_MAIN(TestDiaryYear)
#include "tst_diaryyear.moc"
