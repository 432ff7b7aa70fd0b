// The frame of the main window: its layout at the start size and after resizing, menus,
// toolbar, tabs, lists, totals frames, status bar and pictures.
#include "MainWindowFixture.h"
#include "ledger/Totals.h"
#include "ui/main/Pictures.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TotalsFrame.h"
#include "ui/main/TotalsPanel.h"
#include <QWindow>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void cannotBecomeSmallerThanStartSize();
    void entryPanelPlaces_data();
    void entryPanelPlaces();
    void menus();
    void toolbarButtons();
    void tabsAndLists();
    void listColumnsShowTheirTextsWhole();
    void totalsFrames();
    void totalsGrowToTheirTexts_data();
    void totalsGrowToTheirTexts();
    void statusBar();
    void centredByOuterFrame();
    void helpWindowIsIndependent();
    void pictures();
};

namespace {

// Whether `text` shows whole in `width` pixels of `metrics`'s font, as Qt's views decide it.
bool fits(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(text, Qt::ElideRight, width) == text;
}

// The pixels in which a header section of `width` draws its caption.
int headerTextWidth(QHeaderView* header, int section, int width)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.rect = QRect(0, 0, width, header->height());
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
}

// The widest values a column usually shows: a date, an amount of five digits with its comma, a
// day's loss as it is written, a running total below zero, a machine number of four digits;
// none for the names and the memo.
QStringList usualValues(int column)
{
    switch (column) {
    case Ymd:
        return {u"00/02/27"_s};
    case Toshi:
    case Kokan:
        return {u"88,888"_s};
    case Syusi:
        return {u"88,888"_s, u"-35500"_s};
    case Ruikei:
        return {u"-35,500"_s};
    case Daiban:
    case Yuryo1:
    case Yuryo2:
    case Yuryo3:
    case Yuryo4:
    case Yuryo5:
        return {u"8888"_s};
    default:
        return {};
    }
}

} // namespace

void TestFrame::layout_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("start size") << 0 << 0;
    QTest::newRow("about 1000 twips wider") << 67 << 0;
    QTest::newRow("about 1000 twips taller") << 0 << 67;
    QTest::newRow("1500 twips both ways") << 100 << 100;
}

void TestFrame::layout()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QCOMPARE(frm.windowTitle(), u"ロクタマ"_s);
    // Client area 10815 x 7050 twips at start.
    QCOMPARE(frm.width(), 721);
    QCOMPARE(frm.height() - frm.menuBar()->height(), 470);
    frm.resize(frm.width() + dx, frm.height() + dy);
    QTRY_COMPARE(frm.width(), 721 + dx);

    // Tab strip 8515 x 4850 at 0, 1815; frames at left 8715, tops 1035 and 5900; lists at 50,
    // 2145, 8415 x 4450 (all in twips, 15 to a pixel), growing and moving with the window.
    QCOMPARE(f.clientGeometry(frm.tabStrip()), QRect(0, 121, 567 + dx, 323 + dy));
    QCOMPARE(f.clientGeometry(frm.totals().monthFrame()), QRect(581 + dx, 69 + dy, 137, 313));
    QCOMPARE(f.clientGeometry(frm.totals().yearFrame()), QRect(581 + dx, 393 + dy, 137, 49));
    QCOMPARE(f.clientGeometry(frm.allEntriesPage()), QRect(3, 143, 561 + dx, 296 + dy));
    QCOMPARE(f.clientGeometry(frm.monthPage()), QRect(3, 143, 561 + dx, 296 + dy));
    QCOMPARE(frm.allEntriesList()->geometry(), QRect(0, 0, 561 + dx, 296 + dy));
    QCOMPARE(frm.monthEntriesList()->geometry(), QRect(0, 0, 561 + dx, 296 + dy));
    // The toolbar and the status bar follow the width; the panel never moves.
    QCOMPARE(f.clientGeometry(frm.mainToolBar()), QRect(0, 0, 721 + dx, 28));
    QCOMPARE(f.clientGeometry(frm.statusBar()), QRect(0, 445 + dy, 721 + dx, 25));
    QCOMPARE(f.clientGeometry(f.panel().registerButton()), QRect(504, 57, 62, 25));
}

