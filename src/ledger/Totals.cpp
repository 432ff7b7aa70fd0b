#include "Totals.h"

#include "DateText.h"
#include "DiaryYear.h"
#include "LedgerStoreInternals.h"
#include "Money.h"
#include "Parallel.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

bool fitsInt32(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

// What one block of slots adds to the totals, each figure relative to the block's start.
struct BlockSums {
    qint64 sum = 0, lowest = 0, highest = 0;             // the running total's steps
    qint64 yearSum = 0, yearLowest = 0, yearHighest = 0; // the same over the year's entries
    std::array<qint64, 12> months{};
    std::array<bool, 12> counted{};
    bool plain = true; // every entry has a counted balance and a date that reads
};

// The run of the totals over every entry as prefix sums: the sums of each block of slots on
// several threads, the prefix over the blocks in one short pass, then every entry's running
// total written on several threads. Only for a run that would go through every entry without
// stopping: false, with nothing written, when an entry would stop it (no counted balance, a
// date that does not read, a total that leaves 32 bits); the caller then takes the run entry by
// entry, which stops where it must.
bool totalsAsPrefixSums(Ledger& ledger, int year, DiaryState& state,
                        std::array<qint64, 12>& monthSums, std::array<bool, 12>& monthCounted,
                        qint64& yearTotal)
{
    std::vector<LedgerSlots::Span> spans = LedgerStoreInternals::of(ledger).slotSpansForTotals();
    const int threads = std::max(1, std::min(Parallel::threads(), int(spans.size() / 8)));
    std::vector<BlockSums> sums(spans.size());
    Parallel::forEach(spans.size(), threads, [&](std::size_t b) {
        BlockSums& s = sums[b];
        const LedgerSlots::Span& span = spans[b];
        for (qsizetype i = 0; i < span.size; ++i) {
            const LedgerSlot& slot = span.slots[i];
            if (!LedgerStoreInternals::hasCountedBalance(span.flags[i]) ||
                slot.dateKey == DateText::UnreadableKey) {
                s.plain = false;
                return;
            }
            s.sum += slot.balance;
            s.lowest = std::min(s.lowest, s.sum);
            s.highest = std::max(s.highest, s.sum);
            if (int(slot.dateKey / 10000) != year)
                continue;
            s.yearSum += slot.balance;
            s.yearLowest = std::min(s.yearLowest, s.yearSum);
            s.yearHighest = std::max(s.yearHighest, s.yearSum);
            const std::size_t month = (slot.dateKey / 100) % 100 - 1;
            s.months[month] += slot.balance;
            s.counted[month] = true;
        }
    });
    std::vector<qint64> starts(spans.size());
    qint64 total = 0;
    qint64 yearSoFar = 0;
    for (std::size_t b = 0; b < sums.size(); ++b) {
        const BlockSums& s = sums[b];
        if (!s.plain || !fitsInt32(total + s.lowest) || !fitsInt32(total + s.highest) ||
            !fitsInt32(yearSoFar + s.yearLowest) || !fitsInt32(yearSoFar + s.yearHighest))
            return false;
        starts[b] = total;
        total += s.sum;
        yearSoFar += s.yearSum;
    }
    Parallel::forEach(spans.size(), threads, [&](std::size_t b) {
        const LedgerSlots::Span& span = spans[b];
        qint64 running = starts[b];
        for (qsizetype i = 0; i < span.size; ++i) {
            LedgerSlot& slot = span.slots[i];
            running += slot.balance;
            // Mostly the running total is what it was; what is unchanged is not written again.
            if (slot.ruikei != qint32(running))
                slot.ruikei = qint32(running);
            LedgerStoreInternals::markRuikeiRewritten(span.flags[i]);
        }
    });
    for (const BlockSums& s : sums) {
        for (std::size_t m = 0; m < 12; ++m) {
            monthSums[m] += s.months[m];
            monthCounted[m] = monthCounted[m] || s.counted[m];
        }
    }
    state.ruikeiTotal = qint32(total);
    yearTotal = yearSoFar;
    return true;
}

// What a run that stopped at row `from` because a total left 32 bits could not count: the
// months of `year` with an entry from there on are marked, and `total` (the sum of the entries
// before `addFrom`) goes on over the entries from `addFrom`, wider, as far as their balances
// count.
void countBeyondRange(const LedgerStore& entries, qsizetype from, qsizetype addFrom, int year,
                      std::array<bool, 12>& months, qint64& total)
{
    qsizetype row = 0;
    bool adding = true;
    for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(entries).readSpans()) {
        for (qsizetype i = 0; i < span.size; ++i, ++row) {
            const LedgerSlot& slot = span.slots[i];
            if (row >= addFrom && adding) {
                if (LedgerStoreInternals::hasCountedBalance(span.flags[i]))
                    total += slot.balance;
                else
                    adding = false;
            }
            if (row >= from && slot.dateKey != DateText::UnreadableKey &&
                int(slot.dateKey / 10000) == year)
                months[(slot.dateKey / 100) % 100 - 1] = true;
        }
    }
}

} // namespace

