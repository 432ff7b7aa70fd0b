#include "EntryFilterModel.h"

#include "EntryTableModel.h"

#include <algorithm>

namespace rokutama {

EntryFilterModel::EntryFilterModel(QObject* parent) : QAbstractProxyModel(parent) {}

void EntryFilterModel::setEntries(EntryTableModel* entries)
{
    setSourceModel(entries);
}

void EntryFilterModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    if (m_entries)
        disconnect(m_entries, nullptr, this, nullptr);
    m_entries = qobject_cast<EntryTableModel*>(source);
    QAbstractProxyModel::setSourceModel(m_entries);
    if (m_entries) {
        using M = QAbstractItemModel;
        connect(m_entries, &M::modelAboutToBeReset, this, &EntryFilterModel::entriesAboutToBeReset);
        connect(m_entries, &M::modelReset, this, &EntryFilterModel::entriesReset);
        connect(m_entries, &M::rowsAboutToBeInserted, this,
                &EntryFilterModel::entriesAboutToBeInserted);
        connect(m_entries, &M::rowsInserted, this, &EntryFilterModel::entriesInserted);
        connect(m_entries, &M::rowsAboutToBeRemoved, this,
                &EntryFilterModel::entriesAboutToBeRemoved);
        connect(m_entries, &M::rowsRemoved, this, &EntryFilterModel::entriesRemoved);
        connect(m_entries, &M::dataChanged, this, &EntryFilterModel::entriesChanged);
        connect(m_entries, &M::layoutAboutToBeChanged, this,
                &EntryFilterModel::entriesAboutToBeLaidOut);
        connect(m_entries, &M::layoutChanged, this, &EntryFilterModel::entriesLaidOut);
        connect(m_entries, &M::headerDataChanged, this, &M::headerDataChanged);
    }
    if (m_kept)
        m_kept = keptRows();
    endResetModel();
}

std::vector<int> EntryFilterModel::keptRows() const
{
    std::vector<int> kept;
    if (!m_entries || m_filter.endsBeforeStart())
        return kept;
    const LedgerStore& store = m_entries->shownEntries();
    // The texts folded once each, for all the rows at once: most entries share their names.
    EntryFilter::Folded folded;
    const int rows = m_entries->rowCount();
    for (int row = 0; row < rows; ++row)
        if (m_filter.matches(store, row, &folded))
            kept.push_back(row);
    return kept;
}

int EntryFilterModel::firstKeptFrom(int row) const
{
    return int(std::lower_bound(m_kept->begin(), m_kept->end(), row) - m_kept->begin());
}

template <typename Change> void EntryFilterModel::relayOut(Change&& change)
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    std::vector<qsizetype> entries;
    entries.reserve(std::size_t(from.size()));
    for (const QModelIndex& index : from)
        entries.push_back(entryRow(index.row()));
    change();
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype k = 0; k < from.size(); ++k) {
        const int row = shownRow(entries[std::size_t(k)]);
        to.append(row < 0 ? QModelIndex() : index(row, from[k].column()));
    }
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged();
}

void EntryFilterModel::setFilter(const EntryFilter& filter)
{
    const bool wasEmpty = m_filter.isEmpty();
    m_filter = filter;
    if (wasEmpty && m_filter.isEmpty())
        return;
    relayOut([this] {
        if (m_filter.isEmpty())
            m_kept.reset();
        else
            m_kept = keptRows();
    });
}

qsizetype EntryFilterModel::entryRow(int shownRow) const
{
    if (shownRow < 0 || shownRow >= rowCount())
        return -1;
    return m_kept ? (*m_kept)[std::size_t(shownRow)] : shownRow;
}

int EntryFilterModel::shownRow(qsizetype entryRow) const
{
    if (!m_entries || entryRow < 0 || entryRow >= m_entries->rowCount())
        return -1;
    if (!m_kept)
        return int(entryRow);
    const int at = firstKeptFrom(int(entryRow));
    return at < int(m_kept->size()) && (*m_kept)[std::size_t(at)] == entryRow ? at : -1;
}

QList<qsizetype> EntryFilterModel::entryRows(const QItemSelection& shown) const
{
    QList<qsizetype> rows;
    qsizetype count = 0;
    for (const QItemSelectionRange& range : shown)
        count += range.height();
    rows.reserve(count);
    // With no filter set a row shown is the entry's own row, which spares a look-up per row when
    // a million are selected.
    const bool same = !m_kept;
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

QModelIndex EntryFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex EntryFilterModel::parent(const QModelIndex&) const
{
    return {};
}

int EntryFilterModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_entries)
        return 0;
    return m_kept ? int(m_kept->size()) : m_entries->rowCount();
}

int EntryFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_entries ? 0 : m_entries->columnCount();
}

bool EntryFilterModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QModelIndex EntryFilterModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

QModelIndex EntryFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || !m_entries)
        return {};
    const qsizetype row = entryRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : m_entries->index(int(row), proxyIndex.column());
}

QModelIndex EntryFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_entries)
        return {};
    const int row = shownRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant EntryFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_entries)
        return {};
    if (orientation == Qt::Horizontal)
        return m_entries->headerData(section, orientation, role);
    const qsizetype row = entryRow(section);
    return row < 0 ? QVariant() : m_entries->headerData(int(row), orientation, role);
}

void EntryFilterModel::entriesAboutToBeReset()
{
    beginResetModel();
}

void EntryFilterModel::entriesReset()
{
    if (m_kept)
        m_kept = keptRows();
    endResetModel();
}

void EntryFilterModel::entriesAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    // With every row shown the new rows are shown where they come; while a filter is set, which
    // of them it keeps is known once they are there.
    if (!parent.isValid() && !m_kept)
        beginInsertRows({}, first, last);
}

void EntryFilterModel::entriesInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (!m_kept) {
        endInsertRows();
        return;
    }
    const int count = last - first + 1;
    const int at = firstKeptFrom(first);
    // The rows kept after the new ones move down in the entries, not in the rows shown.
    for (auto it = m_kept->begin() + at; it != m_kept->end(); ++it)
        *it += count;
    std::vector<int> added;
    const LedgerStore& store = m_entries->shownEntries();
    for (int row = first; row <= last; ++row)
        if (m_filter.matches(store, row))
            added.push_back(row);
    if (added.empty())
        return;
    beginInsertRows({}, at, at + int(added.size()) - 1);
    m_kept->insert(m_kept->begin() + at, added.begin(), added.end());
    endInsertRows();
}

void EntryFilterModel::entriesAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    m_removingFirst = m_kept ? firstKeptFrom(first) : first;
    m_removingLast = m_kept ? firstKeptFrom(last + 1) : last + 1;
    if (m_removingLast > m_removingFirst)
        beginRemoveRows({}, m_removingFirst, m_removingLast - 1);
}

void EntryFilterModel::entriesRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const bool shown = m_removingLast > m_removingFirst;
    if (m_kept) {
        const int count = last - first + 1;
        const auto from = m_kept->erase(m_kept->begin() + m_removingFirst,
                                        m_kept->begin() + m_removingLast);
        for (auto it = from; it != m_kept->end(); ++it)
            *it -= count;
    }
    m_removingFirst = m_removingLast = -1;
    if (shown)
        endRemoveRows();
}

void EntryFilterModel::entriesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    int first = topLeft.row(), last = bottomRight.row();
    if (m_kept) {
        first = firstKeptFrom(first);
        last = firstKeptFrom(last + 1) - 1;
        if (last < first)
            return;
    }
    Q_EMIT dataChanged(createIndex(first, topLeft.column()), createIndex(last, bottomRight.column()),
                       roles);
}

void EntryFilterModel::entriesAboutToBeLaidOut()
{
    // The entries move (a sort): each persistent index follows its entry.
    Q_EMIT layoutAboutToBeChanged();
    m_laidOutFrom = persistentIndexList();
    m_laidOutEntries.clear();
    m_laidOutEntries.reserve(m_laidOutFrom.size());
    for (const QModelIndex& index : std::as_const(m_laidOutFrom))
        m_laidOutEntries.append(QPersistentModelIndex(mapToSource(index)));
}

void EntryFilterModel::entriesLaidOut()
{
    if (m_kept)
        m_kept = keptRows();
    QModelIndexList to;
    to.reserve(m_laidOutFrom.size());
    for (const QPersistentModelIndex& entry : std::as_const(m_laidOutEntries))
        to.append(mapFromSource(entry));
    changePersistentIndexList(m_laidOutFrom, to);
    m_laidOutFrom.clear();
    m_laidOutEntries.clear();
    Q_EMIT layoutChanged();
}

} // namespace rokutama
