// Registering, modifying and deleting through the main window, and what the lists, the tabs
// and the totals then show.
#include "MainWindowFixture.h"
#include "ui/main/TabStrip.h"

#include "ledger/MonthList.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TotalsFrame.h"
#include "ui/main/TotalsPanel.h"
#include <QSignalSpy>
#include <QTabBar>

#include <QLabel>
#include <QTabBar>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestDiaryCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableBytesSurviveAModification();
    void selectEntriesOfADay();
    void registrationShowsRowTotalsAndMonth();
    void registrationWhileAllShowsRebuildsMonthList();
    void deleteWithNothingSelected();
    void deleteRemovesSelectedRows();
    void modifyReplacesSelectedEntries_data();
    void modifyReplacesSelectedEntries();
    void modifyAfterDeselectingKeepsBoth();

private:
    static void clickTab(FrmMain& frm, int index)
    {
        QTabBar* bar = frm.tabStrip()->bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
};

void TestDiaryCommands::registrationShowsRowTotalsAndMonth()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QCOMPARE(frm.totals().monthFrame()->caption(), u"【2000年月計】"_s);
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"円"_s);

    f.registerEntry(u"00/02/27"_s, u"5000"_s, {}, u"ABC"_s, u"XYZ"_s);
    f.registerEntry(u"00/01/05"_s, u"2000"_s, u"10000"_s, u"ABC"_s);
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.ledger().rowCount(), 2);
    // The diary keeps date order: January first.
    QCOMPARE(f.field(0, Ymd), u"00/01/05"_s);
    QCOMPARE(f.field(0, Syusi), u"8000"_s);
    QCOMPARE(f.field(0, Ruikei), u"8,000"_s);
    QCOMPARE(f.field(1, Kokan), u"0"_s);
    QCOMPARE(f.field(1, Syusi), u"-5000"_s);
    QCOMPARE(f.field(1, Ruikei), u"3,000"_s);
    QCOMPARE(frm.allEntriesList()->model()->index(1, Ruikei).data().toString(), u"3,000"_s);
    QCOMPARE(frm.totals().monthTotalLabel(0)->text(), u"8,000円"_s);
    QCOMPARE(frm.totals().monthTotalLabel(1)->text(), u"-5,000円"_s);
    QCOMPARE(frm.totals().monthTotalLabel(2)->text(), QString());
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"3,000円"_s);
    QCOMPARE(frm.totals().yearFrame()->caption(), u"【2000年計】"_s);
    QCOMPARE(frm.state().ruikeiTotal, 3000);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    // Names are learned once each.
    QCOMPARE(frm.shops(), QStringList{u"ABC"_s});
    QCOMPARE(f.panel().shopBox()->count(), 1);
    QCOMPARE(f.panel().modelBox()->itemText(0), u"XYZ"_s);
    // The panel is ready for the next entry.
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().investmentBox()->text(), QString());
    QCOMPARE(f.panel().shopBox()->currentText(), QString());
    QCOMPARE(frm.focusWidget(), f.panel().dateBox());

    clickTab(frm, 2);
    QCOMPARE(frm.state().tabMonth, 2);
    QVERIFY(frm.monthPage()->isVisible());
    QVERIFY(!frm.allEntriesPage()->isVisible());
    QVERIFY(frm.monthEntriesList()->isVisible());
    QCOMPARE(frm.monthEntriesList()->geometry(), QRect(QPoint(0, 0), frm.monthPage()->size()));
    QCOMPARE(frm.monthEntriesList()->model()->rowCount(), 1);
    QCOMPARE(frm.monthList().store().field(0, Ymd), u"00/02/27"_s);
    QCOMPARE(frm.monthList().store().field(0, Ruikei), u"3,000"_s);
    clickTab(frm, 0);
    QVERIFY(frm.allEntriesPage()->isVisible());
    QVERIFY(!frm.monthPage()->isVisible());
    QCOMPARE(frm.state().tabMonth, 2);
}

void TestDiaryCommands::registrationWhileAllShowsRebuildsMonthList()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    clickTab(frm, 3); // 3月
    QCOMPARE(frm.monthList().rowCount(), 0);
    clickTab(frm, 0);
    f.registerEntry(u"00/03/02"_s, u"1500"_s);
    QVERIFY(frm.allEntriesPage()->isVisible());
    QCOMPARE(frm.monthList().rowCount(), 1);

    // Delete does not rebuild the month list; choosing the tab again does.
    f.clickRow(0);
    f.trigger("wdel");
    QCOMPARE(frm.ledger().rowCount(), 0);
    QCOMPARE(frm.monthList().rowCount(), 1);
    clickTab(frm, 3);
    QCOMPARE(frm.monthList().rowCount(), 0);
    // Selecting the tab already selected rebuilds too.
    f.registerEntry(u"00/03/09"_s, u"1500"_s);
    frm.monthList().clear();
    clickTab(frm, 3);
    QCOMPARE(frm.monthList().rowCount(), 1);
}

void TestDiaryCommands::deleteWithNothingSelected()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.typeInto(f.panel().investmentBox(), u"700"_s);
    f.trigger("wdel");
    QCOMPARE(f.prompts.beeps, 1);
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0].text, u"削除するﾃﾞｰﾀを指定してください。"_s);
    QCOMPARE(f.prompts.messages[0].title, u"ｴﾗｰ確認"_s);
    QCOMPARE(f.prompts.messages[0].icon, Prompts::Icon::Exclamation);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QCOMPARE(f.panel().investmentBox()->text(), QString()); // the panel is cleared all the same
}

