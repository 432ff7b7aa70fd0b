#include "ColumnWidths.h"

#include "OneLineDelegate.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace rokutama {

CaptionHeader::CaptionHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // As the headers a table makes for itself.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize CaptionHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel* m = model();
    if (!m || logicalIndex < 0)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    const QVariant text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole);
    if (logicalIndex >= m_measured.size())
        m_measured.resize(logicalIndex + 1);
    Measured& kept = m_measured[logicalIndex];
    const QString caption = text.toString();
    if (kept.size.isValid() && kept.text == caption &&
        kept.sortIndicator == isSortIndicatorShown() && kept.font == font() &&
        kept.font.resolveMask() == font().resolveMask())
        return kept.size;
    kept.size = QHeaderView::sectionSizeFromContents(logicalIndex);
    kept.text = caption;
    kept.font = font();
    kept.sortIndicator = isSortIndicatorShown();
    return kept.size;
}

void CaptionHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_measured.clear();
    QHeaderView::changeEvent(event);
}

FigureTable::FigureTable(QWidget* parent) : QTableView(parent)
{
    // The table lays its cells out for a grid (a pixel less each way) and strokes nothing.
    setGridStyle(Qt::NoPen);
}

void FigureTable::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!showGrid())
        return;
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (!model() || rows->count() == 0 || columns->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftToRight = isLeftToRight();
    QPainter painter(viewport());
    // As the table's grid: a line under each row and beside each column, over the part of each
    // painted area that the rows and columns reach.
    const int lastY = rows->length() - rows->offset() - 1;
    const int lastX = columns->length() - columns->offset() - (leftToRight ? 1 : 0);
    for (QRect area : event->region()) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (leftToRight)
            area.setRight(std::min(area.right(), lastX));
        else
            area.setLeft(std::max(area.left(), viewport()->width() - lastX));
        if (area.isEmpty())
            continue;
        int top = rows->visualIndexAt(area.top());
        int bottom = rows->visualIndexAt(area.bottom());
        if (top == -1)
            top = 0;
        if (bottom == -1)
            bottom = rows->count() - 1;
        int left = columns->visualIndexAt(leftToRight ? area.left() : area.right());
        int right = columns->visualIndexAt(leftToRight ? area.right() : area.left());
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        for (int v = top; v <= bottom; ++v) {
            const int row = rows->logicalIndex(v);
            if (rows->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(area.left(), y, area.width(), 1), colour);
        }
        for (int h = left; h <= right; ++h) {
            const int column = columns->logicalIndex(h);
            if (columns->isSectionHidden(column))
                continue;
            int x = columnViewportPosition(column);
            if (leftToRight)
                x += columnWidth(column) - 1;
            painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
        }
    }
}

void fitColumnsToTexts(QTableView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // As the style lays out an item: its text between a margin on either side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int grid = view->showGrid() ? 1 : 0;
    const QFont font = view->font();
    const QFontMetricsF metrics(font);
    // A table that paints its cells from texts shaped once measures them from the same shaping.
    const auto* lines = qobject_cast<const OneLineDelegate*>(view->itemDelegate());
    const QHeaderView* header = view->horizontalHeader();
    const int rows = model->rowCount();
    QSet<QString> measured;
    for (int c = 0; c < model->columnCount(); ++c) {
        qreal widest = 0;
        bool any = false;
        measured.clear();
        for (int r = 0; r < rows; ++r) {
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString();
            if (measured.contains(text))
                continue;
            measured.insert(text);
            any = true;
            widest = std::max(widest, lines ? lines->textWidth(text, font)
                                            : metrics.horizontalAdvance(text));
        }
        const int content = any ? static_cast<int>(std::ceil(widest)) + 2 * margin + grid : 0;
        const int title = header->isHidden() ? 0 : header->sectionSizeHint(c);
        view->setColumnWidth(c, std::max(content, title));
    }
}

} // namespace rokutama
