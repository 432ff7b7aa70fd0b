#include "EntryListView.h"

#include "EntryHeader.h"
#include "EntryListModel.h"
#include "ledger/PlayRecord.h"
#include "ui/FittingCellText.h"
#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cmath>

namespace rokutama {

namespace {

// The columns are narrow: the cells keep one pixel of margin instead of three, so that the
// amounts fit where they can. Over a plain style (newPlainStyle), which draws the cells with
// this margin.
class NarrowCells : public QProxyStyle {
public:
    explicit NarrowCells(QStyle* base) : QProxyStyle(base) {}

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

// A cell shows a long text shortened to what it can hold. Only the beginning of such a text is
// laid out: a cell a few hundred pixels wide never shows more than its first few thousand
// characters, and laying out a text of millions of characters takes minutes and draws it
// garbled.
class ShortenedCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A text of one line that fits its cell, in a cell without the focus frame, is laid out
    // once and drawn as Qt's item drawing draws it; Qt lays every text out twice, once to
    // learn whether to shorten it and where it goes, once to draw it. Anything else is
    // drawn by Qt.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (cell.text.isEmpty() || (cell.state & QStyle::State_HasFocus) ||
            (cell.state & QStyle::State_Editing) ||
            (cell.features & QStyleOptionViewItem::WrapText) ||
            cell.text.contains(QChar::LineSeparator) || cell.direction != Qt::LeftToRight) {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                                   .adjusted(margin, 0, -margin, 0);
        QTextLayout layout(cell.text, cell.font);
        if (!layOutFitting(layout, cell, textRect.width())) {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }
        // The background and selection as Qt draws them, then the text in their colours.
        const QString text = cell.text;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setPen(cellTextColour(cell));
        const QRect placed =
            QStyle::alignedRect(cell.direction, cell.displayAlignment & Qt::AlignVertical_Mask,
                                QSize(textRect.width(), int(layout.lineAt(0).height())), textRect);
        layout.draw(painter, placed.topLeft());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = EntryListView::shownPart(option->text);
    }
};

// The widest values a column usually shows, beside its header; none for the columns of names
// and memos, which are cut where they are long. Amounts are typed without a comma and may be
// shown with one; a day's balance below zero is written without one.
QStringList usualWidest(int column)
{
    switch (column) {
    case Ymd:
        return {QStringLiteral("00/02/27")};
    case Toshi:
    case Kokan:
        return {QStringLiteral("88,888")};
    case Syusi:
        return {QStringLiteral("88,888"), QStringLiteral("-35500")};
    case Ruikei:
        return {QStringLiteral("-35,500")};
    case Daiban:
    case Yuryo1:
    case Yuryo2:
    case Yuryo3:
    case Yuryo4:
    case Yuryo5:
        return {QStringLiteral("8888")};
    default:
        return {};
    }
}

} // namespace

EntryListView::EntryListView(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new EntryHeader(this));
    setFont(Fonts::msPGothic(9.75));
    auto* cellStyle = new NarrowCells(newPlainStyle(style()));
    cellStyle->setParent(this);
    setStyle(cellStyle);
    setItemDelegate(new ShortenedCells(this));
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

QString EntryListView::shownPart(const QString& text)
{
    if (text.size() <= LongText)
        return text;
    qsizetype end = LongText;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

int EntryListView::neededWidth(int column) const
{
    // The header's caption with the header's margins, and the widest usual value with the
    // cell's margin of one pixel on either side.
    int needed = horizontalHeader()->sectionSizeHint(column);
    const QFontMetricsF metrics(font());
    for (const QString& widest : usualWidest(column)) {
        const qreal text = metrics.horizontalAdvance(widest);
        needed = std::max(needed, int(std::ceil(text)) + 2 * CellMargin);
    }
    return needed;
}

void EntryListView::setModel(QAbstractItemModel* model)
{
    // The entries as the lists show them: captions, alignments, unreadable bytes made visible.
    if (auto* old = qobject_cast<EntryListModel*>(this->model()))
        old->deleteLater();
    auto* shown = new EntryListModel(this);
    shown->setSourceModel(model);
    QTableView::setModel(shown);
    ensurePolished();
    for (int column = 0; column < FieldCount; ++column)
        setColumnWidth(column, std::max(twips(columnTwips(column)), neededWidth(column)));
}

} // namespace rokutama