void TestFrame::cannotBecomeSmallerThanStartSize()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QSize start = frm.size();
    QCOMPARE(frm.minimumSize(), start);
    frm.resize(500, 300);
    QCOMPARE(frm.size(), start);
    frm.resize(500, start.height() + 50);
    QCOMPARE(frm.size(), QSize(start.width(), start.height() + 50));
    QCOMPARE(f.clientGeometry(frm.totals().yearFrame()).top(), 393 + 50);
}

void TestFrame::entryPanelPlaces_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("twipsPlace"); // left, top, width, height in client twips
    QTest::newRow("txtymd") << u"txtymd"_s << QRect(15, 840, 855, 300);
    QTest::newRow("txtgk") << u"txtgk"_s << QRect(1200, 840, 975, 300);
    QTest::newRow("TxtKokan") << u"TxtKokan"_s << QRect(2280, 840, 975, 300);
    QTest::newRow("CmbTenmei") << u"CmbTenmei"_s << QRect(3360, 840, 1815, 300);
    QTest::newRow("CmbKishu") << u"CmbKishu"_s << QRect(5280, 840, 2175, 300);
    QTest::newRow("TxtNo") << u"TxtNo"_s << QRect(15, 1440, 700, 270);
    QTest::newRow("TxtNo5") << u"TxtNo5"_s << QRect(3240, 1440, 495, 270);
    QTest::newRow("TxtMemo") << u"TxtMemo"_s << QRect(3840, 1440, 3615, 270);
    QTest::newRow("CmdCancel") << u"CmdCancel"_s << QRect(7560, 1320, 930, 375);
}

void TestFrame::entryPanelPlaces()
{
    QFETCH(QString, control);
    QFETCH(QRect, twipsPlace);
    MainWindowFixture f;
    f.start();
    EntryPanel& p = f.panel();
    const QHash<QString, QWidget*> controls = {
        {u"txtymd"_s, p.dateBox()},         {u"txtgk"_s, p.investmentBox()},
        {u"TxtKokan"_s, p.exchangeBox()},   {u"CmbTenmei"_s, p.shopBox()},
        {u"CmbKishu"_s, p.modelBox()},      {u"TxtNo"_s, p.machineBox()},
        {u"TxtNo5"_s, p.goodMachineBox(4)}, {u"TxtMemo"_s, p.memoBox()},
        {u"CmdCancel"_s, p.cancelButton()}};
    const QRect expected(twipsPlace.x() / 15, twipsPlace.y() / 15, twipsPlace.width() / 15,
                         twipsPlace.height() / 15);
    const QRect place = f.clientGeometry(controls.value(control));
    if (control != u"txtymd"_s) {
        QCOMPARE(place, expected);
        return;
    }
    // The date box grows to the right where the font's dates need it, and the weekday with it,
    // short of the investment box.
    QCOMPARE(place.topLeft(), expected.topLeft());
    QCOMPARE(place.height(), expected.height());
    QVERIFY(place.width() >= expected.width());
    f.panel().showWeekday(u"日"_s, Qt::red);
    const QRect weekday = f.clientGeometry(p.weekdayLabel());
    QVERIFY(weekday.left() > place.right());
    QVERIFY(weekday.right() < f.clientGeometry(p.investmentBox()).left());
}

