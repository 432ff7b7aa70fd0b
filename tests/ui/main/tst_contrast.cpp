// Every coloured text of the windows reads against its background, at least 4.5:1, in a light
// palette and in a dark one (Fusion with a dark QPalette): the colours are taken from the real
// widgets and models, as they are painted.
#include "MainWindowFixture.h"

#include "ledger/LedgerFixture.h"
#include "ui/Ink.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/analysis/FrmGraph.h"
#include "ui/analysis/FrmStats.h"
#include "ui/info/FrmVer.h"
#include "ui/main/BudgetSettings.h"
#include "ui/tools/FrmBorder.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QHeaderView>
#include <QLegend>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTableWidget>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

// Fusion's dark look as desktops give it.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    return p;
}

struct Pair {
    QString what;
    QColor text;
    QColor background;
};

// A month with wins and losses small and large, so that the calendar shows light and deep
// tints of both, and shops and models with negative totals.
LedgerStore playedMonth()
{
    return storeOf({
        makeEntry(u"00/03/01"_s, u"10000"_s, u"60000"_s), // +50,000: the deepest blue
        makeEntry(u"00/03/02"_s, u"10000"_s, u"12000"_s), // +2,000: a light blue
        makeEntry(u"00/03/04"_s, u"50000"_s, u"0"_s),     // -50,000: the deepest red
        makeEntry(u"00/03/05"_s, u"3000"_s, u"0"_s),      // -3,000: a light red, a Sunday
        makeEntry(u"00/03/06"_s, u"5000"_s, u"5000"_s),   // a draw: no tint
    });
}

// The coloured texts of the entry panel: the weekday in the date box and beside it.
QList<Pair> entryPanelPairs()
{
    QList<Pair> pairs;
    MainWindowFixture f;
    f.start();
    const struct {
        QString date;
        QString what;
    } days[] = {{u"00/02/27"_s, u"日曜"_s}, {u"00/02/26"_s, u"土曜"_s}, {u"00/02/28"_s, u"月曜"_s}};
    for (const auto& day : days) {
        MainWindowFixture::typeInto(f.panel().dateBox(), day.date);
        const QLineEdit* box = f.panel().dateBox();
        const QLabel* weekday = f.panel().weekdayLabel();
        pairs << Pair{u"年月日の"_s + day.what, box->palette().color(QPalette::Text),
                      box->palette().color(QPalette::Base)};
        // The indicator is transparent: the panel's background is behind it.
        pairs << Pair{u"曜日の"_s + day.what, weekday->palette().color(QPalette::WindowText),
                      f.panel().palette().color(QPalette::Window)};
    }
    return pairs;
}

QList<Pair> calendarPairs()
{
    QList<Pair> pairs;
    Ledger ledger;
    ledger.replace(playedMonth());
    // A budget the month is past, so that its line is in red.
    FrmCalendar w(ledger, {}, nullptr, [] { return Budget{1, std::nullopt}; });
    w.refresh();
    w.showMonth(3);
    pairs << Pair{u"カレンダーの予算"_s, w.budgetLabel()->palette().color(QPalette::WindowText),
                  w.palette().color(QPalette::Window)};
    QTableWidget* grid = w.grid();
    const QColor header = grid->horizontalHeader()->palette().color(QPalette::Button);
    for (int c : {0, 6})
        pairs << Pair{u"カレンダーの見出し "_s + grid->horizontalHeaderItem(c)->text(),
                      grid->horizontalHeaderItem(c)->foreground().color(), header};
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QModelIndex cell = grid->model()->index(row, column);
            if (!w.dateAt(row, column).isValid())
                continue;
            const QVariant ink = cell.data(Qt::ForegroundRole);
            const QVariant behind = cell.data(Qt::BackgroundRole);
            pairs << Pair{u"カレンダー "_s + cell.data().toString().replace(u'\n', u' '),
                          ink.isValid() ? ink.value<QBrush>().color()
                                        : grid->palette().color(QPalette::Text),
                          behind.isValid() ? behind.value<QBrush>().color()
                                           : grid->palette().color(QPalette::Base)};
        }
    }
    return pairs;
}

