#include "Ledger.h"

#include "LedgerStoreInternals.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rokutama {

Ledger::Ledger(QObject* parent) : EntryTableModel(parent) {}

void Ledger::replace(LedgerStore&& entries)
{
    beginResetModel();
    m_store = std::move(entries);
    m_store.sortByDate();
    endResetModel();
}

void Ledger::clear()
{
    beginResetModel();
    m_store.clear();
    endResetModel();
}

qsizetype Ledger::insertEntry(const PlayRecord& record)
{
    const qsizetype row = m_store.sortedPosition(record.field(Ymd));
    beginInsertRows({}, int(row), int(row));
    const qsizetype at = m_store.insertSorted(record);
    Q_ASSERT(at == row);
    endInsertRows();
    return at;
}

void Ledger::insertAt(qsizetype row, const PlayRecord& record)
{
    beginInsertRows({}, int(row), int(row));
    m_store.insertAt(row, record);
    endInsertRows();
}

void Ledger::removeAt(qsizetype row)
{
    beginRemoveRows({}, int(row), int(row));
    m_store.removeAt(row);
    endRemoveRows();
}

void Ledger::rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                          const QList<qint32>& which)
{
    if (rows.isEmpty())
        return;
    LedgerStoreInternals::of(m_store).rewriteField(field, rows, names, which);
    qsizetype runs = 1;
    for (qsizetype i = 1; i < rows.size() && runs <= ManyRuns; ++i)
        runs += rows[i] != rows[i - 1] + 1;
    if (runs > ManyRuns) {
        // Rows all over the diary (a shop of many days): one signal for the rows from the first
        // to the last renamed, as every view handles each signal on its own.
        Q_EMIT dataChanged(index(int(rows.front()), field), index(int(rows.back()), field),
                           {Qt::DisplayRole});
        return;
    }
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        Q_EMIT dataChanged(index(int(rows[i]), field), index(int(rows[j - 1]), field),
                           {Qt::DisplayRole});
        i = j;
    }
}

void Ledger::applyRewrite(const FieldRewrite& rewrite, bool undo)
{
    rewriteField(rewrite.field, rewrite.rows, rewrite.names, undo ? rewrite.before : rewrite.after);
}

bool Ledger::removeEntries(const QList<qsizetype>& rows)
{
    Q_ASSERT(std::is_sorted(rows.begin(), rows.end()));
    Q_ASSERT(rows.isEmpty() || (rows.front() >= 0 && rows.back() < m_store.size()));
    for (qsizetype end = rows.size(); end > 0;) {
        qsizetype begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        const qsizetype first = rows[begin];
        const qsizetype last = rows[end - 1];
        beginRemoveRows({}, int(first), int(last));
        m_store.removeRows(first, last - first + 1);
        endRemoveRows();
        end = begin;
    }
    return !rows.isEmpty();
}

LedgerStoreInternals LedgerStoreInternals::of(Ledger& ledger)
{
    return LedgerStoreInternals(ledger.m_store);
}

void Ledger::ruikeiRewritten(qsizetype first, qsizetype last)
{
    if (first < 0 || last < first || last >= m_store.size())
        return;
    Q_EMIT dataChanged(index(int(first), Ruikei), index(int(last), Ruikei), {Qt::DisplayRole});
}

} // namespace rokutama
