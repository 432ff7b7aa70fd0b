#include "OneLineDelegate.h"

#include "ui/FittingCellText.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <functional>
#include <iterator>
#include <string_view>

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

// The characters of amounts ("-1,234"), rates ("56.7%") and days ("6,000 (2000/01/06)").
constexpr char16_t FigureChars[] = u"0123456789,-.%()/ ";

} // namespace

OneLineDelegate::OneLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

OneLineDelegate::~OneLineDelegate() = default;

bool OneLineDelegate::figureIndexes(const QString& text, QVarLengthArray<qint8, 32>& indexes)
{
    static_assert(std::size(FigureChars) - 1 == FigureCharCount);
    // Blanks at either end are left to the layout, which leaves them out of the width.
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ')
        return false;
    indexes.clear();
    for (QChar c : text) {
        const char16_t* at =
            std::char_traits<char16_t>::find(FigureChars, FigureCharCount, c.unicode());
        if (!at)
            return false;
        indexes.append(qint8(at - FigureChars));
    }
    return true;
}

std::shared_ptr<const OneLineDelegate::Figures> OneLineDelegate::figuresOf(const QFont& font)
{
    static QHash<QString, std::shared_ptr<const Figures>> learnt;
    const QString key = font.key();
    if (auto found = learnt.constFind(key); found != learnt.constEnd())
        return *found;
    auto figures = std::make_shared<Figures>();
    learnt.insert(key, figures);

    // Every character followed once by every character (a de Bruijn sequence of pairs).
    QList<qint8> order;
    {
        constexpr int k = FigureCharCount;
        int a[2 * k + 2] = {};
        const std::function<void(int, int)> walk = [&](int t, int p) {
            if (t > 2) {
                if (2 % p == 0)
                    for (int j = 1; j <= p; ++j)
                        order.append(qint8(a[j]));
                return;
            }
            a[t] = a[t - p];
            walk(t + 1, p);
            for (int j = a[t - p] + 1; j < k; ++j) {
                a[t] = j;
                walk(t + 1, t);
            }
        };
        walk(1, 1);
        order.append(order.constFirst());
    }
    QString pairs;
    pairs.reserve(order.size());
    for (qint8 c : std::as_const(order))
        pairs.append(QChar(FigureChars[c]));

    QTextLayout layout(pairs, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return figures;
    line.setLineWidth(WideLine);
    line.setPosition(QPointF(0, 0));
    const bool single = !layout.createLine().isValid();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!single || runs.size() != 1)
        return figures;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs.size() != order.size() || positions.size() != order.size() || positions[0].x() != 0)
        return figures;
    bool seen[FigureCharCount] = {};
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int c = order[i];
        const qreal advance =
            (i + 1 < order.size() ? positions[i + 1].x() : line.horizontalAdvance()) -
            positions[i].x();
        if (positions[i].y() != positions[0].y())
            return figures;
        if (!seen[c]) {
            seen[c] = true;
            figures->glyph[c] = glyphs[i];
            figures->advance[c] = advance;
        } else if (figures->glyph[c] != glyphs[i] || figures->advance[c] != advance) {
            return figures; // kerned or substituted beside some other character
        }
    }
    // Drawn from the font's first face, as the layout draws them.
    if (!(runs[0].rawFont() == QRawFont::fromFont(font)))
        return figures;
    figures->ascent = positions[0].y();
    figures->height = layout.boundingRect().size().toSize().height();
    figures->usable = true;
    return figures;
}

const OneLineDelegate::Line& OneLineDelegate::line(const QString& text, const QFont& font) const
{
    if (!(font == m_font) || font.resolveMask() != m_font.resolveMask()) {
        m_lines.clear();
        m_font = font;
        m_figures.reset();
        m_figureFont = QRawFont();
    }
    auto found = m_lines.constFind(text);
    if (found != m_lines.constEnd())
        return **found;
    if (m_lines.size() >= KeptLines)
        m_lines.clear();
    auto laid = std::make_shared<Line>();
    QVarLengthArray<qint8, 32> figures;
    const bool ofFigures = figureIndexes(text, figures);
    if (ofFigures) {
        if (!m_figures) {
            m_figures = figuresOf(font);
            m_figureFont = m_figures->usable ? QRawFont::fromFont(font) : QRawFont();
        }
    }
    if (ofFigures && m_figures->usable) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(figures.size());
        positions.reserve(figures.size());
        qreal x = 0;
        for (qint8 c : figures) {
            glyphs.append(m_figures->glyph[c]);
            positions.append(QPointF(x, m_figures->ascent));
            x += m_figures->advance[c];
        }
        laid->glyphs.setRawFont(m_figureFont);
        laid->glyphs.setGlyphIndexes(glyphs);
        laid->glyphs.setPositions(positions);
        laid->naturalWidth = x;
        laid->advance = x;
        laid->height = m_figures->height;
        return **m_lines.insert(text, std::move(laid));
    }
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
        if (laid->layout)
            laid->layout->draw(painter, QPointF(x, block.top()));
        else
            painter->drawGlyphRun(QPointF(x, block.top()), laid->glyphs);
    }
    painter->restore();
}

} // namespace rokutama
