#include "EntryFilterModel.h"

#include "EntryTableModel.h"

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
