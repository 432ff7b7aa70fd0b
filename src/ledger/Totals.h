#pragma once

#include "DiaryState.h"
#include "Ledger.h"

#include <QDate>

#include <array>
#include <optional>

namespace rokutama {

// What one run of the totals leaves on screen. A run that fails part-way has written only
// what it reached; the rest keeps what the window showed before.
struct TotalsResult {
    // The captions of the month and year frames, e.g. 【2000年月計】 and 【2000年計】.
    std::optional<QString> monthFrameCaption, yearFrameCaption;
    // The twelve month labels, present once the run has emptied them.
    std::optional<std::array<QString, 12>> monthTexts;
    // The year label; absent when the run did not complete (the old text stays).
    std::optional<QString> yearText;
    bool completed = false;
    // A run that stopped because a total left the signed 32-bit range the totals count in:
    // the year label and the labels of the months whose entries could not all be counted are
    // blank (never a figure of another diary or a part of a sum), and the window says why.
    bool outOfRange = false;
    std::array<bool, 12> monthsOutOfRange{};
};

// Recomputes the running total of every entry, ruikeiTotal, the month totals and the year
// total of the diary's year (diaryYear: the earliest entry's, today's year for an empty diary).
TotalsResult computeTotals(Ledger& ledger, DiaryState& state, QDate today);

} // namespace rokutama
