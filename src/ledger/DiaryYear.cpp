#include "DiaryYear.h"

#include "DateText.h"
#include "LedgerStoreInternals.h"

#include <algorithm>

namespace rokutama {

std::optional<int> diaryYear(const LedgerStore& entries)
{
    if (entries.isEmpty())
        return std::nullopt;
    quint32 earliest = DateText::UnreadableKey;
    if (entries.isSortedByDate()) {
        earliest = entries.dateKey(0);
    } else {
        for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(entries).readSpans()) {
            for (qsizetype i = 0; i < span.size; ++i)
                earliest = std::min(earliest, span.slots[i].dateKey);
        }
    }
    if (earliest == DateText::UnreadableKey)
        return std::nullopt;
    return int(earliest / 10000);
}

int diaryYear(const LedgerStore& entries, QDate today)
{
    return diaryYear(entries).value_or(today.year());
}

} // namespace rokutama
