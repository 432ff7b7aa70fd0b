#pragma once

#include <QColor>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace rokutama {

// A cell's text drawn with one layout instead of the item drawing's two (one to learn whether
// to shorten it and where it goes, one to draw it), for tables of many cells.

// Lays the text of `layout` (made from the cell's text and font) out as the item drawing would
// in a text area `width` wide: true when it is a single line that fits, the layout then ready to
// draw from (0, 0).
bool layOutFitting(QTextLayout& layout, const QStyleOptionViewItem& cell, int width);

// The colour the item drawing gives the cell's text (selected or not, active or not, enabled).
QColor cellTextColour(const QStyleOptionViewItem& cell);

} // namespace rokutama
