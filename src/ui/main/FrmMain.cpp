#include "FrmMain.h"

#include "BudgetStatus.h"
#include "DiaryHistory.h"
#include "EntryListView.h"
#include "EntryPanel.h"
#include "FileDrop.h"
#include "FileProgress.h"
#include "FilterBar.h"
#include "Pictures.h"
#include "RecentFiles.h"
#include "TabStrip.h"
#include "TotalsFrame.h"
#include "TotalsPanel.h"
#include "ledger/Clock.h"
#include "ledger/EntryFilterModel.h"
#include "ledger/Ledger.h"
#include "ledger/MonthList.h"
#include "ui/Fonts.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"
#include "ui/analysis/AnalysisMenu.h"
#include "ui/info/FrmManual.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

// Runs a function on the events of one widget; true from it swallows the event.
class EventHook : public QObject {
public:
    EventHook(QWidget* watched, std::function<bool(QEvent*)> onEvent)
        : QObject(watched), m_onEvent(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_onEvent(event); }

private:
    std::function<bool(QEvent*)> m_onEvent;
};

// A status-bar panel is named for assistive technology by what it is and what it shows
// ("時刻 9:30"), whoever writes its text.
const char* const PanelCaption = "rokutamaPanelCaption";

class StatusPanelAccessible : public QAccessibleWidget {
public:
    explicit StatusPanelAccessible(QLabel* panel)
        : QAccessibleWidget(panel, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* panel = static_cast<const QLabel*>(widget());
        const QString caption = panel->property(PanelCaption).toString();
        if (t == QAccessible::Name)
            return panel->text().isEmpty() ? caption : caption + u' ' + panel->text();
        if (t == QAccessible::Description)
            return caption;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* statusPanelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object->property(PanelCaption).isValid())
        return new StatusPanelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

FrmMain::FrmMain(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), m_prompts(prompts), m_ledger(new Ledger(this)),
      m_monthList(new MonthList(this))
{
    setWindowTitle(u"ロクタマ"_s);
    setWindowIcon(Pictures::programIcon());
    setFont(Fonts::windowFont()); // the layout's font, whatever the desktop's is

    auto* client = new QWidget(this);
    setCentralWidget(client);
    m_panel = new EntryPanel(m_prompts, client);
    m_panel->move(0, 0);
    m_tabStrip = new TabStrip(client);
    m_picture1 = new QWidget(client);
    m_picture2 = new QWidget(client);
    m_lvData = new EntryListView(m_picture1);
    m_lvData->setAccessibleName(u"データ一覧"_s);
    // Both lists show their entries through 絞り込み, which keeps all of them while it is closed.
    m_shown1 = new EntryFilterModel(this);
    m_shown1->setEntries(m_ledger);
    m_shown2 = new EntryFilterModel(this);
    m_shown2->setEntries(m_monthList);
    m_lvData->setModel(m_shown1);
    shareColumnWidths(m_lvData);
    m_filterBar = new FilterBar(m_prompts, client);
    m_filterBar->hide();
    m_filterSums = new QLabel(client);
    m_filterSums->setObjectName(u"LblFilterSums"_s);
    m_filterSums->hide();
    m_picture2->hide(); // the month's list is made in it when a month is first chosen
    m_totals = new TotalsPanel(client);
    setTabOrder(m_panel->lastInTabOrder(), m_tabStrip->bar());
    setTabOrder(m_tabStrip->bar(), m_lvData);

    buildMenus();
    // A menu opens as a window of its own, which takes the desktop's font, not this window's.
    for (const QAction* item : menuBar()->actions())
        if (QMenu* menu = item->menu())
            menu->setFont(Fonts::windowFont());
    buildToolbar();
    buildStatusBar();
    // A data file dropped from a file manager opens as 読込 would open it.
    new FileDrop(this, [this](const QString& path) { openFile(path); });

    connect(m_panel, &EntryPanel::registerRequested, this, &FrmMain::registerPanelEntry);
    connect(m_panel, &EntryPanel::cancelRequested, this, &FrmMain::cancelEntry);
    connect(m_panel, &EntryPanel::dateChanged, this, &FrmMain::dateTextChanged);
    connect(m_tabStrip, &TabStrip::tabSelected, this, &FrmMain::showTab);
    connect(m_lvData, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { editEntry(int(m_shown1->entryRow(index.row()))); });
    connect(m_filterBar, &FilterBar::changed, this, &FrmMain::applyFilter);
    connect(m_filterBar, &FilterBar::closeRequested, this, &FrmMain::closeFilter);
    // The line under the lists follows the rows shown.
    for (EntryFilterModel* shown : {m_shown1, m_shown2}) {
        connect(shown, &QAbstractItemModel::rowsInserted, this, &FrmMain::showFilterSums);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, &FrmMain::showFilterSums);
        connect(shown, &QAbstractItemModel::modelReset, this, &FrmMain::showFilterSums);
    }

