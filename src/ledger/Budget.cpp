#include "Budget.h"

#include "DiaryFigures.h"
#include "FigureTexts.h"

namespace rokutama {

using namespace Qt::StringLiterals;

BudgetAmount readBudgetAmount(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(u',');
    if (digits.isEmpty())
        return {};
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    if (digits.isEmpty())
        return {BudgetAmount::NotNumber};
    for (const QChar c : std::as_const(digits))
        if (c < u'0' || c > u'9')
            return {BudgetAmount::NotNumber};
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (negative || digits == u"0"_s)
        return {BudgetAmount::NotPositive};
    // More digits than the largest amount has is too large, however many.
    if (digits.size() > 10)
        return {BudgetAmount::TooLarge};
    const qint64 yen = digits.toLongLong();
    if (yen > LargestBudget)
        return {BudgetAmount::TooLarge};
    return {BudgetAmount::Amount, yen};
}

MonthSpending monthSpending(const YearFigures& figures, int month)
{
    const Figures& f = figures.months.at(static_cast<std::size_t>(month - 1));
    return {figures.year, month, f.invested, f.balance};
}

MonthSpending monthSpending(const LedgerStore& entries, int year, int month)
{
    FiguresRequest request;
    request.year = year;
    YearFigures figures = diaryFigures(entries, request).year;
    figures.year = year;
    return monthSpending(figures, month);
}

BudgetStanding budgetStanding(const MonthSpending& spent, const Budget& budget)
{
    return {budget.investment && spent.invested > *budget.investment,
            budget.lossLimit && spent.loss() > *budget.lossLimit};
}

QString budgetText(const QString& monthName, const MonthSpending& spent, const Budget& budget)
{
    QStringList parts;
    if (budget.investment)
        parts.append(u"投資 %1円／予算 %2円"_s.arg(FigureTexts::money(spent.invested),
                                                   FigureTexts::money(*budget.investment)));
    if (budget.lossLimit)
        parts.append(u"負け %1円／上限 %2円"_s.arg(FigureTexts::money(spent.loss()),
                                                   FigureTexts::money(*budget.lossLimit)));
    if (parts.isEmpty())
        return {};
    return monthName + u'の' + parts.join(u"　"_s);
}

QString budgetShortText(const QString& monthName, const MonthSpending& spent, const Budget& budget)
{
    Budget shown = budget;
    if (shown.investment)
        shown.lossLimit.reset();
    return budgetText(monthName, spent, shown);
}

QString budgetNotice(const MonthSpending& spent, const Budget& budget, BudgetStanding newlyPast)
{
    const QString month = u"%1年%2月"_s.arg(spent.year).arg(spent.month);
    QStringList said;
    if (newlyPast.pastBudget && budget.investment)
        said.append(u"%1の投資が予算 %2円を超えました（%3円）。"_s.arg(
            month, FigureTexts::money(*budget.investment), FigureTexts::money(spent.invested)));
    if (newlyPast.pastLimit && budget.lossLimit)
        said.append(u"%1の負けが上限 %2円を超えました（%3円）。"_s.arg(
            month, FigureTexts::money(*budget.lossLimit), FigureTexts::money(spent.loss())));
    return said.join(u' ');
}

BudgetStanding BudgetWatch::registered(const MonthSpending& spent, const Budget& budget)
{
    const BudgetStanding now = budgetStanding(spent, budget);
    BudgetStanding& told = m_told[spent.year * 100 + spent.month];
    const BudgetStanding newly{now.pastBudget && !told.pastBudget,
                               now.pastLimit && !told.pastLimit};
    told = now;
    if (!told.any())
        m_told.remove(spent.year * 100 + spent.month);
    return newly;
}

void BudgetWatch::recheck(const Budget& budget,
                          const std::function<MonthSpending(int year, int month)>& spendingOf)
{
    for (auto it = m_told.begin(); it != m_told.end();) {
        const BudgetStanding now =
            budgetStanding(spendingOf(it.key() / 100, it.key() % 100), budget);
        it->pastBudget = it->pastBudget && now.pastBudget;
        it->pastLimit = it->pastLimit && now.pastLimit;
        if (it->any())
            ++it;
        else
            it = m_told.erase(it);
    }
}

} // namespace rokutama
