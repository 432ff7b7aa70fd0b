/*
 * Presents the entries that a subclass supplies through entries() as a flat table, looking up and
 * decoding a cell's text when a view asks for it.
 */
#include "EntryTableModel.h"

namespace rokutama {

int EntryTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children.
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
        // A UTF-8 character takes at most four bytes, so 16384 bytes hold at least 4096
        // characters, even after stepping back over a split one.
        if (bytes.size() > 4 * ShownLength) {
            qsizetype end = 4 * ShownLength;
            while (end > 0 && (quint8(bytes[end]) & 0xC0) == 0x80)
                --end; // not inside a character
            bytes = bytes.first(end);
        }
        return QString::fromUtf8(bytes);
    }
    return {};
}

} // namespace rokutama
