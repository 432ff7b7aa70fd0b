#include "EntryTableModel.h"

using namespace Qt::StringLiterals;

namespace rokutama {

int EntryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries().size());
}

int EntryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == Ruikei)
            return entries().field(index.row(), Ruikei);
        // A text of many thousand characters is given by its beginning, decoded alone.
        QByteArrayView bytes = entries().utf8Field(index.row(), index.column());
        if (bytes.size() > 4 * ShownLength) {
            qsizetype end = 4 * ShownLength;
            while (end > 0 && (quint8(bytes[end]) & 0xC0) == 0x80)
                --end; // not inside a character
            bytes = bytes.first(end);
        }
        return QString::fromUtf8(bytes);
    }
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(index.column()));
    return {};
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(section));
    return {};
}

QString EntryTableModel::headerText(int column)
{
    static const QString texts[FieldCount] = {
        u"年月日 "_s,  u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
        u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
        u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,
    };
    return column >= 0 && column < FieldCount ? texts[column] : QString();
}

Qt::Alignment EntryTableModel::columnAlignment(int column)
{
    const bool right = column >= Toshi && column <= Daiban;
    return (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace rokutama
