#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QList>

class QAbstractSeries;
class QChart;

namespace rokutama {

// The bars of the balance chart, all in one item of the chart: each bar a rectangle from 0 up
// (or down) to its balance, in the colour of its sign, placed by the axes of a series of the
// chart and placed again whenever the chart lays out its plot area. One item paints every bar
// with a few rectangle fills, where a series of the chart would build a path, a legend marker
// and a set of connections of its own. Pointing at a bar tells which one.
class GraphBars : public QGraphicsObject {
    Q_OBJECT
public:
    // A bar in the values of the axes: [left, right) on the date axis, balance on the amounts.
    struct Value {
        double left = 0, right = 0, balance = 0;
    };
    // A bar as painted, in the chart's coordinates.
    struct Shown {
        QRectF rect;
        bool win = false;
    };

    // The bars are placed by the axes that `placedBy` is attached to; the item lies on the
    // chart above its grid and axes and below its series.
    GraphBars(QChart* chart, QAbstractSeries* placedBy, const QColor& win, const QColor& loss);

    void setBars(QList<Value> bars);
    // Every bar drawn (a bar of balance 0 is none), as the next paint paints them.
    const QList<Shown>& shown() const;
    // The bar painted at a point of the chart, or -1.
    qsizetype barAt(const QPointF& point) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

Q_SIGNALS:
    // The pointer came onto the bar around x of the date axis (inside), or left every bar.
    void pointed(double x, bool inside);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void plotAreaChanged(const QRectF& plotArea);
    void point(qsizetype bar);
    QImage picture(qreal ratio, const QPointF& offset);

    QChart* m_chart;
    QAbstractSeries* m_placedBy;
    QColor m_win, m_loss;
    QRectF m_plotArea;
    QList<Value> m_values;
    mutable QList<Shown> m_shown;
    mutable bool m_placed = false;
    qsizetype m_pointed = -1;
    // The bars as last painted, and where and for which device.
    QImage m_picture;
    QPointF m_pictureAt, m_pictureOffset;
    qreal m_pictureRatio = 0;
    bool m_pictureStale = true;
};

} // namespace rokutama
