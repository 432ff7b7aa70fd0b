#pragma once

#include "Figures.h"
#include "LedgerStore.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace rokutama {

// A player's limits for each month: a budget for the investment (投資) and a loss limit
// (負けの上限), in whole yen, each more than 0; none where the player set none.
struct Budget {
    std::optional<qint64> investment;
    std::optional<qint64> lossLimit;
    bool isSet() const { return investment || lossLimit; }
    bool operator==(const Budget&) const = default;
};

// The most a budget or a limit may be: the largest amount an entry holds.
inline constexpr qint64 LargestBudget = 2'147'483'647;

// How a budget typed by the player reads: digits, blanks and the commas of "50,000" around
// them are taken; an empty text sets no budget. Zero is no budget either, but typed it is
// refused, so that the player is told how to set none.
struct BudgetAmount {
    enum Kind { Empty, Amount, NotNumber, NotPositive, TooLarge };
    Kind kind = Empty;
    qint64 yen = 0; // for Amount
};
BudgetAmount readBudgetAmount(const QString& text);

// What one month of the diary came to, as the figures count it (each investment rounded to a
// whole yen, entries whose amounts are not numbers left out).
struct MonthSpending {
    int year = 0;
    int month = 0; // 1 to 12
    qint64 invested = 0;
    qint64 balance = 0;
    qint64 loss() const { return balance < 0 ? -balance : 0; }
    bool operator==(const MonthSpending&) const = default;
};

// A month of the year the figures are about.
MonthSpending monthSpending(const YearFigures& figures, int month);
// A month of any year: the entries dated in it alone count.
MonthSpending monthSpending(const LedgerStore& entries, int year, int month);

// Whether a month is past its budget (more invested than the budget: the budget itself is
// not past it) and past the loss limit (more lost than the limit).
struct BudgetStanding {
    bool pastBudget = false;
    bool pastLimit = false;
    bool any() const { return pastBudget || pastLimit; }
    bool operator==(const BudgetStanding&) const = default;
};
BudgetStanding budgetStanding(const MonthSpending& spent, const Budget& budget);

// A month against the budget in one line, the month named by `monthName` ("今月", "2月"):
// "今月の投資 32,000円／予算 50,000円", then "負け 12,000円／上限 30,000円" when a loss
// limit is set. Empty when no budget is set.
QString budgetText(const QString& monthName, const MonthSpending& spent, const Budget& budget);
// The same in the short form the status bar has room for: the investment against the budget,
// or, with a loss limit alone, the loss against the limit.
QString budgetShortText(const QString& monthName, const MonthSpending& spent, const Budget& budget);
// What the player is told when a registration takes a month past the budget or the limit;
// empty when neither is newly past.
QString budgetNotice(const MonthSpending& spent, const Budget& budget, BudgetStanding newlyPast);

// Which months the player has been told are past the budget or the loss limit, so that each
// is told once: not again for further entries of that month until the budget changes
// (forget) or the month is back within it.
class BudgetWatch {
public:
    // An entry of `spent`'s month was registered: what is past and not told before (and is
    // told now).
    BudgetStanding registered(const MonthSpending& spent, const Budget& budget);
    // After any change of the diary: the months told that are back within the budget are
    // forgotten. `spendingOf` gives a month's sums.
    void recheck(const Budget& budget,
                 const std::function<MonthSpending(int year, int month)>& spendingOf);
    void forget() { m_told.clear(); }

private:
    QHash<int, BudgetStanding> m_told; // by year * 100 + month
};

} // namespace rokutama
