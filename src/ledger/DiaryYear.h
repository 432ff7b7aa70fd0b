#pragma once

#include "LedgerStore.h"

#include <QDate>

#include <optional>

namespace rokutama {

// The year a diary is about: the year of its earliest dated entry, which is its first entry
// once it is in date order as the list of all entries holds it. The main window's totals, every
// window of the year, 年別集計 (for a file read apart, in the order of the file) and the name
// proposed for saving a new diary all take it from here. None when no entry's date reads.
std::optional<int> diaryYear(const LedgerStore& entries);

// The same, with today's year for a diary without a dated entry.
int diaryYear(const LedgerStore& entries, QDate today);

} // namespace rokutama