    // The client area at start is also the smallest the window may become.
    const QSize start(twips(StartWidth), twips(StartHeight) + menuBar()->sizeHint().height());
    setMinimumSize(start);
    resize(start);
}

FrmMain::~FrmMain()
{
    delete m_totals;
}

void FrmMain::buildMenus()
{
    // Each item is named as the program's notes name it, so that tests and scripts find it.
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       void (FrmMain::*handler)(), const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* menu1 = menuBar()->addMenu(u"ﾌｧｲﾙ(&F)"_s);
    menu1->setObjectName(u"menu1"_s);
    // The keys are spelt out: the desktop's own bindings may leave some of them out.
    item(menu1, "new", u"新規(&N)"_s, &FrmMain::newDiary, QKeySequence(Qt::CTRL | Qt::Key_N));
    item(menu1, "mread", u"読込(&O)..."_s, &FrmMain::openDiary, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(menu1, "mwrite", u"保存(&S)"_s, &FrmMain::save, QKeySequence(Qt::CTRL | Qt::Key_S));
    item(menu1, "msaveas", u"名前を付けて保存(&A)..."_s, &FrmMain::saveAs,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Beside the file itself: its kept versions, and the diary for spreadsheets.
    menu1->addSeparator();
    item(menu1, "mrestore", u"バックアップから復元(&B)..."_s, &FrmMain::restoreBackup);
    item(menu1, "mexport", u"エクスポート(CSV)(&E)..."_s, &FrmMain::exportCsv);
    item(menu1, "mimport", u"インポート(CSV)(&I)..."_s, &FrmMain::importCsv);
    // The year's report, printed or as a PDF file, made where the windows that show the year are.
    menu1->addSeparator();
    const auto print = [this, menu1](const QString& name, const QString& caption,
                                     AnalysisMenu::Print way) {
        QAction* action = menu1->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, way] {
            if (!FileProgress::active())
                m_analysis->print(way);
        });
    };
    print(u"mnuPrint"_s, u"印刷(&P)..."_s, AnalysisMenu::Preview);
    print(u"mnuPdf"_s, u"PDFに書き出し(&D)..."_s, AnalysisMenu::Pdf);
    QAction* sepa2 = menu1->addSeparator();
    sepa2->setObjectName(u"sepa2"_s);
    item(menu1, "syuryo", u"終了(&X)"_s, &FrmMain::askToEnd, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The files opened or saved last come between 保存 and 終了.
    m_recentFiles = new RecentFiles(RecentFiles::defaultSettingsPath(), this);
    m_recentFiles->attach(menu1, sepa2);
    connect(m_recentFiles, &RecentFiles::chosen, this, &FrmMain::openRecent);

    m_history = new DiaryHistory(*m_ledger, this);
    connect(m_history, &DiaryHistory::stepped, this, &FrmMain::afterHistoryStep);
    connect(m_history, &DiaryHistory::journalFailed, this, [this](const QString& why) {
        m_prompts.ok(this,
                     u"変更を記録しておくファイルに書き込めなくなりました。"
                     u"次に保存するまで、異常終了したときの復元はできません。\n\n"_s +
                         why,
                     MessageTitles::error(), Prompts::Icon::Exclamation);
    });
    QMenu* mhensyu = menuBar()->addMenu(u"編集(&E)"_s);
    mhensyu->setObjectName(u"mhensyu"_s);
    // Delete deletes only while the list of all entries has the focus: in a box it deletes
    // a character.
    QAction* wdel =
        item(mhensyu, "wdel", u"削除(&D)"_s, &FrmMain::deleteEntries, QKeySequence(Qt::Key_Delete));
    wdel->setShortcutContext(Qt::WidgetShortcut);
    m_lvData->addAction(wdel);
    item(mhensyu, "mfilter", u"絞り込み(&F)"_s, &FrmMain::showFilterBar,
         QKeySequence(Qt::CTRL | Qt::Key_F));
    // In a box, Ctrl+Z undoes typing, and once there is none the last change of the diary;
    // elsewhere it undoes the last change of the diary.
    mhensyu->addSeparator();
    QAction* undo = mhensyu->addAction(u"元に戻す(&U)"_s);
    undo->setObjectName(u"mundo"_s);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, this, [this] {
        if (!FileProgress::active())
            m_history->stack()->undo();
    });
    connect(m_history->stack(), &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QAction* redo = mhensyu->addAction(u"やり直し(&R)"_s);
    redo->setObjectName(u"mredo"_s);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, this, [this] {
        if (!FileProgress::active())
            m_history->stack()->redo();
    });
    connect(m_history->stack(), &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    mhensyu->addSeparator();
    item(mhensyu, "mnuNameTidy", u"店名・機種名の整理(&T)..."_s, &FrmMain::tidyNames);
    // A box of the panel with no typing of its own to undo hands the keys on.
    connect(m_panel, &EntryPanel::undoRequested, undo, &QAction::trigger);
    connect(m_panel, &EntryPanel::redoRequested, redo, &QAction::trigger);
    QMenu* mnu3 = menuBar()->addMenu(u"表示(&V)"_s);
    mnu3->setObjectName(u"mnu3"_s);
    item(mnu3, "mnuborder", u"ﾎﾞｰﾀﾞｰﾗｲﾝ算出(&B)"_s, &FrmMain::showBorderLine);
    item(mnu3, "mnuKitai", u"大当たり期待値の算出(&K)"_s, &FrmMain::showJackpotChance);
    item(mnu3, "mnuSyukei", u"集計(&S)"_s, &FrmMain::showSummaries);
    item(mnu3, "mbudget", u"予算の設定(&L)..."_s, &FrmMain::editBudget);
    // The windows that show the year, after a separator; they follow every change of the diary.
    m_analysis = new AnalysisMenu(mnu3, this,
                                  {*m_ledger, m_prompts, [this] { return m_state.dataFile; },
                                   [this](const QDate& date) { return selectEntriesOn(date); },
                                   [this] { return m_budget->budget(); }});
    connect(this, &FrmMain::diaryChanged, m_analysis, &AnalysisMenu::diaryChanged);
    QMenu* mnu4 = menuBar()->addMenu(u"ﾍﾙﾌﾟ(&H)"_s);
    mnu4->setObjectName(u"mnu4"_s);
    item(mnu4, "help", u"使用方法(&M)"_s, &FrmMain::showHelp, QKeySequence(Qt::Key_F1));
    // The manual of everything beyond the usage help, in a window of its own.
    QAction* manual = mnu4->addAction(u"詳しい使い方(&G)"_s);
    manual->setObjectName(u"mmanual"_s);
    connect(manual, &QAction::triggered, this, [this] { FrmManual::showFor(this); });
    item(mnu4, "verinf", u"ﾊﾞｰｼﾞｮﾝ情報(&A)"_s, &FrmMain::showAbout);
}

void FrmMain::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setFixedHeight(twips(ToolbarHeight));
    m_toolbar->setAccessibleName(u"ツールバー"_s);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    struct Button {
        QPixmap picture;
        QString tooltip;
    };
    const Button buttons[7] = {
        {Pictures::newSheet(), u"新規ﾃﾞｰﾀ作成 "_s},
        {Pictures::openFolder(), u"既存ﾌｧｲﾙを開く"_s},
        {Pictures::floppyDisk(), u"ﾃﾞｰﾀの保存"_s},
        {{}, {}},
        {Pictures::deleteCross(), u"指定行の削除"_s},
        {{}, {}},
        {Pictures::exitDoor(), u"終了"_s},
    };
    for (int index = 1; index <= 7; ++index) {
        const Button& b = buttons[index - 1];
        QAction* action = nullptr;
        if (b.picture.isNull()) {
            action = m_toolbar->addSeparator();
            // A click on a gap between the buttons beeps.
            new EventHook(m_toolbar->widgetForAction(action), [this, index](QEvent* event) {
                if (event->type() != QEvent::MouseButtonPress)
                    return false;
                toolbarButtonClicked(index);
                return true;
            });
        } else {
            action = m_toolbar->addAction(QIcon(b.picture), b.tooltip);
            action->setObjectName(u"Toolbar1_%1"_s.arg(index));
            action->setToolTip(b.tooltip);
            QWidget* button = m_toolbar->widgetForAction(action);
            button->setFixedSize(twips(ButtonWidth), twips(ButtonHeight));
            button->setAccessibleName(b.tooltip.trimmed());
            connect(action, &QAction::triggered, this,
                    [this, index] { toolbarButtonClicked(index); });
        }
        m_toolbarButtons.append(action);
    }
}

