#include "EntryListView.h"

#include "ledger/PlayRecord.h"
#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

#include <QHeaderView>
#include <QProxyStyle>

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
};

} // namespace

EntryListView::EntryListView(QWidget* parent) : QTableView(parent)
{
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
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(8); // the narrow columns keep their widths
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
