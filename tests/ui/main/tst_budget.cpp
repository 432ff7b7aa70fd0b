// 予算の設定 and what the main window and カレンダー show of the budget.
#include "MainWindowFixture.h"
#include "ui/DialogChecks.h"
#include "ui/FilteredLineEdit.h"
#include "ui/MessageTitles.h"
#include "ui/analysis/AnalysisMenu.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/main/BudgetSettings.h"
#include "ui/main/BudgetStatus.h"
#include "ui/main/FrmBudget.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// The diary of data-example.dat: one entry of 2000/02/27, 5,000 invested, 12,000 exchanged;
// today is that day. The budget in the window's settings file.
FrmMain& startWith(MainWindowFixture& f, const Budget& budget)
{
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    BudgetSettings::write(RecentFiles::defaultSettingsPath(), budget);
    return f.start();
}

QString shownStatus(const FrmMain& frm)
{
    return frm.budgetPanel()->isVisibleTo(frm.budgetPanel()->parentWidget())
               ? frm.budgetPanel()->text()
               : QString();
}

QString shownNotice(const FrmMain& frm)
{
    return frm.budgetNotice()->isVisibleTo(frm.budgetNotice()->parentWidget())
               ? frm.budgetNotice()->text()
               : QString();
}

bool inRed(const QLabel* label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return c.red() > 2 * c.green() && c.red() > 2 * c.blue();
}

} // namespace

class TestBudgetWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogRefusesWhatIsNoAmount_data();
    void dialogRefusesWhatIsNoAmount();
    void dialogTakesFullWidthDigitsAndEmptyBoxes();
    void setFromTheMenuAndKeptAcrossRuns();
    void settingsThatAreNoAmountReadAsNone();
    void statusShowsThisMonthOfTodaysYearOnly();
    void registrationPastTheBudgetIsToldOnce();
    void theMonthOfTheEntryRegisteredCounts();
    void statusFollowsTheMonthChanging();
    void calendarShowsEachMonthAgainstTheBudget();
};

void TestBudgetWindow::dialogRefusesWhatIsNoAmount_data()
{
    QTest::addColumn<QString>("budget");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("box"); // the box that gets the focus
    QTest::addColumn<QString>("message");

    QTest::newRow("letters") << u"abc"_s << QString() << u"TxtBudget"_s
                             << u"投資の予算は金額を数字で入力してください。"_s;
    QTest::newRow("zero") << u"0"_s << QString() << u"TxtBudget"_s
                          << u"投資の予算は1円以上の金額を入力してください。"
                             u"設定しないときは空欄にしてください。"_s;
    QTest::newRow("negative") << u"-100"_s << QString() << u"TxtBudget"_s
                              << u"投資の予算は1円以上の金額を入力してください。"
                                 u"設定しないときは空欄にしてください。"_s;
    QTest::newRow("too large") << u"3000000000"_s << QString() << u"TxtBudget"_s
                               << u"投資の予算は2,147,483,647円までです。"_s;
    QTest::newRow("a limit of letters, a good budget")
        << u"50000"_s << u"x1"_s << u"TxtLossLimit"_s
        << u"負けの上限は金額を数字で入力してください。"_s;
}

void TestBudgetWindow::dialogRefusesWhatIsNoAmount()
{
    QFETCH(QString, budget);
    QFETCH(QString, limit);
    QFETCH(QString, box);
    TestPrompts prompts;
    FrmBudget dialog(prompts, Budget{1000, std::nullopt});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    MainWindowFixture::typeInto(dialog.investmentBox(), budget);
    MainWindowFixture::typeInto(dialog.lossLimitBox(), limit);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"CmdOk"_s), Qt::LeftButton);

    QCOMPARE(prompts.messages.size(), 1);
    QTEST(prompts.messages[0].text, "message");
    QCOMPARE(prompts.messages[0].title, MessageTitles::error());
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), box);
    // Nothing of what was refused is taken.
    QCOMPARE(dialog.budget(), (Budget{1000, std::nullopt}));
}

