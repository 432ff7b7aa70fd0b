// Every text of the main window and of the tool windows fits its place in the font it is drawn
// with: the labels, the boxes' texts, the buttons and the tabs. The test runs as it is, under
// another Japanese font and under a platform theme (qt6ct) that gives the application another,
// larger font after the windows are made.
#include "MainWindowFixture.h"

#include "ui/TestPrompts.h"
#include "ui/info/FrmHelp.h"
#include "ui/info/FrmVer.h"
#include "ui/main/FilterBar.h"
#include "ui/main/TabStrip.h"
#include "ui/tools/FrmBorder.h"
#include "ui/tools/FrmKitai.h"
#include "ui/tools/FrmSyukei1.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QTabBar>

#include <cmath>
#include <functional>
#include <optional>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QString where(const QWidget* w)
{
    return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

// Each text of `window` that its place cuts, with what it needs and what it has.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    const auto check = [&](const QWidget* w, const QString& text, int needed, int room) {
        if (needed > room)
            cut << u"%1 \"%2\": %3 px in %4 (%5)"_s.arg(where(w), text)
                       .arg(needed)
                       .arg(room)
                       .arg(w->font().toString());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap() ||
            Qt::mightBeRichText(label->text()))
            continue;
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split(u'\n');
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const QRect room = label->contentsRect();
        check(label, label->text(), widest, room.width() - 2 * std::max(0, label->margin()));
        // Upright, the ink counts: a Japanese font's lines are taller than its characters.
        const QFontMetricsF upright(label->font());
        const qsizetype last = lines.size() - 1;
        const qreal height = qreal(last) * upright.lineSpacing() + upright.height();
        const Qt::Alignment v = label->alignment() & Qt::AlignVertical_Mask;
        const qreal top = v & Qt::AlignTop      ? 0
                          : v & Qt::AlignBottom ? room.height() - height
                                                : (room.height() - height) / 2;
        std::optional<qreal> inkTop, inkBottom;
        for (qsizetype i = 0; i <= last; ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const QRectF ink = upright.tightBoundingRect(lines[i]);
            const qreal baseline = top + qreal(i) * upright.lineSpacing() + upright.ascent();
            inkTop = std::min(inkTop.value_or(baseline + ink.top()), baseline + ink.top());
            inkBottom =
                std::max(inkBottom.value_or(baseline + ink.bottom()), baseline + ink.bottom());
        }
        // A row of pixels counts as cut when more than half of it is outside.
        if (inkTop) {
            check(label, label->text(), int(std::round(-*inkTop)), 0);
            check(label, label->text(), int(std::round(*inkBottom)), room.height());
        }
    }
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(window) || box->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth =
            box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box)
                            : 0;
        const QMargins margins = box->textMargins();
        const QRect room = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(margins);
        // QLineEdit keeps two pixels free at each end of its text.
        check(box, box->text(), QFontMetrics(box->font()).horizontalAdvance(box->text()),
              room.width() - 4);
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QString shown = button->text();
        shown.remove(u'&');
        check(button, shown, QFontMetrics(button->font()).horizontalAdvance(shown), room.width());
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(window))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // A tab that the strip does not show whole, or shows behind its scroll arrows.
            check(bar, bar->tabText(i), tab.right(), bar->width() - 1);
            QStyleOptionTab option;
            option.initFrom(bar);
            option.rect = tab;
            option.text = bar->tabText(i);
            option.shape = bar->shape();
            option.documentMode = bar->documentMode();
            const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            check(bar, bar->tabText(i),
                  QFontMetrics(bar->font()).horizontalAdvance(bar->tabText(i).trimmed()),
                  room.width());
        }
    }
    return cut;
}

// Lets a platform theme apply what it applies once the program runs: qt6ct gives the
// application its font from the event loop, after the windows are made.
void runEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestTextsFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindow();
    void toolWindows_data();
    void toolWindows();
};

void TestTextsFit::initTestCase()
{
    // Under the theme the test is to meet the theme's font, not its own.
    if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == u"qt6ct"_s) {
        runEvents();
        QCOMPARE(QApplication::font().pointSize(), 13);
    }
}

void TestTextsFit::mainWindow()
{
    MainWindowFixture f;
    f.start();
    registerExampleEntry(f);
    runEvents();
    QStringList cut = cutTexts(f.frm.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
    // 絞り込み's bar with dates of four-digit years and its longest problem told.
    f.trigger("mfilter");
    MainWindowFixture::typeInto(f.frm->filterBar()->from(), u"2000/02/27"_s);
    MainWindowFixture::typeInto(f.frm->filterBar()->to(), u"2000/02/26"_s);
    QVERIFY(!f.frm->filterBar()->problem()->text().isEmpty());
    runEvents();
    cut = cutTexts(f.frm.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
    // The menus open as windows of their own: they keep the program's font all the same, so
    // that their items are measured and drawn in one font.
    const QList<QAction*> menus = f.frm->menuBar()->actions();
    QVERIFY(!menus.isEmpty());
    for (const QAction* item : menus)
        QVERIFY2(item->menu()->font() == f.frm->font(), qPrintable(item->text()));
    // The checks look at the weekday and the tabs at all.
    QCOMPARE(f.panel().weekdayLabel()->text(), u"日"_s);
    QCOMPARE(f.frm->findChild<TabStrip*>()->bar()->count(), 13);
}

void TestTextsFit::toolWindows_data()
{
    QTest::addColumn<std::function<QWidget*(Prompts&)>>("open");
    QTest::newRow("ﾎﾞｰﾀﾞｰﾗｲﾝ算出")
        << std::function<QWidget*(Prompts&)>([](Prompts& p) { return new FrmBorder(p); });
    QTest::newRow("大当たり期待値の算出") << std::function<QWidget*(Prompts&)>([](Prompts& p) {
        auto* w = new FrmKitai(p, u"315.5"_s);
        w->calculate(); // the chances shown
        return w;
    });
    QTest::newRow("集計") << std::function<QWidget*(Prompts&)>([](Prompts&) {
        static const LedgerStore none;
        return new FrmSyukei1(none, {u"ﾀﾞｲﾅﾑ春日井インター店"_s}, {u"CRうる星やつら２"_s});
    });
    QTest::newRow("使用方法") << std::function<QWidget*(Prompts&)>(
        [](Prompts&) { return new FrmHelp; });
    QTest::newRow("ﾊﾞｰｼﾞｮﾝ情報") << std::function<QWidget*(Prompts&)>(
        [](Prompts&) { return new FrmVer; });
}

void TestTextsFit::toolWindows()
{
    QFETCH(std::function<QWidget*(Prompts&)>, open);
    TestPrompts prompts;
    std::unique_ptr<QWidget> window(open(prompts));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    runEvents();
    const QStringList cut = cutTexts(window.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
