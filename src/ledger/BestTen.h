#pragma once

#include "LedgerStore.h"

#include <QList>
#include <QStringList>

namespace rokutama {

struct RankRow {
    QString name;
    QString balance; // "0" for a zero sum, else the "#,#" form
    bool operator==(const RankRow&) const = default;
};

// Ranks the names of `names` by the summed balance of the entries whose field `field`
// (Tenmei or Kishu) equals them exactly, and returns the rows to show, at most ten.
//
// An entry counts for the first name that equals its field, character by character; its
// balance is its exchange read as a whole number minus its investment read as a real number,
// and the name's sum is rounded to a whole number after each addition. An entry whose
// exchange or investment is not a number, or whose addition would take the sum out of the
// signed 32-bit range, is left out. The names are then ordered by an exchange sort, biggest
// sum first (for i < j, slots i and j swap when sum i < sum j), so that ties come out as that
// sort leaves them. A name is shown when an entry matched it or its sum is not 0.
QList<RankRow> bestTen(const LedgerStore& entries, const QStringList& names, int field);

// The names to rank for field `field` (Tenmei or Kishu): the names of the list `listed`, in
// its order, then every other non-empty name that the entries hold in that field, in the order
// the entries first show each, so that a diary whose names are not in the list is ranked too.
QStringList namesToRank(const LedgerStore& entries, const QStringList& listed, int field);

} // namespace rokutama