void TestFrame::menus()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QList<QPair<QString, QStringList>> expected = {
        // Beside the program's own items, the kept versions, the spreadsheet's files and the
        // year's report.
        {u"ﾌｧｲﾙ(&F)"_s,
         {u"新規(&N)"_s, u"読込(&O)..."_s, u"保存(&S)"_s, u"名前を付けて保存(&A)..."_s, QString(),
          u"バックアップから復元(&B)..."_s, u"エクスポート(CSV)(&E)..."_s,
          u"インポート(CSV)(&I)..."_s, QString(), u"印刷(&P)..."_s, u"PDFに書き出し(&D)..."_s,
          QString(), u"終了(&X)"_s}},
        {u"編集(&E)"_s,
         {u"削除(&D)"_s, u"絞り込み(&F)"_s, QString(), u"元に戻す(&U)"_s, u"やり直し(&R)"_s,
          QString(), u"店名・機種名の整理(&T)..."_s}},
        // The windows that show the year come after the calculators, behind a separator.
        {u"表示(&V)"_s,
         {u"ﾎﾞｰﾀﾞｰﾗｲﾝ算出(&B)"_s, u"大当たり期待値の算出(&K)"_s, u"集計(&S)"_s,
          u"予算の設定(&L)..."_s, QString(),
          u"収支グラフ(&G)"_s, u"カレンダー(&C)"_s, u"統計(&T)"_s, u"年別集計(&Y)"_s}},
        // Beside the usage help, the manual of everything beyond it.
        {u"ﾍﾙﾌﾟ(&H)"_s, {u"使用方法(&M)"_s, u"詳しい使い方(&G)"_s, u"ﾊﾞｰｼﾞｮﾝ情報(&A)"_s}},
    };
    // Beside the access keys, the shortcuts every Linux program has.
    const QHash<QString, QKeySequence> shortcuts = {
        {u"新規(&N)"_s, QKeySequence(u"Ctrl+N"_s)},
        {u"読込(&O)..."_s, QKeySequence(u"Ctrl+O"_s)},
        {u"保存(&S)"_s, QKeySequence(u"Ctrl+S"_s)},
        {u"名前を付けて保存(&A)..."_s, QKeySequence(u"Ctrl+Shift+S"_s)},
        {u"終了(&X)"_s, QKeySequence(u"Ctrl+Q"_s)},
        {u"削除(&D)"_s, QKeySequence(u"Delete"_s)},
        {u"絞り込み(&F)"_s, QKeySequence(u"Ctrl+F"_s)},
        {u"使用方法(&M)"_s, QKeySequence(u"F1"_s)},
        {u"元に戻す(&U)"_s, QKeySequence(u"Ctrl+Z"_s)},
        {u"やり直し(&R)"_s, QKeySequence(u"Ctrl+Y"_s)}};
    const QList<QAction*> menus = frm.menuBar()->actions();
    QCOMPARE(menus.size(), expected.size());
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QCOMPARE(menus[i]->text(), expected[i].first);
        QStringList items;
        for (QAction* item : menus[i]->menu()->actions()) {
            items.append(item->isSeparator() ? QString() : item->text());
            QCOMPARE(item->shortcut(), shortcuts.value(item->text()));
        }
        QCOMPARE(items, expected[i].second);
    }
}

void TestFrame::toolbarButtons()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QStringList tooltips = {u"新規ﾃﾞｰﾀ作成 "_s, u"既存ﾌｧｲﾙを開く"_s, u"ﾃﾞｰﾀの保存"_s,
                                  QString(),          u"指定行の削除"_s,   QString(),
                                  u"終了"_s};
    QCOMPARE(frm.mainToolBar()->actions().size(), 7);
    for (int index = 1; index <= 7; ++index) {
        QAction* button = frm.toolbarButton(index);
        QCOMPARE(frm.mainToolBar()->actions()[index - 1], button);
        QCOMPARE(button->isSeparator(), tooltips[index - 1].isEmpty());
        if (button->isSeparator())
            continue;
        QCOMPARE(button->toolTip(), tooltips[index - 1]);
        QCOMPARE(button->icon().pixmap(16, 16).size(), QSize(16, 16));
        auto* tool = qobject_cast<QToolButton*>(frm.mainToolBar()->widgetForAction(button));
        QVERIFY(tool);
        QCOMPARE(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(tool->size(), QSize(24, 22)); // 360 x 330 twips
    }
    // A click on a gap between the buttons beeps and does nothing else.
    for (int index : {4, 6}) {
        f.prompts.reset();
        QWidget* gap = frm.mainToolBar()->widgetForAction(frm.toolbarButton(index));
        QVERIFY(gap && gap->isVisible());
        QTest::mouseClick(gap, Qt::LeftButton);
        QCOMPARE(f.prompts.beeps, 1);
        QVERIFY(f.prompts.messages.isEmpty());
    }
    // An index without an action only beeps.
    for (int index : {4, 6, 0, 8}) {
        f.prompts.reset();
        frm.toolbarButtonClicked(index);
        QCOMPARE(f.prompts.beeps, 1);
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(f.prompts.fileDialogs.isEmpty());
    }
}

