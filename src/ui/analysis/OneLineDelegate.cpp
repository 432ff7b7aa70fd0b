#include "OneLineDelegate.h"

#include "ui/FittingCellText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace rokutama {

namespace {

// Whether the style's panel of the item draws anything. The common styles (Fusion, Windows)
// draw it only for a selected item or one with a background of its own; Fusion works out its
// outline colours on every call, for each of the table's cells.
bool panelShows(const QStyleOptionViewItem& opt, const QStyle* style)
{
    if ((opt.state & QStyle::State_Selected) || opt.backgroundBrush.style() != Qt::NoBrush)
        return true;
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

// Texts kept by one table before they are all let go: a table of figures shows a few hundred,
// and each change of the diary brings some new ones.
constexpr qsizetype KeptLines = 4096;

constexpr qreal WideLine = 1 << 22;

} // namespace

OneLineDelegate::OneLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

OneLineDelegate::~OneLineDelegate() = default;

const OneLineDelegate::Line& OneLineDelegate::line(const QString& text, const QFont& font) const
{
    if (!(font == m_font) || font.resolveMask() != m_font.resolveMask()) {
        m_lines.clear();
        m_font = font;
    }
    auto found = m_lines.constFind(text);
    if (found != m_lines.constEnd())
        return **found;
    if (m_lines.size() >= KeptLines)
        m_lines.clear();
    auto laid = std::make_shared<Line>();
    laid->layout = std::make_unique<QTextLayout>(text, font);
    QTextLayout& layout = *laid->layout;
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        // Wider than any cell: with the text on one line, its glyphs are where a line as wide
        // as the cell puts them before that line aligns them.
        first.setLineWidth(WideLine);
        first.setPosition(QPointF(0, 0));
        laid->naturalWidth = first.naturalTextWidth();
        laid->advance = first.horizontalAdvance();
    }
    laid->single = !layout.createLine().isValid();
    layout.endLayout();
    laid->height = layout.boundingRect().size().toSize().height();
    return **m_lines.insert(text, std::move(laid));
}

qreal OneLineDelegate::textWidth(const QString& text, const QFont& font) const
{
    if (text.isEmpty())
        return 0;
    const Line& laid = line(text, font);
    // A line's natural width leaves out the blanks it ends with; the font's advance does not.
    if (laid.single && !text.back().isSpace())
        return laid.naturalWidth;
    return QFontMetricsF(font).horizontalAdvance(text);
}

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
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment) &
                                 Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;

    // A text on the left or the right of a cell from left to right (all the tables have) is
    // drawn from its kept line, placed where the cell's own layout would place it; any other
    // is left to the style, which centres a line to the pixel in its own way.
    if (opt.direction != Qt::LeftToRight || (across != Qt::AlignLeft && across != Qt::AlignRight)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Line* laid = opt.text.isEmpty() ? nullptr : &line(opt.text, opt.font);
    if (laid && !(laid->single && laid->naturalWidth <= textRect.width())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    if (panelShows(opt, style))
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (laid) {
        painter->setPen(cellTextColour(opt));
        // Up and down, the text is placed as a block.
        const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto,
                                                opt.displayAlignment & Qt::AlignVertical_Mask,
                                                QSize(textRect.width(), laid->height), textRect);
        const qreal x = across == Qt::AlignRight ? textRect.x() + (textRect.width() - laid->advance)
                                                 : textRect.x();
        laid->layout->draw(painter, QPointF(x, block.top()));
    }
    painter->restore();
}

} // namespace rokutama
