// The bars of the balance chart paint their own picture, each pixel covered by the share of its
// area that a bar covers, wherever the view only moves them; a turned or scaled view falls back
// to the painter's antialiased fills. Both must give the same picture.

#include "ui/analysis/GraphBars.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace rokutama;

class TestGraphBars : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownCoverageMatchesPainterFills_data();
    void ownCoverageMatchesPainterFills();
};

namespace {

const QColor Win(0, 0, 255);
const QColor Loss(255, 0, 0);

// The largest difference of one channel between two pictures of the same size, inside `area`.
int largestDifference(const QImage& a, const QImage& b, const QRect& area)
{
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])),
                                std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

// How many pixels a picture covers at all.
int coveredPixels(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        covered += int(std::count_if(p, p + image.width(), [](QRgb c) { return qAlpha(c) != 0; }));
    }
    return covered;
}

} // namespace

void TestGraphBars::ownCoverageMatchesPainterFills_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QSizeF>("chartSize");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("offset");

    // Bars narrower than a pixel share pixels with their neighbours; wide ones cover many
    // whole pixels; an offset of a fraction of a pixel moves every edge off the grid.
    QTest::newRow("a year, bars of about a pixel") << 365 << QSizeF(640, 300) << 1.0 << QPointF();
    QTest::newRow("a year, bars under a pixel") << 365 << QSizeF(300, 200) << 1.0 << QPointF();
    QTest::newRow("a month, wide bars, moved") << 31 << QSizeF(500, 260) << 1.0
                                               << QPointF(0.37, 0.61);
    QTest::newRow("a year at twice the pixels") << 365 << QSizeF(640, 300) << 2.0 << QPointF();
    QTest::newRow("a month at three times, moved") << 31 << QSizeF(420, 240) << 3.0
                                                   << QPointF(0.25, 0.5);
}

void TestGraphBars::ownCoverageMatchesPainterFills()
{
    QFETCH(int, days);
    QFETCH(QSizeF, chartSize);
    QFETCH(qreal, scale);
    QFETCH(QPointF, offset);

    QChart chart;
    auto* series = new QLineSeries;
    chart.addSeries(series);
    auto* dates = new QValueAxis;
    auto* amounts = new QValueAxis;
    dates->setRange(0, days);
    amounts->setRange(-60000, 60000);
    chart.addAxis(dates, Qt::AlignBottom);
    chart.addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(dates);
    series->attachAxis(amounts);
    chart.legend()->hide();
    chart.setGeometry(QRectF(QPointF(), chartSize));
    chart.layout()->activate();
    QVERIFY(chart.plotArea().width() > 0);

    // Wins and losses of every size, a day without play now and then.
    QList<GraphBars::Value> values;
    for (int day = 0; day < days; ++day) {
        const double balance = day % 7 == 3 ? 0 : ((day * 7919) % 110001) - 55000.5;
        values.append({double(day), day + 1.0, balance});
    }
    GraphBars bars(&chart, series, Win, Loss);
    bars.setBars(values);
    QVERIFY(!bars.shown().isEmpty());

    const QSize pixels = (chartSize * scale).toSize();
    const auto paintBars = [&](QImage& image, bool byScaling) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (byScaling) {
            // A view that scales: the painter's fills.
            painter.scale(scale, scale);
            if (scale == 1.0)
                painter.rotate(1e-9); // turned by next to nothing: still not a plain move
        }
        painter.translate(offset);
        bars.paint(&painter, nullptr, nullptr);
    };

    // The item's own picture, on a device of `scale` pixels a point.
    QImage own(pixels, QImage::Format_ARGB32_Premultiplied);
    own.setDevicePixelRatio(scale);
    paintBars(own, false);
    // The same through the painter's antialiased fills, scaled by the view.
    QImage filled(pixels, QImage::Format_ARGB32_Premultiplied);
    paintBars(filled, true);

    QVERIFY(coveredPixels(filled) > 0);
    QVERIFY(coveredPixels(own) > 0);
    // The item's picture ends at the plot area rounded to whole pixels, as the clipping of the
    // chart's series does, so the pixels on the plot area's edge are left out. Elsewhere the
    // two differ by one step of coverage at most, and by the rounding of the two blends where
    // neighbouring bars share a pixel (a few of 255).
    const QRect inside =
        QRectF((chart.plotArea().topLeft() + offset) * scale, chart.plotArea().size() * scale)
            .toAlignedRect()
            .adjusted(1, 1, -1, -1)
            .intersected(own.rect());
    const int difference = largestDifference(own, filled, inside);
    QVERIFY2(difference <= 4, qPrintable(u"a channel differs by %1"_s.arg(difference)));
}

QTEST_MAIN(TestGraphBars)
#include "tst_graphbars.moc"
