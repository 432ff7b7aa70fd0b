// 絞り込み in the main window: Ctrl+F opens the bar, typing filters both lists, the line under
// them counts and adds up what they show, Esc shows everything again, and the commands on
// selected rows act on the rows shown.
#include "MainWindowFixture.h"
#include "ledger/EntryFilterModel.h"
#include "ledger/MonthList.h"
#include "ui/FilteredLineEdit.h"
#include "ui/main/FilterBar.h"
#include "ui/main/TabStrip.h"

#include <QAbstractItemModelTester>
#include <QTabBar>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// Four entries of two months; "abc" is in two shops, one of them written in full-width letters.
void registerFour(MainWindowFixture& f)
{
    f.registerEntry(u"00/01/05"_s, u"5000"_s, u"12000"_s, u"ＡＢＣ会館"_s, u"海物語"_s);
    f.registerEntry(u"00/01/20"_s, u"3000"_s, u"0"_s, u"DEF"_s, u"山物語"_s);
    f.registerEntry(u"00/02/10"_s, u"10000"_s, u"4000"_s, u"abc"_s, u"XYZ"_s);
    f.registerEntry(u"00/02/11"_s, u"2000"_s, u"0"_s, u"GHI"_s, u"海物語"_s);
}

// The shops of the rows a list shows, in order.
QStringList shownShops(QAbstractItemView* list)
{
    QStringList shops;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shops << list->model()->index(row, Tenmei).data().toString();
    return shops;
}

// The shops of the diary's entries, in order.
QStringList diaryShops(const FrmMain& frm)
{
    QStringList shops;
    for (qsizetype row = 0; row < frm.ledger().rowCount(); ++row)
        shops << frm.ledger().store().field(row, Tenmei);
    return shops;
}

void typeFilter(MainWindowFixture& f, const QString& text)
{
    MainWindowFixture::typeInto(f.frm->filterBar()->text(), text);
}

} // namespace

class TestFilterBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ctrlFOpensTheBarAndTypingFilters();
    void monthTabIsFiltered();
    void badRanges_data();
    void badRanges();
    void deleteActsOnTheRowsShown();
    void clickTakesTheEntryShown();
    void dayFromTheCalendarIsShown();
};

void TestFilterBar::ctrlFOpensTheBarAndTypingFilters()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QAbstractItemModelTester tester(&frm.shownEntries(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    registerFour(f);
    QVERIFY(!frm.filterBar()->isVisible());
    const QRect wholeList = frm.allEntriesList()->rect();
    QTest::keySequence(frm.allEntriesList(), QKeySequence(u"Ctrl+F"_s));
    QVERIFY(frm.filterBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), frm.filterBar()->text());
    // The bar and the line under the list take their room from the list.
    QVERIFY(frm.allEntriesList()->height() < wholeList.height());
    QVERIFY(frm.filterBar()->geometry().bottom() < frm.allEntriesPage()->geometry().top());
    QVERIFY(frm.filterSums()->geometry().top() > frm.allEntriesPage()->geometry().bottom());
    QCOMPARE(frm.filterSums()->text(), u"4件　投資 20,000　回収 16,000　収支 -4,000"_s);

    typeFilter(f, u"abc"_s);
    QCOMPARE(shownShops(frm.allEntriesList()), (QStringList{u"ＡＢＣ会館"_s, u"abc"_s}));
    QCOMPARE(frm.filterSums()->text(), u"2件　投資 15,000　回収 16,000　収支 1,000"_s);
    // A model, in half-width katakana's other form; then an entry registered while filtered.
    typeFilter(f, u"海"_s);
    QCOMPARE(shownShops(frm.allEntriesList()), (QStringList{u"ＡＢＣ会館"_s, u"GHI"_s}));
    f.registerEntry(u"00/01/25"_s, u"1000"_s, u"0"_s, u"JKL"_s, u"海物語"_s);
    f.registerEntry(u"00/01/26"_s, u"1000"_s, u"0"_s, u"MNO"_s, u"XYZ"_s);
    QCOMPARE(shownShops(frm.allEntriesList()), (QStringList{u"ＡＢＣ会館"_s, u"JKL"_s, u"GHI"_s}));
    QCOMPARE(frm.filterSums()->text(), u"3件　投資 8,000　回収 12,000　収支 4,000"_s);

    // Clearing the text shows every entry; Esc closes the bar with all of them shown.
    typeFilter(f, u"海"_s);
    frm.filterBar()->text()->setFocus();
    typeFilter(f, QString());
    QCOMPARE(frm.allEntriesList()->model()->rowCount(), 6);
    typeFilter(f, u"xyz"_s);
    QCOMPARE(frm.allEntriesList()->model()->rowCount(), 2);
    QTest::keyClick(frm.filterBar()->text(), Qt::Key_Escape);
    QVERIFY(!frm.filterBar()->isVisible());
    QVERIFY(!frm.filterSums()->isVisible());
    QCOMPARE(frm.allEntriesList()->model()->rowCount(), 6);
    QCOMPARE(frm.allEntriesList()->height(), wholeList.height());
    QCOMPARE(QApplication::focusWidget(), frm.allEntriesList());
    // Opened again, it starts empty.
    f.trigger("mfilter");
    QCOMPARE(frm.filterBar()->text()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), frm.filterBar()->text());
}

