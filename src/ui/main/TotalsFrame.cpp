/*
 * Paints a captioned group border and makes the widget known to assistive technology as a group.
 * The caption is held once and passed on as the accessible name whenever it is set, so the painted
 * and the spoken name stay alike.
 */
#include "TotalsFrame.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace rokutama {

namespace {

// To assistive technology a totals frame is a group named by its caption, as a group box is.
QAccessibleInterface* frameAsGroup(const QString& className, QObject* object)
{
    if (className == QLatin1String(TotalsFrame::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    // Null leaves the object to Qt's other accessibility factories.
    return nullptr;
}

} // namespace

TotalsFrame::TotalsFrame(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
    // The static's initialiser runs with the first frame only, so the factory is installed once
    // for all frames.
    static const bool installed = [] {
        QAccessible::installFactory(frameAsGroup);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(caption);
}

void TotalsFrame::setCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    update();
}

void TotalsFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // The top line runs through the middle of the caption: with a text height of 14 it lies at y
    // 7.
    const int line = metrics.height() / 2;
    const QRect border = rect().adjusted(0, line, -1, -1);
    // Etched: a dark line with a light one beside it.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(border.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(border.adjusted(1, 1, 0, 0));
    if (m_caption.isEmpty())
        return;
    const QRect text(6, 0, metrics.horizontalAdvance(m_caption) + 4, metrics.height());
    // Painted after the border to blank out the line behind the caption, with 2 pixels to spare on
    // either side.
    painter.fillRect(text, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter, m_caption);
}

} // namespace rokutama
