#pragma once

#include "EntryFilter.h"

#include <QItemSelection>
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
    // The rows of the entries behind a selection of rows shown (a view's selection of this
    // model, or of a model over it that shows it row for row), ascending and each once: what a
    // command on the selected rows acts on.
    QList<qsizetype> entryRows(const QItemSelection& shown) const;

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
