#include "MonthList.h"

#include "DateText.h"

namespace rokutama {

MonthList::MonthList(QObject* parent) : QAbstractTableModel(parent) {}

int MonthList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonthList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QVariant MonthList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows.field(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Ledger::columnAlignment(index.column()));
    return {};
}

QVariant MonthList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Ledger::headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(Ledger::columnAlignment(section));
    return {};
}

qsizetype MonthList::rebuild(const LedgerStore& entries, int month)
{
    beginResetModel();
    m_rows.clear();
    const qsizetype looked = m_rows.appendMonth(entries, month);
    endResetModel();
    return looked;
}

void MonthList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace rokutama
