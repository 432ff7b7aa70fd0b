// What a screen reader is told: every control that takes the focus or shows a text, in the
// main window and in every window it opens, has an accessible name.
#include "MainWindowFixture.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerFixture.h"
#include "ledger/LedgerStore.h"
#include "storage/DataFile.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/analysis/FrmGraph.h"
#include "ui/analysis/FrmStats.h"
#include "ui/analysis/FrmYears.h"
#include "ui/info/FrmHelp.h"
#include "ui/info/FrmManual.h"
#include "ui/info/FrmVer.h"
#include "ui/main/FilterBar.h"
#include "ui/main/BudgetSettings.h"
#include "ui/main/BudgetStatus.h"
#include "ui/main/FrmBudget.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TotalsFrame.h"
#include "ui/main/TotalsPanel.h"
#include "ui/tools/FrmBorder.h"
#include "ui/tools/FrmKitai.h"
#include "ui/tools/FrmNameTidy.h"
#include "ui/tools/FrmSyukei1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Whether a widget shows a text or a picture of its own that a sighted user reads.
bool bearsText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().isEmpty() || !button->icon().isNull();
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return !group->title().isEmpty();
    return false;
}

// The controls of `window` that a screen reader cannot name: each focusable or text-bearing
// widget that shows in the window, and each tab of a tab bar.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    const auto describe = [](const QWidget* w) {
        return QString::fromLatin1(w->metaObject()->className()) + u" \""_s + w->objectName() +
               u'"';
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        const bool focusable = w->focusPolicy() != Qt::NoFocus && w->isEnabled();
        if ((focusable || bearsText(w)) && accessibleName(w).trimmed().isEmpty())
            unnamed.append(describe(w));
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
            for (int i = 0; iface && i < iface->childCount(); ++i) {
                QAccessibleInterface* tab = iface->child(i);
                if (tab->role() == QAccessible::PageTab && tab->text(QAccessible::Name).isEmpty())
                    unnamed.append(describe(bar) + u" tab "_s + QString::number(i));
            }
        }
    }
    return unnamed;
}

// A window that shows the year, over a diary of two entries that is also its open file.
std::unique_ptr<QWidget> analysisWindow(const QString& name, TestPrompts& prompts)
{
    static Ledger ledger;
    static QTemporaryDir dir;
    static const QString file = dir.filePath(u"2000.dat"_s);
    if (ledger.store().isEmpty()) {
        PlayRecord win, loss;
        win.field(Ymd) = u"00/02/27"_s;
        win.field(Toshi) = u"5000"_s;
        win.field(Kokan) = u"12000"_s;
        loss.field(Ymd) = u"00/02/28"_s;
        loss.field(Toshi) = u"5000"_s;
        loss.field(Kokan) = u"0"_s;
        ledger.insertEntry(win);
        ledger.insertEntry(loss);
        DataFile::write(file, ledger.store());
    }
    std::unique_ptr<AnalysisWindow> w;
    if (name == u"FrmGraph"_s)
        w = std::make_unique<FrmGraph>(ledger, prompts);
    else if (name == u"FrmCalendar"_s)
        w = std::make_unique<FrmCalendar>(
            ledger, [](const QDate&) { return 0; }, nullptr,
            [] {
                return Budget{6000, 1000};
            });
    else if (name == u"FrmStats"_s)
        w = std::make_unique<FrmStats>(ledger);
    else
        w = std::make_unique<FrmYears>(ledger, prompts, [] { return file; });
    w->refresh();
    return w;
}

// The labels of `window` that show a text a screen reader does not say: each showing label
// whose accessible name does not hold its text (without the mnemonic's "&" and the blanks
// around it).
QStringList unspokenLabels(QWidget* window)
{
    QStringList unspoken;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window))
            continue;
        QString text = Qt::mightBeRichText(label->text())
                           ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                           : label->text();
        if (label->buddy())
            text.remove(u'&');
        text = text.trimmed();
        if (!text.isEmpty() && !accessibleName(label).contains(text))
            unspoken.append(
                u"%1: \"%2\" named \"%3\""_s.arg(label->objectName(), text, accessibleName(label)));
    }
    return unspoken;
}

// A diary of a year with a win, a loss and an entry whose amounts are not numbers (which the
// year windows say they left out), kept as a data file too.
struct ValuesDiary {
    QTemporaryDir dir;
    QString file = dir.filePath(u"2000.dat"_s);
    Ledger ledger;
    ValuesDiary()
    {
        PlayRecord win = test::makeEntry(u"00/02/27"_s, u"5000"_s, u"12000"_s);
        win.field(Tenmei) = u"ABC"_s;
        win.field(Kishu) = u"XYZ"_s;
        PlayRecord loss = test::makeEntry(u"00/02/28"_s, u"5000"_s, u"0"_s);
        loss.field(Tenmei) = u"DEF"_s;
        loss.field(Kishu) = u"XYZ"_s;
        ledger.replace(
            test::storeOf({win, loss, test::makeEntry(u"00/03/01"_s, u"abc"_s, u"0"_s)}));
        DataFile::write(file, ledger.store());
    }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowControlsAreNamed();
    void namesFollowWhatIsShown();
    void otherWindowsControlsAreNamed_data();
    void otherWindowsControlsAreNamed();
    void shownValuesAreSpoken_data();
    void shownValuesAreSpoken();
};

