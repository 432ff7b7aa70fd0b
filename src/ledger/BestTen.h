#pragma once

#include "LedgerStore.h"

#include <QStringList>

namespace rokutama {

struct RankRow {
    QString name;
    QString balance; // "0" for a zero sum, else the "#,#" form
};

// Ranks the names of `names` by the summed balance of the entries whose field `field`
// (Tenmei or Kishu) equals them exactly, and returns the rows to show, at most ten.
QList<RankRow> bestTen(const LedgerStore& entries, const QStringList& names, int field);

} // namespace rokutama