TotalsResult computeTotals(Ledger& ledger, DiaryState& state, QDate today)
{
    TotalsResult result;
    const LedgerStore& entries = ledger.store();
    const qsizetype count = entries.size();

    // The first entry's date must read; the year is the diary's, the earliest entry's.
    if (count > 0 && !DateText::readUtf8(entries.utf8Field(0, Ymd)))
        return result; // nothing is written at all
    const int year = diaryYear(entries, today);
    result.monthFrameCaption = u"【"_s + QString::number(year) + u"年月計】"_s;
    result.yearFrameCaption = u"【"_s + QString::number(year) + u"年計】"_s;

    state.ruikeiTotal = 0;
    result.monthTexts.emplace();
    auto& monthTexts = *result.monthTexts;

    // Month sums are kept wider than the year total: the year total is what must fit in
    // 32 bits, and a month may be larger than its year when other months are negative.
    std::array<qint64, 12> monthSums{};
    std::array<bool, 12> monthCounted{}; // its label was written by this run
    qint64 yearTotal = 0;
    bool failed = false;
    qsizetype row = -1;     // the entry at hand
    qsizetype stopRow = -1; // where a total left 32 bits
    qsizetype addedTo = -1; // the last entry counted into ruikeiTotal

    if (count >= ParallelSizes::TotalsFrom &&
        totalsAsPrefixSums(ledger, year, state, monthSums, monthCounted, yearTotal)) {
        for (std::size_t m = 0; m < 12; ++m) {
            if (monthCounted[m])
                monthTexts[m] = Money::grouped(monthSums[m]) + u"円"_s;
        }
        ledger.ruikeiRewritten(0, count - 1);
        result.yearText = Money::grouped(yearTotal) + u"円"_s;
        result.completed = true;
        return result;
    }

    const qsizetype lastRewritten = LedgerStoreInternals::of(ledger).rewriteRunningTotals(
        [&](std::optional<qint32> balance, quint32 key) -> LedgerStoreInternals::TotalsStep {
            const auto stop = [&](std::optional<qint32> ruikei = std::nullopt) {
                failed = true;
                return LedgerStoreInternals::TotalsStep{ruikei, false};
            };
            ++row;
            if (!balance)
                return stop();
            const qint64 total = state.ruikeiTotal + *balance;
            if (!fitsInt32(total)) {
                stopRow = row;
                return stop();
            }
            state.ruikeiTotal = total;
            addedTo = row;
            // The entry's running total is written before its date is looked at.
            if (key == DateText::UnreadableKey)
                return stop(qint32(state.ruikeiTotal));
            if (int(key / 10000) != year)
                return {qint32(state.ruikeiTotal), true};
            if (!fitsInt32(yearTotal + *balance)) {
                stopRow = row;
                return stop(qint32(state.ruikeiTotal));
            }
            yearTotal += *balance;
            const std::size_t month = (key / 100) % 100 - 1;
            monthSums[month] += *balance;
            monthCounted[month] = true;
            return {qint32(state.ruikeiTotal), true};
        });

    if (stopRow >= 0) {
        result.outOfRange = true;
        countBeyondRange(entries, stopRow, addedTo + 1, year, result.monthsOutOfRange,
                         state.ruikeiTotal);
    }
    // A month's label shows its sum as far as the run got; writing the labels once here
    // gives the same texts as writing them at every entry. A month that a total out of range
    // kept from being counted whole shows nothing.
    for (std::size_t m = 0; m < 12; ++m) {
        if (monthCounted[m] && !result.monthsOutOfRange[m])
            monthTexts[m] = Money::grouped(monthSums[m]) + u"円"_s;
    }

    if (lastRewritten >= 0)
        ledger.ruikeiRewritten(0, lastRewritten);
    if (result.outOfRange)
        result.yearText = QString();
    if (failed)
        return result;
    result.yearText = Money::grouped(yearTotal) + u"円"_s;
    result.completed = true;
    return result;
}

} // namespace rokutama