void TestBudgetWindow::dialogTakesFullWidthDigitsAndEmptyBoxes()
{
    TestPrompts prompts;
    FrmBudget dialog(prompts, Budget{1000, 500});
    testing::showExposed(&dialog);
    testing::checkFixedCentredWindow(&dialog, u"予算の設定"_s, 4800, 2535);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dialog.investmentBox()->text(), u"1000"_s);
    QCOMPARE(dialog.lossLimitBox()->text(), u"500"_s);
    dialog.investmentBox()->selectAll();
    dialog.investmentBox()->insertAsTyped(u"５０，０００"_s.replace(u'，', u','));
    MainWindowFixture::typeInto(dialog.lossLimitBox(), QString());
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"CmdOk"_s), Qt::LeftButton);
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.budget(), (Budget{50000, std::nullopt}));
}

void TestBudgetWindow::setFromTheMenuAndKeptAcrossRuns()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{});
    QCOMPARE(shownStatus(frm), QString()); // no budget: nothing shows
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<FrmBudget*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        MainWindowFixture::typeInto(dialog->investmentBox(), u"50000"_s);
        MainWindowFixture::typeInto(dialog->lossLimitBox(), u"30000"_s);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"CmdOk"_s), Qt::LeftButton);
    });
    f.trigger("mbudget");
    QCOMPARE(shownStatus(frm), u"今月の投資 5,000円／予算 50,000円"_s);
    QCOMPARE(frm.budgetPanel()->toolTip(),
             u"今月の投資 5,000円／予算 50,000円　負け 0円／上限 30,000円"_s);
    // The panel stands beside the data file's, which keeps its least width.
    QVERIFY(frm.budgetPanel()->geometry().left() >= frm.statusPanel(4)->geometry().right());
    QVERIFY(frm.budgetPanel()->width() >= frm.budgetPanel()->sizeHint().width());

    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<FrmBudget*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        MainWindowFixture::typeInto(dialog->investmentBox(), u"1"_s);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"CmdCancel"_s), Qt::LeftButton);
    });
    f.trigger("mbudget");
    QCOMPARE(frm.budget().budget(), (Budget{50000, 30000}));

    // The next run finds it in the settings, beside the recent files.
    f.frm.reset();
    QCOMPARE(BudgetSettings::read(RecentFiles::defaultSettingsPath()), (Budget{50000, 30000}));
    FrmMain& again = f.start();
    QCOMPARE(shownStatus(again), u"今月の投資 5,000円／予算 50,000円"_s);
    QVERIFY(!QSettings(RecentFiles::defaultSettingsPath(), QSettings::IniFormat)
                 .value(u"recentFiles"_s)
                 .toStringList()
                 .isEmpty());
}

// A settings file edited by hand, or left by another version.
void TestBudgetWindow::settingsThatAreNoAmountReadAsNone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"rokutama.conf"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[budget]\ninvestment=abc\nlossLimit=0\n[other]\ninvestment=5\n");
    file.close();
    QCOMPARE(BudgetSettings::read(path), Budget{});
    BudgetSettings::write(path, Budget{std::nullopt, 7000});
    QCOMPARE(BudgetSettings::read(path), (Budget{std::nullopt, 7000}));
    // The other groups of the file stay as they were.
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(u"other/investment"_s).toInt(), 5);
}

void TestBudgetWindow::statusShowsThisMonthOfTodaysYearOnly()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{50000, std::nullopt});
    QCOMPARE(shownStatus(frm), u"今月の投資 5,000円／予算 50,000円"_s);
    // An empty diary is of today's year.
    f.prompts.answers.enqueue(QMessageBox::No);
    f.trigger("new");
    QCOMPARE(shownStatus(frm), u"今月の投資 0円／予算 50,000円"_s);
    // A diary of another year has no "this month".
    f.registerEntry(u"99/02/10"_s, u"3000"_s, u"0"_s);
    QCOMPARE(shownStatus(frm), QString());
    f.trigger("mundo");
    QCOMPARE(shownStatus(frm), u"今月の投資 0円／予算 50,000円"_s);
}