// The budget's panel and notice in the status bar, past the budget.
QList<Pair> budgetPairs()
{
    QList<Pair> pairs;
    MainWindowFixture f;
    BudgetSettings::write(RecentFiles::defaultSettingsPath(), Budget{1, std::nullopt});
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s, u"0"_s);
    const QColor bar = frm.statusBar()->palette().color(QPalette::Window);
    for (const QLabel* label : {frm.budgetPanel(), frm.budgetNotice()})
        if (label->isVisible())
            pairs << Pair{label->objectName(), label->palette().color(QPalette::WindowText), bar};
    return pairs.size() == 2 ? pairs : QList<Pair>{};
}

// The negative figures of 統計's tables.
QList<Pair> statsPairs()
{
    QList<Pair> pairs;
    Ledger ledger;
    ledger.replace(playedMonth());
    FrmStats w(ledger);
    w.refresh();
    for (FrmStats::Tab tab : {FrmStats::Shops, FrmStats::Months, FrmStats::Weekdays}) {
        const QTableView* view = w.table(tab);
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                const QVariant ink = cell.data(Qt::ForegroundRole);
                if (ink.isValid())
                    pairs << Pair{u"統計 "_s + cell.data().toString(), ink.value<QBrush>().color(),
                                  view->palette().color(QPalette::Base)};
            }
    }
    return pairs;
}

// The labels of 収支グラフ's chart: its axes and its legend on the chart's background.
QList<Pair> chartPairs()
{
    QList<Pair> pairs;
    Ledger ledger;
    ledger.replace(playedMonth());
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    QChart* chart = w.chart();
    const QColor background = chart->backgroundBrush().color();
    for (QAbstractAxis* axis : chart->axes())
        pairs << Pair{u"グラフの目盛り"_s, axis->labelsBrush().color(), background};
    pairs << Pair{u"グラフの凡例"_s, chart->legend()->labelColor(), background};
    return pairs;
}

QList<Pair> toolPairs()
{
    TestPrompts prompts;
    FrmBorder border(prompts);
    const QLabel* result = border.findChild<QLabel*>(u"LblBorder"_s);
    FrmVer version;
    const QLabel* title = version.findChild<QLabel*>(u"LblTitle"_s);
    QList<Pair> pairs{{u"ﾎﾞｰﾀﾞｰﾗｲﾝの回転数"_s, result->palette().color(QPalette::WindowText),
                       border.palette().color(QPalette::Window)}};
    // The title blinks from yellow to red on its black band.
    for (const QColor& colour : {version.titleColour(), QColor(255, 0, 0)})
        pairs << Pair{u"ﾊﾞｰｼﾞｮﾝ情報の題"_s, colour, title->palette().color(QPalette::Window)};
    return pairs;
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void contrastOfTwoColours_data();
    void contrastOfTwoColours();
    void readableShade_data();
    void readableShade();
    void everyColouredTextReads_data();
    void everyColouredTextReads();
    void cleanup();

private:
    QPalette m_light;
};

void TestContrast::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    m_light = QApplication::style()->standardPalette();
}

void TestContrast::cleanup()
{
    QApplication::setPalette(m_light);
}

void TestContrast::contrastOfTwoColours_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    // Figures as WCAG's own examples and the usual checkers give them.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same colour") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("pure red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 3.998;
    QTest::newRow("pure blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.592;
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.542;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.478;
}

void TestContrast::contrastOfTwoColours()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY2(std::abs(Ink::contrast(a, b) - expected) < 0.005,
             qPrintable(QString::number(Ink::contrast(a, b), 'f', 3)));
}

