#include "FittingCellText.h"

#include <QStyle>

namespace rokutama {

bool layOutFitting(QTextLayout& layout, const QStyleOptionViewItem& cell, int width)
{
    QTextOption textOption;
    textOption.setWrapMode((cell.features & QStyleOptionViewItem::WrapText)
                               ? QTextOption::WordWrap
                               : QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    layout.setTextOption(textOption);
    // The glyphs shaped to lay the line out are the ones drawn: without this the layout drops
    // them at endLayout() and shapes the text again to draw it.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    return oneLine && (!line.isValid() || line.naturalTextWidth() <= width);
}

QColor cellTextColour(const QStyleOptionViewItem& cell)
{
    QPalette::ColorGroup group =
        (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return cell.palette.color(
        group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace rokutama
