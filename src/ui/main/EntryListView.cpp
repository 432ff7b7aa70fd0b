#include "EntryListView.h"

#include "EntryHeader.h"
#include "EntryListModel.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerStore.h"
#include "ledger/MonthList.h"
#include "ledger/PlayRecord.h"
#include "ui/FittingCellText.h"
#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/WindowPlacement.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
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
    // Only a width the user drags with the mouse counts as chosen, not one Qt sets itself.
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { sectionDragged(column, width); });
}

// A width the user drags is kept; the date and the amounts are never made narrower than their
// widest text.
void EntryListView::sectionDragged(int column, int width)
{
    if (m_settingWidths || !m_headerPressed || column < 0 || column >= FieldCount)
        return;
    const int text = textWidth(column);
    if (width < text) {
        width = text + TextGap;
        m_settingWidths = true;
        setColumnWidth(column, width);
        m_settingWidths = false;
    }
    m_chosen[std::size_t(column)] = width;
    Q_EMIT columnChosen(column, width);
}

QList<int> EntryListView::chosenWidths() const
{
    return QList<int>(m_chosen.begin(), m_chosen.end());
}

void EntryListView::setChosenWidths(const QList<int>& widths)
{
    for (int column = 0; column < FieldCount; ++column)
        m_chosen[std::size_t(column)] = std::max(0, widths.value(column));
    setColumnWidths();
}

int EntryListView::textWidth(int column) const
{
    if (!m_fit || !EntryColumnFit::measures(column, EntryColumnFit::Part::Amounts))
        return 0;
    const qreal widest = m_fit->widest(column);
    return widest > 0 ? int(std::ceil(widest)) + 2 * CellMargin : 0;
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
    if (m_entries)
        disconnect(m_entries, nullptr, this, nullptr);
    // The widths follow all the entries behind a filter, so that they stay as they are while
    // the list is filtered.
    QAbstractItemModel* entries = model;
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(entries))
        entries = proxy->sourceModel();
    m_entries = entries;
    auto* shown = new EntryListModel(this);
    shown->setSourceModel(model);
    QTableView::setModel(shown);
    ensurePolished();
    // The widths follow the entries: all of them when they are replaced, else those that come
    // or change (a registration, its running totals).
    if (m_entries) {
        connect(m_entries, &QAbstractItemModel::modelReset, this, [this] { fitEntries(); });
        connect(m_entries, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { fitEntries(first, last); });
        connect(m_entries, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    fitEntries(topLeft.row(), bottomRight.row(),
                               topLeft.column() == bottomRight.column() ? topLeft.column() : -1);
                });
    }
    fitEntries();
}

namespace {

const LedgerStore* entriesOf(const QAbstractItemModel* model)
{
    if (const auto* ledger = qobject_cast<const Ledger*>(model))
        return &ledger->store();
    if (const auto* month = qobject_cast<const MonthList*>(model))
        return &month->store();
    return nullptr;
}

} // namespace

void EntryListView::fitEntries(qsizetype first, qsizetype last, int column)
{
    using Part = EntryColumnFit::Part;
    if (!m_fit)
        m_fit = std::make_unique<EntryColumnFit>(font());
    const LedgerStore* entries = entriesOf(m_entries);
    if (first < 0) {
        m_fit->clear();
        m_namesMeasured = false;
        if (entries)
            m_fit->include(*entries, 0, entries->size() - 1, Part::Amounts);
    } else if (entries && column == Ruikei) {
        m_fit->include(*entries, first, last, Part::Amounts, true);
    } else if (entries && column < 0) {
        m_fit->include(*entries, first, last, Part::Amounts);
        if (m_namesMeasured)
            m_fit->include(*entries, first, last, Part::Names);
    }
    setColumnWidths();
}

// The start widths, and the date and the amounts that do not fit them as wide as their widest
// text with a gap; then what the list has beyond the columns goes to the names and the memo
// that are cut, in equal shares, each as far as it lacks. A width the user set takes the place
// of the start width, and a name or the memo set so takes no share.
void EntryListView::setColumnWidths()
{
    std::array<int, FieldCount> widths{};
    std::array<int, FieldCount> lacks{};
    int total = 0;
    for (int column = 0; column < FieldCount; ++column) {
        const std::size_t c = std::size_t(column);
        widths[c] = m_chosen[c] > 0 ? m_chosen[c]
                                    : std::max(twips(columnTwips(column)), neededWidth(column));
        if (m_fit && EntryColumnFit::measures(column, EntryColumnFit::Part::Amounts)) {
            const qreal widest = m_fit->widest(column);
            const int text = widest > 0 ? int(std::ceil(widest)) + 2 * CellMargin : 0;
            if (text > widths[c])
                widths[c] = text + TextGap;
        }
        total += widths[c];
    }
    int room = std::max(0, viewport()->width() - total);
    if (room > 0 && m_fit && !m_namesMeasured) {
        if (const LedgerStore* entries = entriesOf(m_entries))
            m_fit->include(*entries, 0, entries->size() - 1, EntryColumnFit::Part::Names);
        m_namesMeasured = true;
    }
    for (int column = 0; column < FieldCount; ++column) {
        const std::size_t c = std::size_t(column);
        if (room > 0 && m_fit && m_chosen[c] == 0 &&
            EntryColumnFit::measures(column, EntryColumnFit::Part::Names)) {
            const qreal widest = m_fit->widest(column);
            const int text = widest > 0 ? int(std::ceil(widest)) + 2 * CellMargin : 0;
            lacks[c] = std::max(0, text - widths[c]);
        }
    }
    for (;;) {
        const auto lacking = std::count_if(lacks.begin(), lacks.end(), [](int l) { return l > 0; });
        if (room == 0 || lacking == 0)
            break;
        const int share = std::max(1, room / int(lacking));
        for (std::size_t c = 0; c < lacks.size() && room > 0; ++c) {
            const int given = std::min({share, lacks[c], room});
            widths[c] += given;
            lacks[c] -= given;
            room -= given;
        }
    }
    m_settingWidths = true;
    for (int column = 0; column < FieldCount; ++column)
        if (columnWidth(column) != widths[std::size_t(column)])
            setColumnWidth(column, widths[std::size_t(column)]);
    m_settingWidths = false;
}

void EntryListView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    setColumnWidths();
}

bool EntryListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    return QTableView::eventFilter(watched, event);
}

void EntryListView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Another font: every text is measured again.
    if (event->type() == QEvent::FontChange && m_fit) {
        m_fit.reset();
        fitEntries();
    }
}

} // namespace rokutama
