/*
 * Adapts the entries for display as a proxy: data() and headerData() answer for alignment and
 * shown text, and data() passes its other roles on to the source model. Both take alignment from
 * columnAlignment(), so captions line up with their cells.
 */
#include "EntryListModel.h"

#include "ledger/PlayRecord.h"
#include "ui/KeptBytes.h"

namespace rokutama {

using namespace Qt::StringLiterals;

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(index.column()));
    const QVariant value = QIdentityProxyModel::data(index, role);
    // The view gets a string here even where the source holds a number.
    if (role == Qt::DisplayRole)
        return withKeptBytesShown(value.toString());
    return value;
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QIdentityProxyModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(section));
    // Other roles stay empty for these columns; the source model is not asked.
    return {};
}

QString EntryListModel::headerText(int column)
{
    static const QString texts[FieldCount] = {
        u"年月日 "_s,  u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
        u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
        u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,
    };
    return column >= 0 && column < FieldCount ? texts[column] : QString();
}

Qt::Alignment EntryListModel::columnAlignment(int column)
{
    // Relies on the field order: a field added between Toshi and Daiban would be right-aligned
    // too.
    const bool right = column >= Toshi && column <= Daiban;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace rokutama
