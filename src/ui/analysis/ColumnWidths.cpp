#include "ColumnWidths.h"

#include "OneLineDelegate.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace rokutama {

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
