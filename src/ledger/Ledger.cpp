#include "Ledger.h"

using namespace Qt::StringLiterals;

namespace rokutama {

Ledger::Ledger(QObject* parent) : QAbstractTableModel(parent) {}

int Ledger::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_store.size());
}

int Ledger::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QVariant Ledger::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_store.field(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(index.column()));
    return {};
}

QVariant Ledger::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(section));
    return {};
}

QString Ledger::headerText(int column)
{
    static const QString texts[FieldCount] = {
        u"年月日 "_s,  u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
        u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
        u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,
    };
    return column >= 0 && column < FieldCount ? texts[column] : QString();
}

Qt::Alignment Ledger::columnAlignment(int column)
{
    const bool right = column >= Toshi && column <= Daiban;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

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

bool Ledger::removeSelected()
{
    bool removed = false;
    for (qsizetype last = m_store.size() - 1; last >= 0; --last) {
        if (!m_store.isSelected(last))
            continue;
        qsizetype first = last;
        while (first > 0 && m_store.isSelected(first - 1))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_store.removeRows(first, last - first + 1);
        endRemoveRows();
        removed = true;
        last = first;
    }
    return removed;
}

void Ledger::ruikeiRewritten(qsizetype first, qsizetype last)
{
    if (first < 0 || last < first || last >= m_store.size())
        return;
    Q_EMIT dataChanged(index(int(first), Ruikei), index(int(last), Ruikei), {Qt::DisplayRole});
}

} // namespace rokutama
