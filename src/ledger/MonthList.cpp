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
    qsizetype looked = 0;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        ++looked;
        const quint32 key = entries.dateKey(row);
        if (key == DateText::UnreadableKey)
            continue; // a date that cannot be read belongs to no month
        const int m = int((key / 100) % 100);
        if (m == month)
            m_rows.appendCopy(entries, row);
        else if (m > month)
            break;
    }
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
