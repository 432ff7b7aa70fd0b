#include "QuitAfterFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace rokutama::bench {

QuitAfterFirstPaint::QuitAfterFirstPaint(QWidget* window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
}

bool QuitAfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_window) {
        m_painted = true;
        // The loop ends when this pass of it is through: the paint and the flush to the
        // screen finish in it, and what a window puts off until it has been painted (a timer
        // started from its paint) is not counted. exit(), not quit(): quit() closes the
        // windows first, and the main window would ask whether to end.
        QCoreApplication::exit(0);
    }
    return false;
}

} // namespace rokutama::bench