void TestContrast::readableShade_data()
{
    QTest::addColumn<QColor>("wanted");
    QTest::addColumn<QColor>("background");
    QTest::newRow("blue on white, kept") << QColor(0, 0, 255) << QColor(Qt::white);
    QTest::newRow("red on black, kept") << QColor(255, 0, 0) << QColor(Qt::black);
    QTest::newRow("red on white, darker") << QColor(255, 0, 0) << QColor(Qt::white);
    QTest::newRow("red on a dark grey, lighter") << QColor(255, 0, 0) << QColor(0x2a, 0x2a, 0x2a);
    QTest::newRow("blue on a dark grey, lighter") << QColor(0, 0, 255) << QColor(0x35, 0x35, 0x35);
    QTest::newRow("dark red on a red tint, darker")
        << QColor(0xb0, 0, 0) << QColor(0xe7, 0x8d, 0x8d);
    QTest::newRow("white on a light blue, darker") << QColor(Qt::white) << QColor(0x9c, 0xb6, 0xef);
    QTest::newRow("grey on a mid grey, the nearer end")
        << QColor(0x80, 0x80, 0x80) << QColor(0x77, 0x77, 0x77);
}

// The shade read is the wanted colour where that reads; else it reads, and the step before it
// on the way to black or white does not: the nearest that reads.
void TestContrast::readableShade()
{
    QFETCH(QColor, wanted);
    QFETCH(QColor, background);
    const QColor shade = Ink::readableOn(wanted, background);
    QVERIFY(Ink::contrast(shade, background) >= Ink::MinimumContrast);
    if (Ink::contrast(wanted, background) >= Ink::MinimumContrast) {
        QCOMPARE(shade, wanted);
        return;
    }
    QVERIFY(shade != wanted);
    // The same hue: the channels that were 0 stay 0 towards black, those that were 255 stay
    // 255 towards white.
    const bool darker = shade.lightness() < wanted.lightness();
    for (auto [from, to] : {std::pair{wanted.red(), shade.red()},
                            {wanted.green(), shade.green()},
                            {wanted.blue(), shade.blue()}}) {
        QVERIFY(darker ? to <= from : to >= from);
        if (from == (darker ? 0 : 255))
            QCOMPARE(to, from);
    }
    // One step back towards the wanted colour no longer reads.
    const int back = darker ? 1 : -1;
    const auto stepBack = [&](int channel, int wantedChannel) {
        return channel == wantedChannel ? channel : std::clamp(channel + back, 0, 255);
    };
    const QColor nearer(stepBack(shade.red(), wanted.red()),
                        stepBack(shade.green(), wanted.green()),
                        stepBack(shade.blue(), wanted.blue()));
    QVERIFY(Ink::contrast(nearer, background) < Ink::MinimumContrast);
}

void TestContrast::everyColouredTextReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<std::function<QList<Pair>()>>("pairs");
    const std::pair<const char*, std::function<QList<Pair>()>> windows[] = {
        {"entry panel", entryPanelPairs},
        {"calendar", calendarPairs},
        {"budget", budgetPairs},
        {"statistics", statsPairs},
        {"chart", chartPairs},
        {"tools", toolPairs}};
    for (bool dark : {false, true})
        for (const auto& [name, pairs] : windows)
            QTest::addRow("%s, %s palette", name, dark ? "dark" : "light") << dark << pairs;
}

void TestContrast::everyColouredTextReads()
{
    QFETCH(bool, dark);
    QFETCH(std::function<QList<Pair>()>, pairs);
    QApplication::setPalette(dark ? darkPalette() : m_light);
    const QList<Pair> found = pairs();
    QVERIFY(!found.isEmpty());
    QStringList unreadable;
    for (const Pair& pair : found) {
        const double ratio = Ink::contrast(pair.text, pair.background);
        if (ratio < Ink::MinimumContrast)
            unreadable << u"%1: %2 on %3, %4:1"_s.arg(pair.what, pair.text.name(),
                                                      pair.background.name(),
                                                      QString::number(ratio, 'f', 2));
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u"\n"_s)));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
