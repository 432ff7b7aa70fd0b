#include "Figures.h"

#include "DateText.h"
#include "DiaryFigures.h"
#include "DiaryYear.h"

#include <algorithm>

namespace rokutama {

QDate DayTotal::date() const
{
    return QDate(static_cast<int>(dateKey / 10000), static_cast<int>(dateKey / 100 % 100),
                 static_cast<int>(dateKey % 100));
}

std::optional<double> Figures::winRate() const
{
    if (days == 0)
        return std::nullopt;
    return 100.0 * wins / days;
}

std::optional<double> Figures::recoveryRate() const
{
    if (invested <= 0)
        return std::nullopt;
    return 100.0 * static_cast<double>(exchanged) / static_cast<double>(invested);
}

std::optional<double> Figures::averageBalance() const
{
    if (days == 0)
        return std::nullopt;
    return static_cast<double>(balance) / days;
}

Figures figuresOf(std::span<const DayTotal> days)
{
    Figures f;
    qint32 winRun = 0, lossRun = 0;
    for (const DayTotal& day : days) {
        ++f.days;
        f.entries += day.entries;
        f.invested += day.invested;
        f.exchanged += day.exchanged;
        f.balance += day.balance;
        if (day.balance > 0) {
            ++f.wins;
            ++winRun;
            lossRun = 0;
            if (!f.bestDay || day.balance > f.bestDay->balance)
                f.bestDay = day;
        } else if (day.balance < 0) {
            ++f.losses;
            ++lossRun;
            winRun = 0;
            if (!f.worstDay || day.balance < f.worstDay->balance)
                f.worstDay = day;
        } else {
            ++f.draws;
            winRun = lossRun = 0;
        }
        f.longestWinRun = std::max(f.longestWinRun, winRun);
        f.longestLossRun = std::max(f.longestLossRun, lossRun);
    }
    return f;
}

int figuresYear(const LedgerStore& entries)
{
    return diaryYear(entries).value_or(0);
}

YearFigures yearFigures(const LedgerStore& entries)
{
    FiguresRequest request;
    request.year = figuresYear(entries);
    return diaryFigures(entries, request).year;
}

QList<NamedFigures> namedFigures(const LedgerStore& entries, int field, int year)
{
    FiguresRequest request;
    request.year = year;
    request.shops = true;
    request.shopField = field;
    return diaryFigures(entries, request).shops;
}

} // namespace rokutama