EntryListView* FrmMain::monthEntriesList()
{
    if (!m_lvData2) {
        m_lvData2 = new EntryListView(m_picture2);
        m_lvData2->setAccessibleName(u"月別データ一覧"_s);
        m_lvData2->setModel(m_shown2);
        shareColumnWidths(m_lvData2);
        m_lvData2->setGeometry(0, 0, m_picture2->width(), m_picture2->height());
        setTabOrder(m_lvData, m_lvData2);
        m_lvData2->show();
    }
    return m_lvData2;
}

QAction* FrmMain::toolbarButton(int index) const
{
    return index >= 1 && index <= m_toolbarButtons.size() ? m_toolbarButtons[index - 1] : nullptr;
}

void FrmMain::buildStatusBar()
{
    static const bool accessible = [] {
        QAccessible::installFactory(statusPanelAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    QStatusBar* bar = statusBar();
    bar->setFixedHeight(twips(StatusBarHeight));
    bar->setSizeGripEnabled(true);
    bar->setAccessibleName(u"ステータスバー"_s);
    const QString captions[4] = {u"日付"_s, u"時刻"_s, u"曜日"_s, u"データファイル"_s};
    const auto makePanel = [bar](const QString& name, const QString& caption) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(name);
        panel->setProperty(PanelCaption, caption);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        return panel;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        QLabel* panel = makePanel(u"StatusPanel"_s + QString::number(i + 1), captions[i]);
        panel->setAlignment(i == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        m_statusPanels[i] = panel;
    }
    // The budget at the right end, while one is set; its notice over the other panels.
    m_budgetPanel = makePanel(u"StatusBudget"_s, u"予算"_s);
    m_budgetPanel->setAlignment(Qt::AlignCenter);
    m_budgetNotice = new QLabel(bar);
    m_budgetNotice->setObjectName(u"LblBudgetNotice"_s);
    m_budgetNotice->setFrameShape(QFrame::Panel);
    m_budgetNotice->setFrameShadow(QFrame::Sunken);
    m_budgetNotice->setAutoFillBackground(true);
    m_budget = new BudgetStatus(*m_ledger, m_budgetPanel, m_budgetNotice,
                                RecentFiles::defaultSettingsPath(), this);
    connect(this, &FrmMain::diaryChanged, m_budget, &BudgetStatus::refresh);
    connect(m_budget, &BudgetStatus::budgetChanged, m_analysis, &AnalysisMenu::diaryChanged);
    connect(m_budget, &BudgetStatus::panelChanged, this,
            [this, bar] { placeStatusPanels(bar->width(), bar->height()); });
    // The panels stand side by side from the bar's left edge, panel 4 taking what is left;
    // the size grip lies over its right end.
    new EventHook(bar, [this, bar](QEvent* event) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            placeStatusPanels(bar->width(), bar->height());
        return false;
    });
    placeStatusPanels(bar->width(), bar->height());
    if (QWidget* grip = bar->findChild<QSizeGrip*>())
        grip->raise();
    // Panels 1 and 2 follow the clock.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &FrmMain::updateClock);
    m_clockTimer->start();
    updateClock();
}

void FrmMain::placeStatusPanels(int barWidth, int barHeight)
{
    const int widths[3] = {1440, 1000, 400};
    // The budget's panel, when it shows, ends where the size grip begins, and leaves panel 4
    // its least width.
    int budgetWidth = 0;
    if (!m_budgetPanel->isHidden()) {
        const QWidget* grip = statusBar()->findChild<QSizeGrip*>();
        const int gripWidth = grip ? grip->sizeHint().width() : 0;
        int left = 0;
        for (const int w : widths)
            left += twips(w);
        const int room = barWidth - left - twips(PanelMinimumWidth) - gripWidth;
        const int width = std::max(0, std::min(m_budgetPanel->sizeHint().width() + 8, room));
        m_budgetPanel->setGeometry(barWidth - width - gripWidth, PanelTop, width,
                                   barHeight - PanelTop);
        budgetWidth = width + gripWidth;
    }
    int left = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int width = i < 3 ? twips(widths[i])
                                : std::max(twips(PanelMinimumWidth), barWidth - left - budgetWidth);
        m_statusPanels[i]->setGeometry(left, PanelTop, width, barHeight - PanelTop);
        left += width;
    }
    // The notice stands over the panels before the budget's, for as long as it shows.
    const int noticeRight = m_budgetPanel->isHidden() ? barWidth - budgetWidth
                                                      : m_budgetPanel->geometry().left();
    m_budgetNotice->setGeometry(0, PanelTop, std::max(0, noticeRight), barHeight - PanelTop);
}