void TestBudgetWindow::registrationPastTheBudgetIsToldOnce()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{10000, 20000});
    QVERIFY(!inRed(frm.budgetPanel()));
    f.registerEntry(u"00/02/27"_s, u"5000"_s, u"0"_s); // 10,000 in all: at the budget
    QCOMPARE(shownNotice(frm), QString());

    f.registerEntry(u"00/02/27"_s, u"6000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2000年2月の投資が予算 10,000円を超えました（16,000円）。"_s);
    QCOMPARE(shownStatus(frm), u"今月の投資 16,000円／予算 10,000円"_s);
    QVERIFY(inRed(frm.budgetPanel()));
    // Whole, beside the budget's panel.
    QVERIFY(frm.budgetNotice()->width() >= frm.budgetNotice()->sizeHint().width());
    QVERIFY(frm.budgetNotice()->geometry().right() < frm.budgetPanel()->geometry().left());
    // Without a box that stops the entry: the panel is ready for the next one.
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(QApplication::focusWidget(), f.panel().dateBox());

    // Further entries of the month are not told again; the loss limit is told for itself.
    f.registerEntry(u"00/02/27"_s, u"1000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), QString());
    f.registerEntry(u"00/02/27"_s, u"20000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2000年2月の負けが上限 20,000円を超えました（25,000円）。"_s);
    f.registerEntry(u"00/02/27"_s, u"1000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), QString());

    // Undone back under the budget, the status is as before; past it again, told again.
    for (int i = 0; i < 4; ++i)
        f.trigger("mundo");
    QCOMPARE(shownStatus(frm), u"今月の投資 10,000円／予算 10,000円"_s);
    QVERIFY(!inRed(frm.budgetPanel()));
    f.registerEntry(u"00/02/27"_s, u"1"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2000年2月の投資が予算 10,000円を超えました（10,001円）。"_s);
    // So does a change of the budget.
    frm.budget().setBudget(Budget{10000, 20000});
    f.registerEntry(u"00/02/27"_s, u"1"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2000年2月の投資が予算 10,000円を超えました（10,002円）。"_s);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestBudgetWindow::theMonthOfTheEntryRegisteredCounts()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{10000, std::nullopt});
    // March is past its budget, February (this month) is not.
    f.registerEntry(u"00/03/05"_s, u"12000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2000年3月の投資が予算 10,000円を超えました（12,000円）。"_s);
    QCOMPARE(shownStatus(frm), u"今月の投資 5,000円／予算 10,000円"_s);
    // An entry of another year counts in its own month, not in the diary's.
    f.registerEntry(u"01/02/05"_s, u"8000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), QString());
    QCOMPARE(shownStatus(frm), u"今月の投資 5,000円／予算 10,000円"_s);
    f.registerEntry(u"01/02/06"_s, u"3000"_s, u"0"_s);
    QCOMPARE(shownNotice(frm), u"2001年2月の投資が予算 10,000円を超えました（11,000円）。"_s);
}

void TestBudgetWindow::statusFollowsTheMonthChanging()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{50000, std::nullopt});
    QCOMPARE(shownStatus(frm), u"今月の投資 5,000円／予算 50,000円"_s);
    Clock::setSource([] { return QDateTime(QDate(2000, 3, 1), QTime(0, 0)); });
    QTRY_COMPARE(shownStatus(frm), u"今月の投資 0円／予算 50,000円"_s);
}

void TestBudgetWindow::calendarShowsEachMonthAgainstTheBudget()
{
    MainWindowFixture f;
    FrmMain& frm = startWith(f, Budget{});
    f.trigger("mnuCalendar");
    auto* menu = frm.findChild<AnalysisMenu*>();
    QVERIFY(menu);
    auto* calendar = qobject_cast<FrmCalendar*>(menu->window(AnalysisMenu::Calendar));
    QVERIFY(calendar);
    QCOMPARE(calendar->month(), 2);
    QVERIFY(!calendar->budgetLabel()->isVisibleTo(calendar));

    frm.budget().setBudget(Budget{4000, std::nullopt});
    QVERIFY(calendar->budgetLabel()->isVisibleTo(calendar));
    QCOMPARE(calendar->budgetLabel()->text(), u"2月の投資 5,000円／予算 4,000円"_s);
    QVERIFY(inRed(calendar->budgetLabel()));
    calendar->showMonth(3);
    QCOMPARE(calendar->budgetLabel()->text(), u"3月の投資 0円／予算 4,000円"_s);
    QVERIFY(!inRed(calendar->budgetLabel()));
    // It follows the diary.
    f.registerEntry(u"00/03/05"_s, u"3000"_s, u"0"_s);
    QCOMPARE(calendar->budgetLabel()->text(), u"3月の投資 3,000円／予算 4,000円"_s);
    frm.budget().setBudget(Budget{});
    QVERIFY(!calendar->budgetLabel()->isVisibleTo(calendar));
}

QTEST_MAIN(TestBudgetWindow)
#include "tst_budget.moc"
