/*
 * Measures the header sections of the entry lists in the header's regular font and remembers the
 * sizes by caption. sectionSizeFromContents() fills the cache and changeEvent() empties it, so
 * columns with equal captions share one entry.
 */
#include "EntryHeader.h"

#include <QEvent>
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
    // Comes before the lookup because polishing can change the font, which empties the cache.
    ensurePolished();
    const QString text =
        model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (const auto kept = m_measured.constFind(text); kept != m_measured.cend())
        return *kept;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = text;
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    m_measured.insert(text, size);
    return size;
}

void EntryHeader::changeEvent(QEvent* event)
{
    // Emptied before the base class reacts, so that any measuring it sets off uses the new font or
    // style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measured.clear();
    QHeaderView::changeEvent(event);
}

} // namespace rokutama