void FrmMain::updateClock()
{
    const QDateTime now = Clock::now();
    // The system's short date format; a system that is not set up for Japanese gets the
    // Japanese one, like every other text of the program.
    QLocale locale = QLocale::system();
    if (locale.language() != QLocale::Japanese)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    statusPanel(1)->setText(locale.toString(now.date(), QLocale::ShortFormat));
    statusPanel(2)->setText(now.time().toString(u"H:mm"_s));
    m_budget->clockTicked();
}

void FrmMain::showDataFile()
{
    statusPanel(4)->setText(m_state.dataFile);
}

// Places a control by the client area's twips, in which the toolbar's strip is included.
void FrmMain::place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsRect(left, top - ToolbarHeight, width, height));
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeWidgets();
}

void FrmMain::placeWidgets()
{
    // The smallest size is kept by the window's minimum size; here only the layout.
    const int W = width() * 15;
    const int H = (height() - menuBar()->height()) * 15;
    const int tabLeft = 0;
    const int tabTop = 1815;
    const int tabWidth = W - 2300;
    const int tabHeight = H - 2200;
    place(m_tabStrip, tabLeft, tabTop, tabWidth, tabHeight);
    place(m_totals->monthFrame(), W - 2100, H - 6015, 2055, 4695);
    place(m_totals->yearFrame(), W - 2100, H - 1150, 2055, 735);
    for (QWidget* picture : {m_picture1, m_picture2}) {
        place(picture, tabLeft + 50, tabTop + TabStrip::TabRowHeight, tabWidth - 100,
              tabHeight - 400);
        picture->raise();
    }
    // 絞り込み's bar takes the top of the lists' place, the line of its sums the bottom.
    if (m_filterBar->isVisible()) {
        QRect lists = m_picture1->geometry();
        const int barHeight = m_filterBar->sizeHint().height();
        const int lineHeight = m_filterSums->sizeHint().height() + 2;
        m_filterBar->setGeometry(lists.left(), lists.top(), lists.width(), barHeight);
        m_filterSums->setGeometry(lists.left(), lists.bottom() + 1 - lineHeight, lists.width(),
                                  lineHeight);
        lists.adjust(0, barHeight + 2, 0, -lineHeight - 2);
        for (QWidget* picture : {m_picture1, m_picture2})
            picture->setGeometry(lists);
        m_filterBar->raise();
        m_filterSums->raise();
    }
    m_lvData->setGeometry(0, 0, m_picture1->width(), m_picture1->height());
    if (m_lvData2)
        m_lvData2->setGeometry(0, 0, m_picture2->width(), m_picture2->height());
}

void FrmMain::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (m_painted)
        return;
    m_painted = true;
    // The work that the window's first look does not wait for.
    QTimer::singleShot(0, this, [this] { m_history->startPendingJournal(); });
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (m_ending || confirmEnd()) {
        m_ending = true;
        keepWindowPlace();
        // A clean end: saved, or discarded on purpose. Nothing is left to recover.
        m_history->discardJournal();
        // Every window of the program goes with the main window, and the program ends.
        if (m_help)
            m_help->close();
        m_analysis->closeAll();
        event->accept();
        return;
    }
    event->ignore();
}

void FrmMain::endProgram()
{
    m_ending = true;
    close();
}

} // namespace rokutama
