#pragma once

#include "EntryFilter.h"

#include <QAbstractProxyModel>
#include <QItemSelection>

#include <optional>
#include <vector>

namespace rokutama {

class EntryTableModel;

// A list's entries as 絞り込み leaves them: the rows of an EntryTableModel (the diary, the month
// list) that an EntryFilter keeps, in their order. While no filter is set it passes every row
// through and holds nothing per row: a list is shown through it at all times, and a million
// entries would otherwise cost two numbers each in a mapping nobody asked for. Once a filter is
// set it holds the rows it keeps, one number each.
//
// The entries only come and go, apart from texts rewritten in place (the running totals, a name
// renamed), which are not filtered again: rows are filtered when they come and when the filter
// changes. A new filter is a change of layout, so that what a view keeps (its selection, its
// current row) stays on the rows still shown.
class EntryFilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit EntryFilterModel(QObject* parent = nullptr);

    void setEntries(EntryTableModel* entries);
    EntryTableModel* entries() const { return m_entries; }

    void setFilter(const EntryFilter& filter);
    const EntryFilter& filter() const { return m_filter; }
    // Whether a filter is set: otherwise every entry is shown, row for row.
    bool isFiltering() const { return m_kept.has_value(); }

    // The row of the entries behind a row shown (-1: no such row shown), and the row shown of an
    // entry (-1: hidden, or no such entry).
    qsizetype entryRow(int shownRow) const;
    int shownRow(qsizetype entryRow) const;
    // The rows of the entries behind a selection of rows shown (a view's selection of this
    // model, or of a model over it that shows it row for row), ascending and each once: what a
    // command on the selected rows acts on.
    QList<qsizetype> entryRows(const QItemSelection& shown) const;

    // The rows shown, counted and added up.
    EntrySums sums() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void setSourceModel(QAbstractItemModel* source) override;
    // The rows of the entries the filter keeps, in order.
    std::vector<int> keptRows() const;
    // The place in m_kept of the first kept row at or after entry row `row`.
    int firstKeptFrom(int row) const;

    void entriesAboutToBeReset();
    void entriesReset();
    void entriesAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void entriesInserted(const QModelIndex& parent, int first, int last);
    void entriesAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void entriesRemoved(const QModelIndex& parent, int first, int last);
    void entriesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QList<int>& roles);
    void entriesAboutToBeLaidOut();
    void entriesLaidOut();
    // A change of the rows shown, as a change of layout: `change` makes it, and the persistent
    // indexes follow the entries they stood for.
    template <typename Change> void relayOut(Change&& change);

    EntryTableModel* m_entries = nullptr;
    EntryFilter m_filter;
    std::optional<std::vector<int>> m_kept; // the rows kept, while a filter is set
    // The rows shown between a removal's two signals: [first, last) of m_kept, or of all rows.
    int m_removingFirst = -1, m_removingLast = -1;
    // What the persistent indexes stood for across a change of layout of the entries.
    QModelIndexList m_laidOutFrom;
    QList<QPersistentModelIndex> m_laidOutEntries;
};

} // namespace rokutama
