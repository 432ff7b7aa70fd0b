#include "EntryFilterModel.h"

#include "EntryTableModel.h"

#include <algorithm>

namespace rokutama {

EntryFilterModel::EntryFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(false);
}

void EntryFilterModel::setEntries(EntryTableModel* entries)
{
    m_entries = entries;
    setSourceModel(entries);
}

void EntryFilterModel::setFilter(const EntryFilter& filter)
{
    const bool wasEmpty = m_filter.isEmpty();
    m_filter = filter;
    if (wasEmpty && m_filter.isEmpty())
        return;
    // All the rows again, not the rows that come and go: Qt takes out the rows a filter drops
    // range by range, which at 100,000 entries costs more than filtering them all afresh.
    m_folded.emplace();
    invalidate();
    rowCount(); // every row is filtered by now
    m_folded.reset();
}

qsizetype EntryFilterModel::entryRow(int shownRow) const
{
    return mapToSource(index(shownRow, 0)).row();
}

int EntryFilterModel::shownRow(qsizetype entryRow) const
{
    if (!m_entries || entryRow < 0 || entryRow >= m_entries->rowCount())
        return -1;
    return mapFromSource(m_entries->index(int(entryRow), 0)).row();
}

QList<qsizetype> EntryFilterModel::entryRows(const QItemSelection& shown) const
{
    QList<qsizetype> rows;
    qsizetype count = 0;
    for (const QItemSelectionRange& range : shown)
        count += range.height();
    rows.reserve(count);
    // With nothing filtered out (nor sorted) a row shown is the entry's own row, which spares a
    // look-up per row when a million are selected.
    const bool same =
        m_entries && m_filter.isEmpty() && sortColumn() < 0 && rowCount() == m_entries->rowCount();
    for (const QItemSelectionRange& range : shown) {
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (const qsizetype entry = same ? row : entryRow(row); entry >= 0)
                rows.append(entry);
        }
    }
    if (!std::is_sorted(rows.begin(), rows.end()))
        std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

EntrySums EntryFilterModel::sums() const
{
    EntrySums sums;
    if (!m_entries)
        return sums;
    const LedgerStore& store = m_entries->shownEntries();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        sums.add(store, entryRow(row));
    return sums;
}

bool EntryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid() || !m_entries)
        return false;
    return m_filter.matches(m_entries->shownEntries(), sourceRow, m_folded ? &*m_folded : nullptr);
}

} // namespace rokutama
