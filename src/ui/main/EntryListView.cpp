#include "EntryListView.h"

#include "EntryHeader.h"
#include "ledger/PlayRecord.h"
#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionViewItem>

namespace rokutama {

namespace {

// The columns are narrow: the cells keep one pixel of margin instead of three, so that the
// amounts fit where they can.
class NarrowCells : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // A cell holds a text only: no check box, no picture. Its text fills the cell, which is
    // what Qt's item layout gives for a table, but Qt lays the text out three times to learn
    // it; a list paints a few hundred cells when it is first shown.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override
    {
        const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (!cell || !textOnly(*cell))
            return QProxyStyle::subElementRect(element, option, widget);
        const QRect& r = cell->rect;
        switch (element) {
        case SE_ItemViewItemText:
            return r;
        case SE_ItemViewItemDecoration:
            return alignedRect(cell->direction, cell->decorationAlignment, QSize(0, 0),
                               QRect(r.x(), r.y(), 0, r.height()));
        case SE_ItemViewItemCheckIndicator:
            return alignedRect(cell->direction, Qt::AlignCenter, QSize(0, 0), QRect());
        default:
            return QProxyStyle::subElementRect(element, option, widget);
        }
    }

private:
    static bool textOnly(const QStyleOptionViewItem& cell)
    {
        return cell.showDecorationSelected && cell.direction == Qt::LeftToRight &&
               cell.decorationPosition == QStyleOptionViewItem::Left &&
               !(cell.features &
                 (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration));
    }
};

} // namespace

EntryListView::EntryListView(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new EntryHeader(this));
    setFont(Fonts::msPGothic(9.75));
    auto* cellStyle = new NarrowCells;
    cellStyle->setParent(this);
    setStyle(cellStyle);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Rows of one fixed height: a million of them cost no per-row layout.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
}

int EntryListView::columnTwips(int column)
{
    static constexpr int widths[FieldCount] = {660,  1000, 600, 600, 600, 800, 500,
                                               1440, 400,  400, 400, 400, 400, 1440};
    return column >= 0 && column < FieldCount ? widths[column] : 0;
}

void EntryListView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    for (int column = 0; column < FieldCount; ++column)
        setColumnWidth(column, twips(columnTwips(column)));
}

} // namespace rokutama