void TestFrame::tabsAndLists()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QTabBar* bar = frm.tabStrip()->bar();
    QCOMPARE(bar->count(), 13);
    QCOMPARE(bar->currentIndex(), 0);
    QCOMPARE(bar->tabText(0), u"ALL"_s);
    QCOMPARE(frm.tabStrip()->key(0), u"tabALL"_s);
    QCOMPARE(bar->tabText(1), u"1月 "_s);
    QCOMPARE(bar->tabText(12), u"12月 "_s);
    QCOMPARE(frm.tabStrip()->key(12), u"Tab12"_s);
    // Every tab is in sight at the start size.
    QVERIFY(bar->tabRect(12).right() < frm.tabStrip()->width());
    QVERIFY(frm.allEntriesPage()->isVisible());
    QVERIFY(!frm.monthPage()->isVisible());

    for (EntryListView* list : {frm.allEntriesList(), frm.monthEntriesList()}) {
        QVERIFY(list->verticalHeader()->isHidden());
        QVERIFY(!list->horizontalHeader()->isHidden());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->font().families().constFirst(), u"ＭＳ Ｐゴシック"_s);
        QCOMPARE(list->font().pointSizeF(), 9.75);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), u"年月日 "_s);
    }
}

void TestFrame::listColumnsShowTheirTextsWhole()
{
    // Measured in the font the lists actually get, which is rarely ＭＳ Ｐゴシック.
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const int specPx[FieldCount] = {44, 66, 40, 40, 40, 53, 33, 96, 26, 26, 26, 26, 26, 96};
    for (EntryListView* list : {frm.allEntriesList(), frm.monthEntriesList()}) {
        QHeaderView* header = list->horizontalHeader();
        const QFontMetrics cells(list->font());
        const QFontMetrics captions(header->font());
        for (int column = 0; column < FieldCount; ++column) {
            const int width = list->columnWidth(column);
            const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
            const QStringList values = usualValues(column);
            const auto fitsIn = [&](int w) {
                return fits(captions, caption, headerTextWidth(header, column, w)) &&
                       std::all_of(values.begin(), values.end(), [&](const QString& value) {
                           return fits(cells, value, w - 2 * EntryListView::CellMargin);
                       });
            };
            QVERIFY2(fitsIn(width), qPrintable(caption));
            // The width in twips where the texts fit it; else just wide enough.
            QVERIFY2(width >= specPx[column], qPrintable(caption));
            if (width > specPx[column])
                QVERIFY2(!fitsIn(width - 1), qPrintable(caption));
        }
    }
}

void TestFrame::totalsFrames()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    TotalsPanel& totals = frm.totals();
    for (int n = 1; n <= 12; ++n) {
        QLabel* label = totals.monthTotalLabel(std::size_t(n - 1));
        QCOMPARE(label->y(), 24 * n);
        QCOMPARE(label->x() + label->width(), 121); // right edge at 1815 twips
        QVERIFY(label->alignment() & Qt::AlignRight);
        QCOMPARE(label->font().pointSizeF(), 9.75);
        QCOMPARE(label->parentWidget(), totals.monthFrame());
    }
    QStringList captions;
    for (QLabel* label : totals.monthFrame()->findChildren<QLabel*>()) {
        if (!std::count(totals.monthTotalLabels().begin(), totals.monthTotalLabels().end(), label))
            captions.append(label->text());
    }
    QCOMPARE(captions.size(), 12);
    QVERIFY(captions.contains(u"1月"_s) && captions.contains(u"12月"_s));
    QCOMPARE(totals.yearTotalLabel()->geometry(), QRect(16, 24, 105, 17));
    QCOMPARE(totals.monthFrame()->caption(), u"【2000年月計】"_s);
    QCOMPARE(totals.yearFrame()->caption(), u"【2000年計】"_s);
}

void TestFrame::totalsGrowToTheirTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("the widest amount") << u"-2,147,483,648円"_s;
    QTest::newRow("an ordinary amount") << u"12,000円"_s;
    QTest::newRow("zero") << u"円"_s;
}

