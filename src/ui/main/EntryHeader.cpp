#include "EntryHeader.h"

#include <QStyleOptionHeader>

namespace rokutama {

EntryHeader::EntryHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setMinimumSectionSize(8); // the narrow columns keep their widths
}

QSize EntryHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return {};
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

} // namespace rokutama
