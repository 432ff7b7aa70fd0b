#include "Totals.h"

#include "DateText.h"
#include "Money.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

bool fitsInt32(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

} // namespace

TotalsResult computeTotals(Ledger& ledger, DiaryState& state, QDate today)
{
    TotalsResult result;
    const LedgerStore& entries = ledger.store();
    const qsizetype count = entries.size();

    int year = today.year();
    if (count > 0) {
        const auto first = DateText::readUtf8(entries.utf8Field(0, Ymd));
        if (!first)
            return result; // nothing is written at all
        year = first->year();
    }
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

    const qsizetype lastRewritten = ledger.rewriteRunningTotals(
        [&](std::optional<qint32> balance, quint32 key) -> LedgerStore::TotalsStep {
            const auto stop = [&](std::optional<qint32> ruikei = std::nullopt) {
                failed = true;
                return LedgerStore::TotalsStep{ruikei, false};
            };
            if (!balance)
                return stop();
            const qint64 total = qint64(state.ruikeiTotal) + *balance;
            if (!fitsInt32(total))
                return stop();
            state.ruikeiTotal = qint32(total);
            // The entry's running total is written before its date is looked at.
            if (key == DateText::UnreadableKey)
                return stop(state.ruikeiTotal);
            if (int(key / 10000) != year)
                return {state.ruikeiTotal, true};
            if (!fitsInt32(yearTotal + *balance))
                return stop(state.ruikeiTotal);
            yearTotal += *balance;
            const std::size_t month = (key / 100) % 100 - 1;
            monthSums[month] += *balance;
            monthCounted[month] = true;
            return {state.ruikeiTotal, true};
        });

    // A month's label shows its sum as far as the run got; writing the labels once here
    // gives the same texts as writing them at every entry.
    for (std::size_t m = 0; m < 12; ++m) {
        if (monthCounted[m])
            monthTexts[m] = Money::grouped(monthSums[m]) + u"円"_s;
    }

    if (lastRewritten >= 0)
        ledger.ruikeiRewritten(0, lastRewritten);
    if (failed)
        return result;
    result.yearText = Money::grouped(yearTotal) + u"円"_s;
    result.completed = true;
    return result;
}

} // namespace rokutama
