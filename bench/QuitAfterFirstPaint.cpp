#include "QuitAfterFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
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
        // The paint and the flush to the screen finish in this pass of the event loop; the
        // loop ends in the next one. exit(), not quit(): quit() closes the windows first, and
        // the main window would ask whether to end.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
}

} // namespace rokutama::bench
