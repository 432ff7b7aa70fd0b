#pragma once

#include "LedgerStore.h"

#include <QAbstractTableModel>

namespace rokutama {

// The entries of a LedgerStore as a table: one row per entry, column k holding field k. How the
// lists show them (captions, alignments) is the windows' business.
class EntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's text, but of a text longer than a list could ever show only the
    // first ShownLength characters or more (a cell shows a long text shortened, and decoding
    // and laying out millions of characters would freeze the lists).
    static constexpr qsizetype ShownLength = 4096;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The entries behind the rows.
    const LedgerStore& shownEntries() const { return entries(); }

protected:
    // The entries shown.
    virtual const LedgerStore& entries() const = 0;
};

} // namespace rokutama