void TestFrame::totalsGrowToTheirTexts()
{
    QFETCH(QString, text);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    TotalsPanel& totals = frm.totals();
    TotalsResult result;
    result.monthTexts.emplace();
    result.monthTexts->fill(text);
    result.yearText = text;
    totals.apply(result);
    QList<QLabel*> labels(totals.monthTotalLabels().begin(), totals.monthTotalLabels().end());
    labels.append(totals.yearTotalLabel());
    for (QLabel* label : labels) {
        // Exactly as wide as its place or its text, whichever is wider.
        const int place = label == totals.yearTotalLabel() ? 105 : 73;
        QCOMPARE(label->width(), std::max(place, label->sizeHint().width()));
        QCOMPARE(label->x() + label->width(), 121); // the right edge stays at 1815 twips
    }
    // A narrower text puts a grown label back at its place.
    result.monthTexts->fill(u"800円"_s);
    result.yearText = u"800円"_s;
    totals.apply(result);
    QCOMPARE(totals.monthTotalLabel(11)->geometry(), QRect(48, 288, 73, 17));
    QCOMPARE(totals.yearTotalLabel()->geometry(), QRect(16, 24, 105, 17));
}

void TestFrame::statusBar()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // 1440, 1000 and 400 twips from the left edge without gaps, then the rest for panel 4.
    QCOMPARE(frm.statusPanel(1)->x(), 0);
    QCOMPARE(frm.statusPanel(1)->width(), 96);
    QCOMPARE(frm.statusPanel(2)->x(), 96);
    QCOMPARE(frm.statusPanel(2)->width(), 66);
    QCOMPARE(frm.statusPanel(3)->x(), 162);
    QCOMPARE(frm.statusPanel(3)->width(), 26);
    QCOMPARE(frm.statusPanel(4)->x(), 188);
    QCOMPARE(frm.statusPanel(4)->width(), frm.statusBar()->width() - 188);
    frm.resize(frm.width() + 100, frm.height());
    QTRY_COMPARE(frm.statusPanel(4)->width(), frm.statusBar()->width() - 188);
    QCOMPARE(frm.statusPanel(3)->x(), 162);
    // The tests run in the C locale, which shows the date in the Japanese form.
    QCOMPARE(frm.statusPanel(1)->text(), u"2000/02/27"_s);
    QCOMPARE(frm.statusPanel(2)->text(), u"9:30"_s);
    QCOMPARE(frm.statusPanel(3)->text(), u"日"_s);
}

void TestFrame::centredByOuterFrame()
{
    // The main window is placed before it is shown, when its title bar and borders are not yet
    // known; once shown it stands centred by its outer frame.
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QRect screen = frm.screen()->geometry();
    QTRY_COMPARE(frm.frameGeometry().topLeft(),
                 QPoint(screen.width() / 2 - frm.frameGeometry().width() / 2,
                        screen.height() / 2 - frm.frameGeometry().height() / 2));
}

void TestFrame::helpWindowIsIndependent()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.trigger("help");
    QWidget* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"FrmHelp"_s && w->isVisible())
            help = w;
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    // Not kept in front of the main window: the main window can come in front of it.
    QVERIFY(!help->parentWidget());
    QVERIFY(!help->windowHandle()->transientParent());
    frm.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &frm);
    // 使用方法 brings the one help window back to the front.
    f.trigger("help");
    QTRY_COMPARE(QApplication::activeWindow(), help);
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += w->objectName() == u"FrmHelp"_s;
    QCOMPARE(helpWindows, 1);
    // It goes with the main window.
    QPointer<QWidget> watched(help);
    f.frm.reset();
    QVERIFY(watched.isNull());
}

void TestFrame::pictures()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QList<QSize> sizes = frm.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
    // A silver ball with a red sign on it, on a transparent ground.
    const QImage ball = Pictures::programPicture(32).toImage();
    QCOMPARE(ball.pixelColor(0, 0).alpha(), 0);
    int red = 0, silver = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor c = ball.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            silver += c.alpha() == 255 && qAbs(c.red() - c.blue()) < 16 && c.red() > 120;
        }
    }
    QVERIFY2(red > 20, qPrintable(QString::number(red)));
    QVERIFY2(silver > 200, qPrintable(QString::number(silver)));
    for (const QPixmap& picture :
         {Pictures::newSheet(), Pictures::openFolder(), Pictures::floppyDisk(),
          Pictures::deleteCross(), Pictures::exitDoor()}) {
        const QImage image = picture.toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.pixelColor(0, 15).alpha(), 0);
        QVERIFY(image.pixelColor(8, 8).alpha() > 0 || image.pixelColor(7, 7).alpha() > 0);
    }
}

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
