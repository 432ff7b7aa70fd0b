/*
 * Draws the program's icon and toolbar pictures with QPainter instead of loading image files. Each
 * drawing starts from a transparent pixmap and paints from back to front, so the order of the
 * calls decides what covers what. The program picture scales with the size asked for, while the
 * toolbar pictures use fixed coordinates on a 16 x 16 grid.
 */
#include "Pictures.h"

#include "ui/DeferredIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace rokutama::Pictures {

using namespace Qt::StringLiterals;

namespace {

// A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// Coordinates and pen widths are fractions of the size, so one drawing serves all sizes; the
// outline is 1 pixel wide at 32 and half a pixel at 16.
QPixmap programPicture(int size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The centre lies up and to the left of the ball's middle, which puts the highlight there and
    // the dark rim at the lower right.
    QRadialGradient silver(QPointF(s * 0.35, s * 0.3), s * 0.7);
    silver.setColorAt(0.0, QColor(255, 255, 255));
    silver.setColorAt(0.45, QColor(200, 200, 205));
    silver.setColorAt(1.0, QColor(96, 96, 104));
    p.setPen(QPen(QColor(80, 80, 88), s / 32.0));
    p.setBrush(silver);
    p.drawEllipse(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94));

    // The dollar sign: an S drawn as a path, crossed by a vertical stroke.
    QPainterPath sign;
    // Three curves, each starting where the last ended: from the upper right over to the left,
    // across the middle to the right, and back to the lower left.
    sign.moveTo(s * 0.68, s * 0.32);
    sign.cubicTo(s * 0.60, s * 0.22, s * 0.32, s * 0.22, s * 0.33, s * 0.38);
    sign.cubicTo(s * 0.34, s * 0.52, s * 0.66, s * 0.46, s * 0.67, s * 0.62);
    sign.cubicTo(s * 0.68, s * 0.78, s * 0.38, s * 0.80, s * 0.31, s * 0.68);
    // With a brush still set, drawPath() would close the open S and fill it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 0, 0), s * 0.11, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(sign);
    p.setPen(QPen(QColor(255, 0, 0), s * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.5, s * 0.14), QPointF(s * 0.5, s * 0.86));
    return pixmap;
}

// Until the application has an icon, each call makes a new deferred one; later calls share the one
// that is set.
QIcon programIcon()
{
    // The program sets it as the application's icon when it starts: it is drawn once.
    const QIcon set = QGuiApplication::windowIcon();
    if (!set.isNull())
        return set;
    // Drawn when a window first shows it: under some window systems never.
    return QIcon(new DeferredIconEngine([] {
        QIcon icon;
        icon.addPixmap(programPicture(16));
        icon.addPixmap(programPicture(32));
        return icon;
    }));
}

QPixmap newSheet()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    QPolygon sheet({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.setBrush(QColor(192, 192, 192));
    // This triangle fills the corner that the sheet's outline cuts off between (10, 1) and (13,
    // 4).
    p.drawPolygon(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
    return pixmap;
}

QPixmap openFolder()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(224, 176, 32)); // the back of the folder
    p.drawPolygon(QPolygon({{1, 5}, {4, 5}, {5, 6}, {11, 6}, {11, 14}, {1, 14}}));
    p.setBrush(QColor(255, 224, 64)); // the lid, opening forwards
    p.drawPolygon(QPolygon({{3, 9}, {15, 9}, {12, 14}, {1, 14}}));
    QPainterPath arrow;
    arrow.moveTo(7, 5);
    arrow.cubicTo(8, 1, 12, 1, 13, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1.2));
    p.drawPath(arrow);
    p.setBrush(Qt::black);
    // The arrow's head: its base is centred on (13, 4), where the curve ends, and its tip points
    // down.
    p.drawPolygon(QPolygonF({{11.0, 4.0}, {15.0, 4.0}, {13.0, 7.0}}));
    return pixmap;
}

QPixmap floppyDisk()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(0, 0, 128));
    p.drawPolygon(QPolygon({{1, 1}, {14, 1}, {14, 14}, {3, 14}, {1, 12}}));
    p.setBrush(Qt::white); // the label
    // With a one-pixel pen, drawRect() covers one pixel more than the width and height given: here
    // x 3 to 12 and y 2 to 7. The shutter below thus ends at y 14, on the disk's lower edge.
    p.drawRect(3, 2, 9, 5);
    p.setBrush(QColor(192, 192, 192)); // the shutter
    p.drawRect(4, 10, 7, 4);
    // fillRect() draws no outline, so this is exactly 2 x 2 pixels.
    p.fillRect(8, 11, 2, 2, QColor(0, 0, 128));
    return pixmap;
}

QPixmap deleteCross()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return pixmap;
}

QPixmap exitDoor()
{
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(QColor(128, 128, 128)); // the door frame
    p.drawRect(6, 1, 8, 14);
    p.setBrush(QColor(160, 96, 32)); // the door, swung open towards the viewer
    p.drawPolygon(QPolygon({{6, 1}, {10, 3}, {10, 15}, {6, 15}}));
    p.fillRect(9, 8, 1, 2, QColor(255, 224, 64));
    // Turned on only now: the door keeps its sharp pixel edges and just the arrow is smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 255), 1.5));
    p.drawLine(QPointF(1, 8), QPointF(5, 8));
    p.setBrush(QColor(0, 0, 255));
    p.drawPolygon(QPolygonF({{1.0, 8.0}, {3.5, 5.5}, {3.5, 10.5}}));
    return pixmap;
}

} // namespace rokutama::Pictures