void TestDiaryCommands::deleteRemovesSelectedRows()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/01/05"_s, u"5000"_s);
    f.registerEntry(u"00/01/20"_s, u"0"_s, u"8000"_s);
    f.registerEntry(u"00/03/02"_s, u"1500"_s);
    f.clickRow(0);
    f.clickRow(2, Qt::ControlModifier);
    QCOMPARE(frm.selectedEntryRows(), (QList<qsizetype>{0, 2}));
    f.trigger("wdel");
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Ymd), u"00/01/20"_s);
    QCOMPARE(f.field(0, Ruikei), u"8,000"_s);
    QCOMPARE(frm.totals().monthTotalLabel(2)->text(), QString());
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"8,000円"_s);
    QCOMPARE(frm.state().editFlg, EditFlag::NewEntry);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
}

void TestDiaryCommands::modifyReplacesSelectedEntries_data()
{
    QTest::addColumn<bool>("secondRowToo");
    QTest::newRow("the clicked entry") << false;
    QTest::newRow("two entries chosen with Ctrl") << true;
}

void TestDiaryCommands::modifyReplacesSelectedEntries()
{
    QFETCH(bool, secondRowToo);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/01/05"_s, u"5000"_s, {}, u"A"_s);
    f.registerEntry(u"00/01/20"_s, u"1000"_s, {}, u"B"_s);
    f.registerEntry(u"00/03/02"_s, u"1500"_s, {}, u"C"_s);
    f.clickRow(1);
    if (secondRowToo)
        f.clickRow(2, Qt::ControlModifier);
    QCOMPARE(f.panel().shopBox()->currentText(), secondRowToo ? u"C"_s : u"B"_s);
    f.typeInto(f.panel().dateBox(), u"00/02/10"_s);
    f.typeInto(f.panel().investmentBox(), u"3000"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.state().editFlg, EditFlag::NewEntry);
    QCOMPARE(frm.ledger().rowCount(), secondRowToo ? 2 : 3);
    QCOMPARE(f.field(1, Ymd), u"00/02/10"_s);
    QCOMPARE(f.field(1, Toshi), u"3000"_s);
    QCOMPARE(f.field(1, Syusi), u"-3000"_s);
    QCOMPARE(f.field(1, Ruikei), u"-8,000"_s);
    QCOMPARE(frm.totals().monthTotalLabel(1)->text(), u"-3,000円"_s);
    QCOMPARE(frm.totals().monthTotalLabel(2)->text(), secondRowToo ? QString() : u"-1,500円"_s);
    QVERIFY(frm.selectedEntryRows().isEmpty());
}

void TestDiaryCommands::modifyAfterDeselectingKeepsBoth()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/01/05"_s, u"5000"_s, {}, u"A"_s);
    f.clickRow(0);
    f.clickRow(0, Qt::ControlModifier); // deselects it again
    QCOMPARE(frm.state().editFlg, EditFlag::Modifying);
    QVERIFY(frm.selectedEntryRows().isEmpty());
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.field(0, Tenmei), u"A"_s);
    QCOMPARE(f.field(1, Tenmei), u"A"_s);
}

// The windows that show the year (a calendar) pick out one day's entries in the list of all
// entries, whatever tab was shown.
void TestDiaryCommands::selectEntriesOfADay()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QSignalSpy changed(&frm, &FrmMain::diaryChanged);
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.registerEntry(u"00/02/26"_s, u"1000"_s);
    f.registerEntry(u"00/02/27"_s, u"2000"_s);
    QCOMPARE(changed.size(), 3);
    frm.tabStrip()->bar()->setCurrentIndex(2);
    QVERIFY(!frm.allEntriesPage()->isVisible());
    QCOMPARE(frm.selectEntriesOn(QDate(2000, 2, 27)), 2);
    QVERIFY(frm.allEntriesPage()->isVisible());
    const QModelIndexList rows = frm.allEntriesList()->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 2);
    for (const QModelIndex& row : rows)
        QCOMPARE(f.field(row.row(), Ymd), u"00/02/27"_s);
    QCOMPARE(frm.selectEntriesOn(QDate(2000, 3, 1)), 0);
    QVERIFY(frm.allEntriesList()->selectionModel()->selectedRows().isEmpty());
}

// An entry holding bytes of the file that are no character shows them as "\uFFFD"; modifying
// another box keeps them exactly, while a box whose shown text was edited is refused until
// the marks are gone.
void TestDiaryCommands::unreadableBytesSurviveAModification()
{
    MainWindowFixture f;
    const QByteArray odd = exampleBytes() + "\"00/03/01\",\"A\xa0\x80\",\"1\",\"2\",\"1\","
                                            "\"7,001\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    f.writeFile(u"year.dat"_s, odd);
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    f.prompts.reset();
    f.clickRow(1);
    QCOMPARE(f.panel().shopBox()->currentText(), u"A\uFFFD\uFFFD"_s);
    f.typeInto(f.panel().investmentBox(), u"3"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messageTexts().join(u'|')));
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.field(1, Toshi), u"3"_s);
    QCOMPARE(f.field(1, Tenmei), frm.ledger().store().field(1, Tenmei));
    QCOMPARE(f.field(1, Tenmei).size(), 3);
    QVERIFY(!f.field(1, Tenmei).contains(QChar(0xFFFD)));

    f.clickRow(1);
    f.panel().shopBox()->lineEdit()->end(false);
    f.panel().shopBox()->lineEdit()->insert(u"B"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages[0].text.startsWith(u"読めない文字"_s));
    QCOMPARE(frm.ledger().rowCount(), 2);
}

QTEST_MAIN(TestDiaryCommands)
#include "tst_diarycommands.moc"
