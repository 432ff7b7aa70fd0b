#pragma once

#include <QHeaderView>

namespace rokutama {

// The column header of the entry lists. Qt measures a section with the bold variant of the
// header's font, to leave room for a highlighted caption; these captions are never
// highlighted, and measuring them in the regular font gives the same height without loading
// a second face of the Japanese font at start-up.
class EntryHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit EntryHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace rokutama
