#include "Parallel.h"

#include <QThread>
#include <QThreadPool>

namespace rokutama::Parallel {

int threads()
{
    // idealThreadCount asks the system each time.
    static const int count = std::clamp(QThread::idealThreadCount(), 1, ParallelSizes::MostThreads);
    return count;
}

namespace detail {

void startAside(std::function<void()> task)
{
    // The program's own pool, apart from Qt's global one (which Qt may paint on) and from the
    // helpers (whose loops a task aside may use). Destroyed when the program ends, after
    // waiting for what is still running.
    static QThreadPool pool;
    pool.start(std::move(task));
}

} // namespace detail

} // namespace rokutama::Parallel
