#pragma once

#include "ledger/DiaryState.h"
#include "ledger/Registration.h"
#include "storage/FileStamp.h"
#include "storage/Journal.h"
#include "storage/NameListFile.h"
#include "ui/Prompts.h"

#include <QMainWindow>
#include <QPointer>
#include <QHash>
#include <QStringList>

#include <array>
#include <optional>

class QAction;
class QDialog;
class QLabel;
class QTimer;
class QToolBar;

namespace rokutama {

class AnalysisMenu;
class EntryFilterModel;
class BudgetStatus;
class EntryListView;
class EntryPanel;
class FileOps;
class FilterBar;
class Ledger;
class MonthList;
class Prompts;
class RecentFiles;
class DiaryHistory;
struct DiaryChange;
class RecentFiles;
class TabStrip;
class TotalsPanel;
struct WriteResult;

// The main window: the entry panel, the tabs with the list of all entries and the month list,
// the month and year totals, the menus, the toolbar and the status bar. Each of its procedures
// calls the diary or the files and shows the result.
class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The client area at start, in twips; it is also the smallest the window may become.
    static constexpr int StartWidth = 10815;
    static constexpr int StartHeight = 7050;
    static constexpr int ToolbarHeight = 420;
    static constexpr int StatusBarHeight = 375;
    static constexpr int ButtonWidth = 360; // a toolbar button, for 16 x 16 pictures
    static constexpr int ButtonHeight = 330;
    static constexpr int PanelMinimumWidth = 3000; // status-bar panel 4
    static constexpr int PanelTop = 2;             // pixels above the status-bar panels

    explicit FrmMain(Prompts& prompts, QWidget* parent = nullptr);
    ~FrmMain() override;

    // Start-up: the name lists, the last data file (or `startFile`, given on the command line,
    // in its place), the totals, today's date, centring.
    void startUp(const QString& startFile = {});

    // Shows the list of all entries with the entries of `date` selected and the first of them
    // in view; the number of entries selected.
    int selectEntriesOn(const QDate& date);
    // The diary's rows of the entries selected in the list of all entries, ascending.
    QList<qsizetype> selectedEntryRows() const;

    // Opens a data file chosen outside the open dialog (handed over by a second start of the
    // program, dropped on the window, a recent file): the save question first, then as 読込.
    void openFile(const QString& path);

    // Files.
    // Where readDiary takes its path from: the file named in parafile at start-up or the one
    // just chosen.
    enum class ReadFrom { LastFile = 1, ChosenFile = 2 };
    void readDiary(ReadFrom mode, const QString& chosenPath = {});
    // 保存's diary part: asks for a path when the diary has none yet; true when the data file
    // was written.
    bool saveDiary();
    // The name lists and the path of the data file, into parafile.
    void saveNameLists();
    void readNameLists();
    // 読込: the save question, the open dialog, then the file chosen read.
    void openDiary();
    // 終了: the exit prompts, then the end of the program.
    void askToEnd();

    // The diary.
    void recomputeTotals(); // the totals panel, then diaryChanged
    void removeSelectedEntries();
    void rebuildMonthList(); // of the month of the tab chosen
    // The panel emptied for a new entry, today's date proposed in it.
    void clearEntryPanel();
    void showEnteredWeekday(); // the weekday of the date typed, beside it
    void showTodaysWeekday();  // in the status bar

    // The toolbar's dispatch by the 1-based index of the button clicked; an index without an
    // action only beeps.
    void toolbarButtonClicked(int index);

    // What the window shows and keeps, for its tests.
    const DiaryState& state() const { return m_state; }
    Ledger& ledger() const { return *m_ledger; }
    MonthList& monthList() const { return *m_monthList; }
    const QStringList& shops() const { return m_shops; }
    const QStringList& models() const { return m_models; }
    EntryPanel* panel() const { return m_panel; }
    TotalsPanel& totals() const { return *m_totals; }
    TabStrip* tabStrip() const { return m_tabStrip; }
    QWidget* allEntriesPage() const { return m_picture1; }
    QWidget* monthPage() const { return m_picture2; }
    EntryListView* allEntriesList() const { return m_lvData; }
    // The month list is made when a month is first chosen (or first asked for).
    EntryListView* monthEntriesList();
    QToolBar* mainToolBar() const { return m_toolbar; }
    QLabel* statusPanel(int n) const { return m_statusPanels[static_cast<std::size_t>(n - 1)]; }
    // The budget's panel and notice in the status bar.
    BudgetStatus& budget() const { return *m_budget; }
    QLabel* budgetPanel() const { return m_budgetPanel; }
    QLabel* budgetNotice() const { return m_budgetNotice; }
    QAction* toolbarButton(int index) const;
    QString borderHitText() const { return m_lastProbability; }
    // 絞り込み: its bar, the line under the lists, and the rows each list shows.
    FilterBar* filterBar() const { return m_filterBar; }
    QLabel* filterSums() const { return m_filterSums; }
    EntryFilterModel& shownEntries() const { return *m_shown1; }
    EntryFilterModel& shownMonth() const { return *m_shown2; }

