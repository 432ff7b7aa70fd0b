#pragma once

#include <QHash>
#include <QHeaderView>

namespace rokutama {

// The column header of the entry lists. Qt measures a section with the bold variant of the
// header's font, to leave room for a highlighted caption; these captions are never
// highlighted, and measuring them in the regular font gives the same height without loading
// a second face of the Japanese font at start-up.
//
// A section's size depends on its caption, the font and the style alone, and Qt asks for it
// several times before the list is first painted (when the model is set, for the header's
// height, for each column's width): it is measured once per caption and kept until the font
// or the style changes.
class EntryHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit EntryHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    mutable QHash<QString, QSize> m_measured;
};

} // namespace rokutama
