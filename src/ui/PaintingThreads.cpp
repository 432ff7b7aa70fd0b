#include "PaintingThreads.h"

#include <QThreadPool>
#include <QtGlobal>

namespace rokutama {

void keepPaintingOnItsThread()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    // Qt 6.4 and 6.5 paint on the threads of the global pool, so the pool has one. Nothing of
    // the program uses that pool: its own work runs on Parallel.h's helpers and pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#else
    // From Qt 6.6 on painting has a pool of its own (QGuiApplicationPrivate::qtGuiThreadPool),
    // which no public call limits; this variable, read once when painting first asks for the
    // pool, keeps painting on the thread that paints. A value the user set is left alone.
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
#endif
}

} // namespace rokutama
