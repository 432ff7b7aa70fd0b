/*
 * Supplies the icon for the program's windows. programIcon() prefers the icon set on the
 * application and otherwise has drawProgramIcon() paint one at two sizes, anew on each call, so
 * nothing is cached. Painting pixmaps needs a running QGuiApplication.
 */
#include "ProgramIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

namespace rokutama {

QPixmap drawProgramIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Inset by half a pixel so that a one-pixel outline, centred on this edge, stays inside the
    // pixmap.
    const QRectF ball(0.5, 0.5, size - 1.0, size - 1.0);
    QRadialGradient shine(ball.center() - QPointF(size * 0.18, size * 0.18), size * 0.7);
    shine.setColorAt(0.0, QColor(255, 255, 255));
    shine.setColorAt(0.45, QColor(192, 192, 192));
    shine.setColorAt(1.0, QColor(96, 96, 96));
    painter.setPen(QPen(QColor(64, 64, 64), size >= 24 ? 1.0 : 0.5));
    painter.setBrush(shine);
    painter.drawEllipse(ball);

    QFont font = painter.font();
    font.setBold(true);
    // Three quarters of the picture, but at least 8 pixels: 16 gives 12, 32 gives 24.
    font.setPixelSize(qMax(8, size * 3 / 4));
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, u"$"_s);
    return pixmap;
}

QIcon programIcon()
{
    const QIcon set = QGuiApplication::windowIcon();
    if (!set.isNull())
        return set;
    QIcon drawn;
    drawn.addPixmap(drawProgramIcon(16));
    drawn.addPixmap(drawProgramIcon(32));
    return drawn;
}

} // namespace rokutama