    // Tests only: the steps of the atomic writes, so that a test can fail them.
    void setFileOps(FileOps* ops) { m_fileOps = ops; }

Q_SIGNALS:
    // The diary was replaced or changed (after the totals were computed again), for the
    // windows that show figures of it.
    void diaryChanged();

private Q_SLOTS:
    // The commands, reached through the menus, the toolbar, the buttons and the lists (the
    // window tests trigger the actions by their object names).
    void registerPanelEntry();
    void cancelEntry();
    void deleteEntries();
    void editEntry(int row);
    void showTab(int index);
    void dateTextChanged();
    void newDiary();
    void save();
    void saveAs();
    void showBorderLine();
    void showJackpotChance();
    void showSummaries();
    void showHelp();
    void showAbout();
    void restoreBackup();
    void exportCsv();
    void importCsv();
    void tidyNames();
    void showFilterBar();
    void editBudget();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void placeStatusPanels(int barWidth, int barHeight);
    void place(QWidget* w, int left, int top, int width, int height);
    void placeWidgets();
    void restoreWindowPlace();
    void keepWindowPlace();
    void shareColumnWidths(EntryListView* list);
    void showDataFile();
    Prompts::FileRequest dataFileRequest(bool save) const;
    int diaryYear() const;
    void reportNameListProblem(const NameListFile::Contents& contents, const QString& path);
    void readChosen(const QString& path);
    void openRecent(const QString& path);
    void readNamed(const QString& path);
    void offerRecovery();
    static QString backupFallbackFolder();
    void keepGeneration(const QString& path);
    void restoreJournal(const Journal::Loaded& found, const QString& path);
    void afterHistoryStep();
    // Puts `entries` in the place of the diary shown, as every way of replacing it does.
    void replaceDiary(LedgerStore&& entries);
    // The removal of the entries at `rows` (ascending), with their entries.
    DiaryChange removalOf(const QList<qsizetype>& rows) const;
    void updateClock();
    // 店名・機種名の整理: the entries renamed and the name lists replaced, as one change.
    void applyNameTidy(const QHash<QString, QString>& shopRenames,
                       const QHash<QString, QString>& modelRenames, const QStringList& shops,
                       const QStringList& models);
    void setNameLists(const QStringList& shops, const QStringList& models);
    // 絞り込み: the bar's filter to both lists (the hidden rows leave the selection), the
    // line under them; closing empties the bar and shows every entry again.
    void applyFilter();
    void closeFilter();
    void showFilterSums();

    // What the save question offers: Yes/No where No discards the diary on purpose (exit),
    // Yes/No/Cancel where the command can still be called off (new, open).
    enum class SaveOffer { YesNo, YesNoCancel };
    bool maybeSave(SaveOffer offer);
    bool confirmEnd();
    void endProgram();
    // While the window asks (the save question, the open dialog) or reads or saves a file, a
    // file handed over waits; it is opened once the last of them is done.
    struct Asking {
        explicit Asking(FrmMain& window) : w(window) { ++w.m_asking; }
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;
        FrmMain& w;
    };
    void openWaitingFile();
    bool reportWriteFailure(const WriteResult& result, const QString& path); // true: Retry
    enum class OverChanges { Replace, SaveElsewhere, DoNotSave };
    OverChanges confirmSavingOverChanges();
    bool writeDiaryTo(const QString& path); // true when the file was written
    // 名前を付けて保存: the file the user names (empty: the dialog was cancelled), then the
    // diary written there and belonging to it from then on.
    QString askSaveAsPath();
    bool saveDiaryAs(const QString& path);
    // The panel's texts with the look-alikes that the files hold, or nothing when a text
    // cannot be held (the user has been told and the box has the focus).
    std::optional<PanelTexts> storableTexts(const PanelTexts& typed);

    Prompts& m_prompts;
    DiaryState m_state;
    Ledger* m_ledger;
    MonthList* m_monthList;
    QStringList m_shops;
    QStringList m_models;

    EntryPanel* m_panel = nullptr;
    TotalsPanel* m_totals = nullptr;
    TabStrip* m_tabStrip = nullptr;
    QWidget* m_picture1 = nullptr;
    QWidget* m_picture2 = nullptr;
    EntryListView* m_lvData = nullptr;
    EntryListView* m_lvData2 = nullptr;
    EntryFilterModel* m_shown1 = nullptr; // what the list of all entries shows
    EntryFilterModel* m_shown2 = nullptr; // what the month's list shows of it
    FilterBar* m_filterBar = nullptr;
    QLabel* m_filterSums = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QAction*> m_toolbarButtons;
    std::array<QLabel*, 4> m_statusPanels{};
    QTimer* m_clockTimer = nullptr;
    QLabel* m_budgetPanel = nullptr;
    QLabel* m_budgetNotice = nullptr;
    BudgetStatus* m_budget = nullptr;

    QString m_lastProbability;          // the probability last entered in the border line window
    QPointer<QDialog> m_help;           // the one usage help window
    AnalysisMenu* m_analysis = nullptr; // the windows that show the year
    FileOps* m_fileOps = nullptr;
    QString m_lastFolder; // where the last data file was read or saved
    RecentFiles* m_recentFiles = nullptr;
    DiaryHistory* m_history = nullptr;        // undo, redo and the recovery journal
    std::optional<PlayRecord> m_loadedRecord; // the entry last taken from the list
    bool m_painted = false;      // the window has been painted once: start-up's later work is due
    bool m_ending = false;       // the program is ending: no more closing prompts
    int m_asking = 0;            // Asking under way
    QString m_waitingFile;       // handed over while the window was asking
    bool m_paraWarned = false;   // the user was told that parafile could not be written
    bool m_pathWarned = false;   // the user was told that parafile cannot name the data file
    bool m_backupWarned = false; // the user was told that a generation could not be kept
    FileStamp m_fileStamp;       // the data file as it was read or last written
};

} // namespace rokutama
