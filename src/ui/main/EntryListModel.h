#pragma once

#include <QIdentityProxyModel>

namespace rokutama {

// How both entry lists show the diary's entries: the column captions and alignments, and the
// bytes of a file that are no character made visible. The entries themselves (the diary, the
// month list) are the core's models; this sits between them and the views, row for row.
class EntryListModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The lists' column captions ("年月日 " with its blank, "優良台１" with a full-width
    // digit) and alignments: amounts and the machine number to the right.
    static QString headerText(int column);
    static Qt::Alignment columnAlignment(int column);
};

} // namespace rokutama
