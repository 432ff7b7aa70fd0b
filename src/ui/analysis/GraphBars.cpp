#include "GraphBars.h"

#include <QAbstractSeries>
#include <QChart>
#include <QGraphicsSceneHoverEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace rokutama {

namespace {

// Between the chart's axes (z 3 and below) and its series (z 4), as the series of bars were.
constexpr qreal BarsZ = 3.5;
// Each side of a bar leaves this share of its day (or month) free.
constexpr double Gap = 0.15;

} // namespace

GraphBars::GraphBars(QChart* chart, QAbstractSeries* placedBy, const QColor& win,
                     const QColor& loss)
    : QGraphicsObject(chart), m_chart(chart), m_placedBy(placedBy), m_win(win), m_loss(loss),
      m_plotArea(chart->plotArea())
{
    setZValue(BarsZ);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemHasNoContents, false);
    connect(chart, &QChart::plotAreaChanged, this, &GraphBars::plotAreaChanged);
}

void GraphBars::setBars(QList<Value> bars)
{
    m_values = std::move(bars);
    m_placed = false;
    m_pictureStale = true;
    m_pointed = -1;
    update();
}

void GraphBars::plotAreaChanged(const QRectF& plotArea)
{
    prepareGeometryChange();
    m_plotArea = plotArea;
    m_placed = false;
    m_pictureStale = true;
    update();
}

const QList<GraphBars::Shown>& GraphBars::shown() const
{
    if (m_placed)
        return m_shown;
    // The axes map values to the chart linearly: two points give the scale of both.
    const QPointF origin = m_chart->mapToPosition(QPointF(0, 0), m_placedBy);
    const QPointF unit = m_chart->mapToPosition(QPointF(1, 1), m_placedBy) - origin;
    m_shown.clear();
    m_shown.reserve(m_values.size());
    for (const Value& v : std::as_const(m_values)) {
        if (v.balance == 0)
            continue;
        const double gap = (v.right - v.left) * Gap;
        const QPointF a(origin.x() + (v.left + gap) * unit.x(), origin.y());
        const QPointF b(origin.x() + (v.right - gap) * unit.x(), origin.y() + v.balance * unit.y());
        m_shown.append({QRectF(a, b).normalized(), v.balance > 0});
    }
    m_placed = true;
    return m_shown;
}

qsizetype GraphBars::barAt(const QPointF& point) const
{
    const QList<Shown>& bars = shown();
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (bars[i].rect.contains(point))
            return i;
    }
    return -1;
}

QRectF GraphBars::boundingRect() const
{
    return m_plotArea;
}

void GraphBars::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QTransform& world = painter->worldTransform();
    const QPaintEngine* engine = painter->paintEngine();
    if (world.type() > QTransform::TxTranslate || !engine ||
        engine->type() != QPaintEngine::Raster) {
        // A turned or scaled view, or a drawing that is not a picture (an SVG file): the
        // painter's own fills, a rectangle a bar.
        for (const Shown& bar : shown())
            painter->fillRect(bar.rect, bar.win ? m_win : m_loss);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QPointF offset(world.dx(), world.dy());
    if (m_pictureStale || ratio != m_pictureRatio || offset != m_pictureOffset) {
        m_picture = picture(ratio, offset);
        m_pictureStale = false;
        m_pictureRatio = ratio;
        m_pictureOffset = offset;
    }
    if (!m_picture.isNull())
        painter->drawImage(m_pictureAt, m_picture);
}

QImage GraphBars::picture(qreal ratio, const QPointF& offset)
{
    // The bars in the device's pixels, each pixel covered by the share of its area that a bar
    // covers, as an antialiased fill covers it. The painter's own antialiased fill of a tall
    // bar hands its rows to the thread pool in pieces and waits for them, a bar at a time;
    // one picture of every bar is blended once.
    // The picture ends at the plot area, rounded to whole pixels, as the series' clipping does.
    const QList<Shown>& bars = shown();
    const QRect area =
        QRectF(m_plotArea.topLeft() * ratio + offset * ratio, m_plotArea.size() * ratio).toRect();
    m_pictureAt = QPointF(area.topLeft()) / ratio - offset;
    if (bars.isEmpty() || area.isEmpty())
        return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Over what is there already: the edge of the neighbouring bar may share a pixel.
    const auto over = [](QRgb src, QRgb& dst) {
        if (dst == 0) {
            dst = src;
            return;
        }
        const uint keep = 255 - qAlpha(src);
        const auto mix = [keep](uint s, uint d) { return s + (d * keep + 127) / 255; };
        dst = qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)),
                    mix(qBlue(src), qBlue(dst)), mix(qAlpha(src), qAlpha(dst)));
    };
    for (const Shown& bar : bars) {
        const QRectF r(bar.rect.topLeft() * ratio + offset * ratio - QPointF(area.topLeft()),
                       bar.rect.size() * ratio);
        const QRgb colour = (bar.win ? m_win : m_loss).rgb();
        const int left = std::max(0, int(std::floor(r.left())));
        const int right = std::min(image.width(), int(std::ceil(r.right())));
        const int top = std::max(0, int(std::floor(r.top())));
        const int bottom = std::min(image.height(), int(std::ceil(r.bottom())));
        if (left >= right || top >= bottom)
            continue;
        // The share of each column the bar covers; the rows between the first and the last
        // are covered whole.
        QVarLengthArray<double, 8> wide(right - left);
        for (int x = left; x < right; ++x)
            wide[x - left] = std::min(r.right(), x + 1.0) - std::max(r.left(), double(x));
        const auto pixel = [colour](double share) {
            const int alpha = qRound(255 * std::clamp(share, 0.0, 1.0));
            return qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        };
        QVarLengthArray<QRgb, 8> whole(right - left);
        for (int x = left; x < right; ++x)
            whole[x - left] = pixel(wide[x - left]);
        for (int y = top; y < bottom; ++y) {
            const double high = std::min(r.bottom(), y + 1.0) - std::max(r.top(), double(y));
            QRgb* line = pixels + qsizetype(y) * stride + left;
            for (int i = 0; i < right - left; ++i) {
                const QRgb src = high >= 1.0 ? whole[i] : pixel(wide[i] * high);
                if (qAlpha(src) != 0)
                    over(src, line[i]);
            }
        }
    }
    return image;
}

void GraphBars::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    point(barAt(event->pos()));
}

void GraphBars::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    point(barAt(event->pos()));
}

void GraphBars::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    point(-1);
}

void GraphBars::point(qsizetype bar)
{
    if (bar == m_pointed)
        return;
    m_pointed = bar;
    if (bar < 0) {
        Q_EMIT pointed(0, false);
        return;
    }
    const QRectF& rect = m_shown[bar].rect;
    Q_EMIT pointed(m_chart->mapToValue(rect.center(), m_placedBy).x(), true);
}

} // namespace rokutama
