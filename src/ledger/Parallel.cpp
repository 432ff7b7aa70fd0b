#include "Parallel.h"

#include <QThread>
#include <QThreadPool>

#include <deque>
#include <mutex>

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
    // The tasks go through a queue of the program's own, under a lock of the standard
    // library: what the calling thread did before is then seen by the task (also by
    // ThreadSanitizer, which does not see into Qt's own locks).
    static std::mutex mutex;
    static std::deque<std::function<void()>> tasks;
    // The program's own pool, apart from Qt's global one (which Qt may paint on) and from the
    // helpers (whose loops a task aside may use). Destroyed when the program ends, after
    // waiting for what is still running.
    static QThreadPool pool;
    {
        const std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    // Each run takes the first task waiting, so that they are begun in the order they came.
    pool.start([] {
        std::function<void()> next;
        {
            const std::lock_guard lock(mutex);
            next = std::move(tasks.front());
            tasks.pop_front();
        }
        next();
    });
}

} // namespace detail

} // namespace rokutama::Parallel
