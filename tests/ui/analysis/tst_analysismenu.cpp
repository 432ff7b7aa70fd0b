// The windows that show the year, opened from the main window's 表示 menu: one of each,
// following every change of the diary, closed by Esc, gone with the main window.
#include "ui/analysis/AnalysisMenu.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/analysis/FrmStats.h"
#include "ui/main/MainWindowFixture.h"

#include <QLabel>
#include <QMenu>
#include <QTableWidget>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestAnalysisMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemsComeLastInTheViewMenu();
    void eachWindowOpensOnceAndClosesWithEsc_data();
    void eachWindowOpensOnceAndClosesWithEsc();
    void windowsFollowTheDiary();
    void calendarPicksTheDaysEntries();
    void windowsGoWithTheMainWindow();
};

namespace {

AnalysisMenu* analysisMenu(FrmMain& frm)
{
    return frm.findChild<AnalysisMenu*>();
}

} // namespace

void TestAnalysisMenu::itemsComeLastInTheViewMenu()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    auto* menu = frm.findChild<QMenu*>(u"mnu3"_s);
    QVERIFY(menu);
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(captions, (QStringList{u"ﾎﾞｰﾀﾞｰﾗｲﾝ算出(&B)"_s, u"大当たり期待値の算出(&K)"_s,
                                    u"集計(&S)"_s, u"予算の設定(&L)..."_s, u"-"_s, u"収支グラフ(&G)"_s, u"カレンダー(&C)"_s,
                                    u"統計(&T)"_s, u"年別集計(&Y)"_s}));
}

void TestAnalysisMenu::eachWindowOpensOnceAndClosesWithEsc_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("item");
    QTest::newRow("chart") << u"mnuGraph"_s << u"収支グラフ"_s << int(AnalysisMenu::Chart);
    QTest::newRow("calendar") << u"mnuCalendar"_s << u"カレンダー"_s << int(AnalysisMenu::Calendar);
    QTest::newRow("statistics") << u"mnuStats"_s << u"統計"_s << int(AnalysisMenu::Statistics);
    QTest::newRow("years") << u"mnuYears"_s << u"年別集計"_s << int(AnalysisMenu::Years);
}

void TestAnalysisMenu::eachWindowOpensOnceAndClosesWithEsc()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, item);
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    AnalysisMenu* menu = analysisMenu(frm);
    QVERIFY(menu);
    f.trigger(action.toLatin1().constData());
    QPointer<AnalysisWindow> w = menu->window(AnalysisMenu::Item(item));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(!w->isModal());
    // The main window stays usable and the window is its own, not kept in front of it.
    QVERIFY(w->parentWidget() == nullptr);
    QVERIFY(frm.isEnabled());

    f.trigger(action.toLatin1().constData());
    QCOMPARE(menu->window(AnalysisMenu::Item(item)), w.data());
    QCOMPARE(frm.findChildren<AnalysisWindow*>().size(), 0);

    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!w); // closed and deleted
    f.trigger(action.toLatin1().constData());
    QVERIFY(menu->window(AnalysisMenu::Item(item)));
    QVERIFY(menu->window(AnalysisMenu::Item(item)) != nullptr);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestAnalysisMenu::windowsFollowTheDiary()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    AnalysisMenu* menu = analysisMenu(frm);
    auto* stats = static_cast<FrmStats*>(menu->open(AnalysisMenu::Statistics));
    // data-example.dat: one entry of 2000/02/27, 5,000 in, 12,000 out.
    QVERIFY2(stats->yearLabel()->text().contains(u"収支 7,000円"_s),
             qPrintable(stats->yearLabel()->text()));

    f.registerEntry(u"00/02/28"_s, u"3000"_s, u"1000"_s, u"ABC"_s, u"XYZ"_s);
    QVERIFY2(stats->yearLabel()->text().contains(u"1勝1敗0分"_s),
             qPrintable(stats->yearLabel()->text()));
    QVERIFY(stats->yearLabel()->text().contains(u"収支 5,000円"_s));

    f.prompts.answers.enqueue(QMessageBox::No); // do not save
    f.trigger("new");
    QVERIFY2(stats->yearLabel()->text().contains(u"日数 0日"_s),
             qPrintable(stats->yearLabel()->text()));
    QCOMPARE(stats->table(FrmStats::Shops)->model()->rowCount(), 0);
}

void TestAnalysisMenu::calendarPicksTheDaysEntries()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"1000"_s, u"0"_s, u"ABC"_s, u"XYZ"_s);
    f.registerEntry(u"00/02/26"_s, u"1000"_s, u"0"_s, u"ABC"_s, u"XYZ"_s);
    auto* calendar = static_cast<FrmCalendar*>(analysisMenu(frm)->open(AnalysisMenu::Calendar));
    QCOMPARE(calendar->month(), 2);
    // February 2000 began on a Tuesday: the 27th is the first cell of the fifth row.
    QCOMPARE(calendar->dateAt(4, 0), QDate(2000, 2, 27));
    QCOMPARE(calendar->grid()->item(4, 0)->text(), u"27\n6,000円"_s);
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    QTableWidget* grid = calendar->grid();
    const QPoint at = grid->visualItemRect(grid->item(4, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(frm.allEntriesList()->selectionModel()->selectedRows().size(), 2);
    QVERIFY(calendar->isVisible());
}

void TestAnalysisMenu::windowsGoWithTheMainWindow()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QPointer<AnalysisWindow> w = analysisMenu(frm)->open(AnalysisMenu::Chart);
    QVERIFY(w);
    f.frm.reset();
    QVERIFY(!w);
}

QTEST_MAIN(TestAnalysisMenu)
#include "tst_analysismenu.moc"
