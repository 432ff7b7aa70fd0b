#pragma once

#include "EntryFilter.h"

#include <QSortFilterProxyModel>

namespace rokutama {

class EntryTableModel;

// A list's entries as 絞り込み leaves them: the rows of an EntryTableModel (the diary, the month
// list) that an EntryFilter keeps, in their order. The entries only come and go, apart from
// the running totals, which no filter reads: rows are filtered when they come and when the
// filter changes, never when a running total is rewritten.
class EntryFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit EntryFilterModel(QObject* parent = nullptr);

    void setEntries(EntryTableModel* entries);
    EntryTableModel* entries() const { return m_entries; }

    void setFilter(const EntryFilter& filter);
    const EntryFilter& filter() const { return m_filter; }

    // The row of the entries behind a row shown, and the row shown of an entry (-1: hidden).
    qsizetype entryRow(int shownRow) const;
    int shownRow(qsizetype entryRow) const;

    // The rows shown, counted and added up.
    EntrySums sums() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    EntryTableModel* m_entries = nullptr;
    EntryFilter m_filter;
    // While a new filter goes over every row, the texts it folded (see EntryFilter::Folded).
    mutable std::optional<EntryFilter::Folded> m_folded;
};

} // namespace rokutama
