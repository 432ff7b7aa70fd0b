// The year of a diary: the main window's totals, the figures of the windows of the year,
// 年別集計 and the name proposed for saving a new diary all name the same one.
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
};

void TestDiaryYear::everyWindowTakesTheEarliestEntrysYear()
{
    MainWindowFixture f;
    f.writeFile(u"years.dat"_s, threeYears());
    FrmMain& frm = f.start();
    frm.openFile(f.path(u"years.dat"_s));
    QVERIFY(f.prompts.messages.isEmpty());

    QCOMPARE(frm.totals().Frame1->caption(), u"【2003年月計】"_s);
    QCOMPARE(frm.totals().Frame2->caption(), u"【2003年計】"_s);
    QCOMPARE(frm.totals().LblNenkei->text(), u"7,000円"_s); // the 2003 entry alone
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
    QCOMPARE(f.frm->totals().Frame2->caption(), u"【2003年計】"_s);
}

QTEST_MAIN(TestDiaryYear)
#include "tst_diaryyear.moc"
