#pragma once

#include "EntryTableModel.h"

namespace rokutama {

// The list of one month's entries: a copy of them, rebuilt from the diary on request and not
// linked back to it.
class MonthList : public EntryTableModel {
    Q_OBJECT
public:
    explicit MonthList(QObject* parent = nullptr);

    // Copies the entries of `month` in list order, stopping at the first entry of a later
    // month; entries whose date cannot be read are passed over. Returns the entries looked at.
    qsizetype rebuild(const LedgerStore& entries, int month);
    void clear();

    const LedgerStore& store() const { return m_rows; }

protected:
    const LedgerStore& entries() const override { return m_rows; }

private:
    LedgerStore m_rows;
};

} // namespace rokutama
