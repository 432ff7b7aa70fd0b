#include "OneLineDelegate.h"

#include "ui/FittingCellText.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace rokutama {

void OneLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    constexpr auto others =
        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if ((opt.features & others) || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
        opt.text.contains(QChar::LineSeparator)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);

    QTextLayout layout(opt.text, opt.font);
    if (!layOutFitting(layout, opt, textRect.width())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        painter->setPen(cellTextColour(opt));
        // The line is placed across by its alignment within the line; up and down as a block.
        const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto,
                                                opt.displayAlignment & Qt::AlignVertical_Mask,
                                                layout.boundingRect().size().toSize(), textRect);
        layout.draw(painter, QPointF(textRect.x(), block.top()));
    }
    painter->restore();
}

} // namespace rokutama
