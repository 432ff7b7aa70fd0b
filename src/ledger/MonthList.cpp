#include "MonthList.h"

#include "DateText.h"

namespace rokutama {

MonthList::MonthList(QObject* parent) : EntryTableModel(parent) {}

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
