#pragma once

#include "ledger/Budget.h"

#include <QObject>

class QLabel;
class QTimer;
class QDate;

namespace rokutama {

class Ledger;

// The budget in the status bar: this month's investment against the budget (or its loss
// against the loss limit, when only that is set) in a panel of its own, kept up to date after every change of the diary and when the month turns;
// nothing while no budget is set, or while the diary is of another year than today's. A
// registration that leaves its month past the budget or the loss limit says so once in a notice
// over the other panels, which goes at the next change of the diary or after a while;
// nothing stops the entry.
class BudgetStatus : public QObject {
    Q_OBJECT
public:
    // How long the notice stays, in milliseconds, when nothing changes.
    static constexpr int NoticeTime = 30'000;

    BudgetStatus(const Ledger& ledger, QLabel* panel, QLabel* notice, const QString& settingsPath,
                 QObject* parent = nullptr);

    Budget budget() const { return m_budget; }
    // Keeps a new budget in the settings; every month may be told again.
    void setBudget(const Budget& budget);

    // Shows the month as the diary now stands.
    void refresh();
    // The clock moved on: a new month is shown.
    void clockTicked();
    // An entry of `date` was registered (after the totals were worked out again).
    void registered(const QDate& date);

Q_SIGNALS:
    // The panel appeared, went or changed its text: the status bar is laid out again.
    void panelChanged();
    void budgetChanged();

private:
    MonthSpending spendingOf(int year, int month) const;
    void showPanel(const QString& text, bool past);

    const Ledger& m_ledger;
    QLabel* m_panel;
    QLabel* m_notice;
    QTimer* m_noticeTimer;
    QString m_settingsPath;
    Budget m_budget;
    BudgetWatch m_watch;
    int m_shownMonth = 0; // year * 100 + month of today when last shown
};

} // namespace rokutama