void TestAccessibility::mainWindowControlsAreNamed()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    frm.monthEntriesList(); // the month list, made when a month is first chosen
    f.trigger("mfilter");
    const QStringList unnamed = unnamedControls(&frm);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestAccessibility::namesFollowWhatIsShown()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    TotalsPanel& totals = frm.totals();
    // The captions the frames paint, with the diary's year, and each total by its caption.
    QCOMPARE(accessibleName(totals.monthFrame()), u"【2000年月計】"_s);
    QCOMPARE(accessibleName(totals.yearFrame()), u"【2000年計】"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(totals.monthFrame())->role(),
             QAccessible::Grouping);
    QCOMPARE(accessibleName(totals.monthTotalLabel(1)), u"2月 7,000円"_s);
    QCOMPARE(accessibleName(totals.monthTotalLabel(0)), u"1月"_s);
    QCOMPARE(accessibleName(totals.yearTotalLabel()), u"2000年計 7,000円"_s);
    // The budget's panel as the other panels.
    frm.budget().setBudget(Budget{50000, std::nullopt});
    QCOMPARE(accessibleName(frm.budgetPanel()), u"予算 今月の投資 5,000円／予算 50,000円"_s);
    // A new diary of another year renames the frames and the year total.
    f.prompts.answers.enqueue(QMessageBox::No);
    f.trigger("new");
    f.registerEntry(u"26/01/05"_s, u"5000"_s, u"17000"_s, u"ABC"_s, u"XYZ"_s);
    QCOMPARE(accessibleName(totals.monthFrame()), u"【2026年月計】"_s);
    QCOMPARE(accessibleName(totals.yearFrame()), u"【2026年計】"_s);
    QCOMPARE(accessibleName(totals.monthTotalLabel(0)), u"1月 12,000円"_s);
    QCOMPARE(accessibleName(totals.yearTotalLabel()), u"2026年計 12,000円"_s);

    // The status-bar panels by what they are and what they show.
    QCOMPARE(accessibleName(frm.statusPanel(1)), u"日付 2000/02/27"_s);
    QCOMPARE(accessibleName(frm.statusPanel(2)), u"時刻 9:30"_s);
    QCOMPARE(accessibleName(frm.statusPanel(3)), u"曜日 日"_s);
    QCOMPARE(accessibleName(frm.statusPanel(4)), u"データファイル"_s);

    // The tabs by their captions, without the blank that follows them.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(frm.tabStrip()->bar());
    QStringList tabs;
    for (int i = 0; i < bar->childCount(); ++i)
        if (bar->child(i)->role() == QAccessible::PageTab)
            tabs.append(bar->child(i)->text(QAccessible::Name));
    QCOMPARE(tabs.size(), 13);
    QCOMPARE(tabs.at(1), u"1月"_s);
    QCOMPARE(tabs.at(12), u"12月"_s);
    // A toolbar button by its tooltip.
    QCOMPARE(accessibleName(frm.mainToolBar()->widgetForAction(frm.toolbarButton(3))),
             u"ﾃﾞｰﾀの保存"_s);
}

