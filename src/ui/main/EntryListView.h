#pragma once

#include <QTableView>

namespace rokutama {

// A report-style list of entries (LvData, LvData2): a header row, the fourteen columns at
// their widths, whole rows selected with the usual Ctrl and Shift clicks, nothing edited.
class EntryListView : public QTableView {
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    // Sets the model and then the column widths.
    void setModel(QAbstractItemModel* model) override;

    // Column widths in twips.
    static int columnTwips(int column);
};

} // namespace rokutama
