#pragma once

#include "LedgerStore.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <span>

namespace rokutama {

// The entries of one day played, summed (all of them, or those of one shop or one model).
struct DayTotal {
    quint32 dateKey = 0; // yyyymmdd
    qint32 entries = 0;
    qint64 invested = 0;  // the investments, each rounded to a whole number
    qint64 exchanged = 0; // the exchanges, each rounded to a whole number
    qint64 balance = 0;   // the balances as the totals count them

    QDate date() const;
    bool operator==(const DayTotal&) const = default;
};

// What the figures windows show of a set of days played. A day is won, lost or drawn by its
// summed balance.
struct Figures {
    qint32 days = 0;
    qint64 entries = 0;
    qint32 wins = 0, losses = 0, draws = 0;
    qint64 invested = 0, exchanged = 0, balance = 0;
    // The day of the biggest win (balance > 0) and of the biggest loss (balance < 0); the
    // earliest of equal days. None when no day was won (lost).
    std::optional<DayTotal> bestDay, worstDay;
    // The longest runs of days played in a row that were all won (lost); a draw ends both.
    qint32 longestWinRun = 0, longestLossRun = 0;

    // 勝率 in percent: wins / days; none without a day.
    std::optional<double> winRate() const;
    // 回収率 in percent: exchanged / invested; none when nothing was invested.
    std::optional<double> recoveryRate() const;
    // 平均収支: the balance per day played; none without a day.
    std::optional<double> averageBalance() const;

    bool operator==(const Figures&) const = default;
};

// The figures of days given in date order.
Figures figuresOf(std::span<const DayTotal> days);

// The year the figures are about: the diary's year (diaryYear), whatever the order of the
// entries; 0 when no entry's date reads.
int figuresYear(const LedgerStore& entries);

// How an entry is counted: its date in the year, and its investment and exchange each read as
// a number and rounded to a whole yen, its balance as the totals count it. Entries that do not
// count are told apart.
struct EntryCount {
    qsizetype counted = 0;
    qsizetype notNumbers = 0; // investment or exchange not a number (or out of range)
    qsizetype badDates = 0;   // the date does not read
    qsizetype otherYears = 0; // dated in another year than the figures' one
    // Entries left out of every figure for their texts.
    qsizetype leftOut() const { return notNumbers + badDates; }
    bool operator==(const EntryCount&) const = default;
};

// The year of a diary: every day played with its sums, and the figures of the year, of each
// month, of each weekday.
struct YearFigures {
    int year = 0;
    QList<DayTotal> days; // in date order
    Figures total;
    std::array<Figures, 12> months;  // index 0 = January
    std::array<Figures, 7> weekdays; // index 0 = Sunday (weekday number 1) ... 6 = Saturday
    EntryCount count;
};
YearFigures yearFigures(const LedgerStore& entries);

// The figures of each name found in field `field` (Tenmei or Kishu) of the entries of the
// year, names in the order a Japanese reader expects (inReadingOrder). Names are the entries' own
// texts, compared exactly; an empty text is a name of its own.
struct NamedFigures {
    QString name;
    Figures figures;
};
QList<NamedFigures> namedFigures(const LedgerStore& entries, int field, int year);

} // namespace rokutama
