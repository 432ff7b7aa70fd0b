#pragma once

#include <QStyledItemDelegate>

namespace rokutama {

// Paints an item of one line of text that fits its cell as the style's own item does, laying
// the text out once: the style lays out every text three times (to place it, to see whether it
// must be cut short, to draw it), which is most of the cost of painting a table of figures.
// Anything else (an icon, a check box, the focus frame, a text that must wrap or be cut short)
// is left to the style.
class OneLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace rokutama
