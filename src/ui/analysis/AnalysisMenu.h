#pragma once

#include "AnalysisWindow.h"
#include "ledger/Budget.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace rokutama {

class Ledger;
class Prompts;

// The items of the 表示 menu that open the windows showing the year: 収支グラフ, カレンダー,
// 統計 and 年別集計, after a separator at the end of the menu. Each window is made once and
// brought to the front when chosen again; diaryChanged() makes the open ones show the diary
// as it now stands.
class AnalysisMenu : public QObject {
    Q_OBJECT
public:
    struct Context {
        const Ledger& ledger;
        Prompts& prompts;
        std::function<QString()> dataFile;          // the open data file's path, or empty
        std::function<int(const QDate&)> selectDay; // picks out a day's entries in the list
        std::function<Budget()> budget;             // the monthly budget set, if any
    };

    // The menu's window (the main window) owns the windows: they go when it goes.
    AnalysisMenu(QMenu* menu, QWidget* owner, Context context);

    enum Item { Chart, Calendar, Statistics, Years };
    QAction* action(Item item) const { return m_actions[item]; }
    // The window of an item while it is open.
    AnalysisWindow* window(Item item) const { return m_windows[item]; }
    // Opens the window of an item, or brings it to the front; nothing (after telling the user)
    // when it cannot be made.
    AnalysisWindow* open(Item item);

    // The year's report, for ﾌｧｲﾙ → 印刷 (in a preview) and ﾌｧｲﾙ → PDFに書き出し; after telling
    // the user, nothing when it cannot be made.
    enum Print { Preview, Pdf };
    void print(Print way);

    // Closes every window that is open: the program is ending.
    void closeAll();

public Q_SLOTS:
    void diaryChanged();

private:
    QWidget* m_owner;
    Context m_context;
    QAction* m_actions[4] = {};
    QPointer<AnalysisWindow> m_windows[4];
};

// Makes the window of an item. Two builds of it: the windows linked in (AnalysisWindows.cpp,
// for the tests and the benchmarks), or loaded from the program's analysis module the first
// time one is opened (AnalysisModule.cpp), so that the program starts without Qt Charts and
// what it needs. Nothing when the module cannot be loaded; the reason is then in `why`.
AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString& why);
// Prints the year's report in the same two builds; false when the module cannot be loaded.
bool printAnalysisYear(AnalysisMenu::Print way, QWidget* owner,
                       const AnalysisMenu::Context& context, QString& why);

} // namespace rokutama