void TestFilterBar::monthTabIsFiltered()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerFour(f);
    f.trigger("mfilter");
    typeFilter(f, u"ABC"_s);
    frm.tabStrip()->bar()->setCurrentIndex(2);
    Q_EMIT frm.tabStrip()->tabSelected(2); // 2月
    QCOMPARE(shownShops(frm.monthEntriesList()), QStringList{u"abc"_s});
    QCOMPARE(frm.filterSums()->text(), u"1件　投資 10,000　回収 4,000　収支 -6,000"_s);
    // Typing with the month shown filters it; ALL shows its own sums.
    typeFilter(f, u"海"_s);
    QCOMPARE(shownShops(frm.monthEntriesList()), QStringList{u"GHI"_s});
    QCOMPARE(frm.monthList().rowCount(), 2);
    frm.tabStrip()->bar()->setCurrentIndex(0);
    Q_EMIT frm.tabStrip()->tabSelected(0);
    QCOMPARE(frm.filterSums()->text(), u"2件　投資 7,000　回収 12,000　収支 5,000"_s);
    QTest::keyClick(frm.filterBar()->text(), Qt::Key_Escape);
    QCOMPARE(frm.monthEntriesList()->model()->rowCount(), 2);
}

void TestFilterBar::badRanges_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("shops");
    QTest::newRow("a range") << u"00/01/20"_s << u"00/02/10"_s << QString()
                             << QStringList{u"DEF"_s, u"abc"_s};
    QTest::newRow("end before start")
        << u"00/02/10"_s << u"00/01/20"_s << u"終了日が開始日より前です"_s << QStringList();
    QTest::newRow("start unreadable: end only")
        << u"00/13/01"_s << u"00/01/20"_s << u"開始日が読めません"_s
        << QStringList{u"ＡＢＣ会館"_s, u"DEF"_s};
    QTest::newRow("end half typed: start only")
        << u"00/02/11"_s << u"00/0"_s << u"終了日が読めません"_s << QStringList{u"GHI"_s};
}

// The range as typed: the bar says what it cannot use, and the list shows what it can.
void TestFilterBar::badRanges()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, said);
    QFETCH(QStringList, shops);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerFour(f);
    f.trigger("mfilter");
    MainWindowFixture::typeInto(frm.filterBar()->from(), from);
    MainWindowFixture::typeInto(frm.filterBar()->to(), to);
    QCOMPARE(frm.filterBar()->problem()->text(), said);
    QCOMPARE(shownShops(frm.allEntriesList()), shops);
    QVERIFY(frm.filterSums()->text().startsWith(QString::number(shops.size()) + u"件"_s));
}

// 削除 of filtered rows removes those entries and only them: a row selected before the filter
// and still shown stays selected, rows the filter hid are not removed; 元に戻す brings them back.
void TestFilterBar::deleteActsOnTheRowsShown()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerFour(f);
    const QStringList before = f.diaryTexts();
    f.clickRow(0);                      // ＡＢＣ会館, shown by the filter below
    f.clickRow(1, Qt::ControlModifier); // DEF, hidden by it
    f.clickRow(3, Qt::ControlModifier); // GHI, hidden by it
    f.trigger("mfilter");
    typeFilter(f, u"abc"_s);
    QCOMPARE(frm.allEntriesList()->selectionModel()->selectedRows().size(), 1);
    f.clickRow(1, Qt::ControlModifier); // the second row shown: abc of 00/02/10
    QCOMPARE(frm.selectedEntryRows(), (QList<qsizetype>{0, 2})); // the diary's rows
    f.trigger("wdel");
    QCOMPARE(f.prompts.messages.size(), 0);
    QCOMPARE(diaryShops(frm), (QStringList{u"DEF"_s, u"GHI"_s}));
    QCOMPARE(shownShops(frm.allEntriesList()), QStringList());
    QCOMPARE(frm.filterSums()->text(), u"0件　投資 0　回収 0　収支 0"_s);
    f.trigger("mundo");
    QCOMPARE(f.diaryTexts(), before);
    QCOMPARE(shownShops(frm.allEntriesList()), (QStringList{u"ＡＢＣ会館"_s, u"abc"_s}));
}

// A click on a row shown takes its entry into the panel, and 登録 then modifies that entry.
void TestFilterBar::clickTakesTheEntryShown()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerFour(f);
    f.trigger("mfilter");
    typeFilter(f, u"海"_s);
    f.clickRow(1); // GHI of 00/02/11, the fourth entry
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/11"_s);
    QCOMPARE(f.panel().shopBox()->currentText(), u"GHI"_s);
    MainWindowFixture::typeInto(f.panel().investmentBox(), u"2500"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QCOMPARE(frm.ledger().rowCount(), 4);
    QCOMPARE(f.field(3, Tenmei), u"GHI"_s);
    QCOMPARE(f.field(3, Toshi), u"2500"_s);
    QCOMPARE(f.field(2, Toshi), u"10000"_s);
}

// The calendar's day: its entries are selected where they are shown; a filter that hides one
// of them goes.
void TestFilterBar::dayFromTheCalendarIsShown()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerFour(f);
    f.trigger("mfilter");
    typeFilter(f, u"海"_s);
    QCOMPARE(frm.selectEntriesOn(QDate(2000, 2, 11)), 1);
    QVERIFY(frm.filterBar()->isVisible());
    QCOMPARE(frm.allEntriesList()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(frm.allEntriesList()->selectionModel()->selectedRows().constFirst().row(), 1);
    QCOMPARE(frm.selectEntriesOn(QDate(2000, 2, 10)), 1);
    QVERIFY(!frm.filterBar()->isVisible());
    QCOMPARE(frm.allEntriesList()->model()->rowCount(), 4);
    QCOMPARE(frm.allEntriesList()->selectionModel()->selectedRows().constFirst().row(), 2);
    QCOMPARE(frm.selectedEntryRows(), QList<qsizetype>{2});
}

QTEST_MAIN(TestFilterBar)
#include "tst_filterbar.moc"
