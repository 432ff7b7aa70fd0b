#pragma once

// The figures counted the plain way, entry by entry through the store's own look-ups, on one
// thread: what the figures on several threads must give exactly. Names are in the order of
// their code points.

#include "ledger/DateText.h"
#include "ledger/Figures.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace rokutama::test::reference {

// One entry as the figures count it.
struct Counted {
    quint32 dateKey;
    qint32 invested, exchanged, balance;
};

// A money text as the figures count it: the number it reads as, rounded to whole yen; nothing
// when it is not a number or leaves the signed 32-bit range.
inline std::optional<qint32> wholeYen(QByteArrayView text)
{
    if (const auto number = Money::toNumberUtf8(text))
        return Money::roundToInt32(*number);
    return std::nullopt;
}

// Reads entry `row`: nothing when it does not count, and `count` says why.
inline std::optional<Counted> countEntry(const LedgerStore& entries, qsizetype row, int year,
                                         EntryCount& count)
{
    const quint32 key = entries.dateKey(row);
    if (key == DateText::UnreadableKey) {
        ++count.badDates;
        return std::nullopt;
    }
    const std::optional<qint32> balance = LedgerStoreInternals::of(entries).countedBalance(row);
    std::optional<qint32> invested, exchanged;
    if (balance) {
        invested = wholeYen(entries.utf8Field(row, Toshi));
        exchanged = wholeYen(entries.utf8Field(row, Kokan));
    }
    if (!balance || !invested || !exchanged) {
        ++count.notNumbers;
        return std::nullopt;
    }
    if (static_cast<int>(key / 10000) != year) {
        ++count.otherYears;
        return std::nullopt;
    }
    ++count.counted;
    return Counted{key, *invested, *exchanged, *balance};
}

inline void addTo(QList<DayTotal>& days, const Counted& c)
{
    if (days.isEmpty() || days.constLast().dateKey != c.dateKey)
        days.append(DayTotal{c.dateKey, 0, 0, 0, 0});
    DayTotal& day = days.last();
    ++day.entries;
    day.invested += c.invested;
    day.exchanged += c.exchanged;
    day.balance += c.balance;
}

// Days gathered from entries out of date order: sorted, and the parts of one day joined.
inline void putInDateOrder(QList<DayTotal>& days)
{
    const auto byDate = [](const DayTotal& a, const DayTotal& b) { return a.dateKey < b.dateKey; };
    if (std::adjacent_find(days.cbegin(), days.cend(), [](const DayTotal& a, const DayTotal& b) {
            return a.dateKey >= b.dateKey;
        }) == days.cend())
        return;
    std::stable_sort(days.begin(), days.end(), byDate);
    QList<DayTotal> joined;
    joined.reserve(days.size());
    for (const DayTotal& d : days) {
        if (!joined.isEmpty() && joined.constLast().dateKey == d.dateKey) {
            DayTotal& j = joined.last();
            j.entries += d.entries;
            j.invested += d.invested;
            j.exchanged += d.exchanged;
            j.balance += d.balance;
        } else {
            joined.append(d);
        }
    }
    days = std::move(joined);
}

// The figures of `year`; by default the diary's own (figuresYear).
inline YearFigures yearFigures(const LedgerStore& entries, std::optional<int> year = {})
{
    YearFigures y;
    y.year = year ? *year : figuresYear(entries);
    const qsizetype n = entries.size();
    for (qsizetype row = 0; row < n; ++row)
        if (const std::optional<Counted> c = countEntry(entries, row, y.year, y.count))
            addTo(y.days, *c);
    putInDateOrder(y.days);

    y.total = figuresOf(y.days);
    std::array<std::vector<DayTotal>, 7> byWeekday;
    qsizetype first = 0;
    for (int month = 1; month <= 12; ++month) {
        qsizetype end = first;
        while (end < y.days.size() && static_cast<int>(y.days[end].dateKey / 100 % 100) == month)
            ++end;
        y.months[static_cast<std::size_t>(month - 1)] = figuresOf(std::span<const DayTotal>(
            y.days.constData() + first, static_cast<std::size_t>(end - first)));
        first = end;
    }
    for (const DayTotal& day : std::as_const(y.days))
        byWeekday[static_cast<std::size_t>(DateText::weekday(day.date()) - 1)].push_back(day);
    for (std::size_t w = 0; w < 7; ++w)
        y.weekdays[w] = figuresOf(byWeekday[w]);
    return y;
}

inline QList<NamedFigures> namedFigures(const LedgerStore& entries, int field, int year)
{
    struct Group {
        QByteArrayView name;
        QList<DayTotal> days;
    };
    std::vector<Group> groups;
    QHash<QByteArrayView, std::size_t> index;
    EntryCount count;
    const qsizetype n = entries.size();
    for (qsizetype row = 0; row < n; ++row) {
        const std::optional<Counted> c = countEntry(entries, row, year, count);
        if (!c)
            continue;
        // The views stay valid: nothing changes the store while this runs.
        const QByteArrayView name = entries.utf8Field(row, field);
        auto it = index.constFind(name);
        if (it == index.constEnd()) {
            it = index.insert(name, groups.size());
            groups.push_back(Group{name, {}});
        }
        addTo(groups[*it].days, *c);
    }
    QList<NamedFigures> out;
    out.reserve(static_cast<qsizetype>(groups.size()));
    for (Group& g : groups) {
        putInDateOrder(g.days);
        out.append(NamedFigures{QString::fromUtf8(g.name), figuresOf(g.days)});
    }
    std::sort(out.begin(), out.end(),
              [](const NamedFigures& a, const NamedFigures& b) { return a.name < b.name; });
    return out;
}

} // namespace rokutama::test::reference