void TestAccessibility::otherWindowsControlsAreNamed_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name :
         {"FrmBorder", "FrmKitai", "FrmSyukei1", "FrmNameTidy", "FrmHelp", "FrmManual", "FrmVer",
          "FrmBudget", "FrmGraph", "FrmCalendar", "FrmStats", "FrmYears"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAccessibility::otherWindowsControlsAreNamed()
{
    QFETCH(QString, window);
    TestPrompts prompts;
    LedgerStore entries;
    const QStringList shops = {u"ABC"_s}, models = {u"XYZ"_s};
    std::unique_ptr<QWidget> w;
    if (window == u"FrmBorder"_s)
        w = std::make_unique<FrmBorder>(prompts);
    else if (window == u"FrmKitai"_s)
        w = std::make_unique<FrmKitai>(prompts, u"315.5"_s);
    else if (window == u"FrmSyukei1"_s)
        w = std::make_unique<FrmSyukei1>(entries, shops, models);
    else if (window == u"FrmNameTidy"_s)
        w = std::make_unique<FrmNameTidy>(prompts, entries, shops, models);
    else if (window == u"FrmHelp"_s)
        w = std::make_unique<FrmHelp>();
    else if (window == u"FrmManual"_s)
        w = std::make_unique<FrmManual>();
    else if (window == u"FrmBudget"_s)
        w = std::make_unique<FrmBudget>(prompts, Budget{50000, std::nullopt});
    else if (window.startsWith(u"FrmGraph"_s) || window.startsWith(u"FrmCalendar"_s) ||
             window.startsWith(u"FrmStats"_s) || window.startsWith(u"FrmYears"_s))
        w = analysisWindow(window, prompts);
    else
        w = std::make_unique<FrmVer>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QStringList unnamed = unnamedControls(w.get());
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestAccessibility::shownValuesAreSpoken_data()
{
    QTest::addColumn<QString>("window");
    for (const char* name :
         {"FrmMain", "FrmBorder", "FrmKitai", "FrmSyukei1", "FrmNameTidy", "FrmHelp", "FrmVer",
          "FrmBudget", "FrmGraph", "FrmCalendar", "FrmStats", "FrmYears"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Every window, filled with values as a player fills it, says every text it shows.
void TestAccessibility::shownValuesAreSpoken()
{
    QFETCH(QString, window);
    if (window == u"FrmMain"_s) {
        MainWindowFixture f;
        f.writeFile(u"2000.dat"_s, exampleBytes());
        f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
        // With a budget, and a registration past it: the status and the notice show.
        BudgetSettings::write(RecentFiles::defaultSettingsPath(), Budget{6000, std::nullopt});
        FrmMain& frm = f.start();
        // 絞り込み's bar with a problem to tell, and the line of its sums.
        f.trigger("mfilter");
        MainWindowFixture::typeInto(frm.filterBar()->to(), u"00/0"_s);
        QVERIFY(!frm.filterBar()->problem()->text().isEmpty());
        QVERIFY(accessibleName(frm.filterSums()).contains(u"1件"_s));
        f.registerEntry(u"00/02/27"_s, u"2000"_s, u"0"_s);
        QVERIFY(frm.budgetPanel()->isVisible() && frm.budgetNotice()->isVisible());
        const QStringList unspoken = unspokenLabels(&frm);
        QVERIFY2(unspoken.isEmpty(), qPrintable(unspoken.join(u", "_s)));
        return;
    }
    TestPrompts prompts;
    ValuesDiary diary;
    std::unique_ptr<QWidget> w;
    if (window == u"FrmBorder"_s)
        w = std::make_unique<FrmBorder>(prompts);
    else if (window == u"FrmKitai"_s)
        w = std::make_unique<FrmKitai>(prompts, u"315.5"_s);
    else if (window == u"FrmSyukei1"_s)
        w = std::make_unique<FrmSyukei1>(diary.ledger.store(), QStringList{u"ABC"_s},
                                         QStringList{u"XYZ"_s});
    else if (window == u"FrmNameTidy"_s)
        w = std::make_unique<FrmNameTidy>(prompts, diary.ledger.store(), QStringList{u"ABC"_s},
                                          QStringList{u"XYZ"_s});
    else if (window == u"FrmHelp"_s)
        w = std::make_unique<FrmHelp>();
    else if (window == u"FrmVer"_s)
        w = std::make_unique<FrmVer>();
    else if (window == u"FrmBudget"_s)
        w = std::make_unique<FrmBudget>(prompts, Budget{50000, 30000});
    else if (window == u"FrmGraph"_s)
        w = std::make_unique<FrmGraph>(diary.ledger, prompts);
    else if (window == u"FrmCalendar"_s)
        w = std::make_unique<FrmCalendar>(
            diary.ledger, [](const QDate&) { return 0; }, nullptr,
            [] {
                return Budget{6000, 1000};
            });
    else if (window == u"FrmStats"_s)
        w = std::make_unique<FrmStats>(diary.ledger);
    else
        w = std::make_unique<FrmYears>(diary.ledger, prompts, [&diary] { return diary.file; });
    if (auto* year = dynamic_cast<AnalysisWindow*>(w.get()))
        year->refresh();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    const auto click = [&](const char* name) {
        auto* button = w->findChild<QPushButton*>(QLatin1StringView(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    if (window == u"FrmBorder"_s) {
        for (auto [name, text] :
             {std::pair{"TxtHit", "315"}, {"TxtRyo", "2400"}, {"TxtMny", "2.5"}})
            QTest::keyClicks(w->findChild<QLineEdit*>(QLatin1StringView(name)),
                             QLatin1StringView(text));
        click("CmdOk");
    } else if (window == u"FrmKitai"_s) {
        click("CmdOk");
    } else if (window == u"FrmSyukei1"_s) {
        click("CmdTenbetu");
        click("CmdKishu");
    } else if (auto* graph = dynamic_cast<FrmGraph*>(w.get())) {
        Q_EMIT graph->runningLine()->hovered(QPointF(57.5, 7000), true); // February 27th
        QVERIFY(!graph->shownPointText().isEmpty());
    }
    QCoreApplication::processEvents();
    const QStringList unspoken = unspokenLabels(w.get());
    QVERIFY2(unspoken.isEmpty(), qPrintable(unspoken.join(u", "_s)));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
