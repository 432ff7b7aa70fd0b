#include "HelperThreads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace rokutama::Parallel::detail {

namespace {

// One call's work as its helpers see it: the shares not yet taken, and how many helpers are
// at one. Helpers keep it alive, the calling thread's work only while it is open.
class Job {
public:
    Job(const std::function<void(std::size_t)>& work, int threads)
        : m_work(work), m_threads(threads)
    {
    }

    // On a helper: the next share, unless the calling thread is through.
    void help()
    {
        if (m_inside.fetch_add(1, std::memory_order_acquire) & Closed) {
            leave();
            return;
        }
        const int t = m_next.fetch_add(1, std::memory_order_relaxed);
        if (t < m_threads)
            m_work(std::size_t(t));
        leave();
    }

    // On the calling thread, when it is through: no share begins after this, and those begun
    // are waited for.
    void close()
    {
        int inside = m_inside.fetch_or(Closed, std::memory_order_acq_rel) | Closed;
        while (inside != Closed) {
            m_inside.wait(inside, std::memory_order_acquire);
            inside = m_inside.load(std::memory_order_acquire);
        }
    }

private:
    static constexpr int Closed = 1 << 30;

    void leave()
    {
        if (m_inside.fetch_sub(1, std::memory_order_acq_rel) == Closed + 1)
            m_inside.notify_one();
    }

    const std::function<void(std::size_t)>& m_work;
    const int m_threads;
    std::atomic<int> m_next{1};
    std::atomic<int> m_inside{0}; // helpers at a share, plus Closed once it is
};

class Crew {
public:
    static Crew& instance()
    {
        // Never destroyed: its threads wait for work as long as the program runs.
        static Crew* const crew = new Crew;
        return *crew;
    }

    void run(int threads, const std::function<void(std::size_t)>& work)
    {
        const auto job = std::make_shared<Job>(work, threads);
        {
            const std::lock_guard lock(m_mutex);
            hire(threads - 1);
            m_job = job;
        }
        // One waking for all the helpers.
        m_posted.fetch_add(1, std::memory_order_release);
        m_posted.notify_all();
        // The helpers at work are waited for, however the calling thread's share ends: what
        // their work refers to goes with this call.
        struct Closing {
            Job& job;
            ~Closing() { job.close(); }
        } closing{*job};
        work(0);
    }

private:
    // With m_mutex held.
    void hire(int helpers)
    {
        for (; m_hired < helpers; ++m_hired) {
            // A new helper waits for the next work, the one about to be posted included.
            std::thread([this, seen = m_posted.load(std::memory_order_acquire)] {
                serve(seen);
            }).detach();
        }
    }

    [[noreturn]] void serve(unsigned seen)
    {
        for (;;) {
            m_posted.wait(seen, std::memory_order_acquire);
            seen = m_posted.load(std::memory_order_acquire);
            // The latest work: one posted since, if any, is the one to help with.
            std::shared_ptr<Job> job;
            {
                const std::lock_guard lock(m_mutex);
                job = m_job;
            }
            if (job)
                job->help();
        }
    }

    std::mutex m_mutex;
    int m_hired = 0;            // guarded by m_mutex
    std::shared_ptr<Job> m_job; // the latest work, guarded by m_mutex
    std::atomic<unsigned> m_posted{0};
};

} // namespace

void withHelpers(int threads, const std::function<void(std::size_t)>& work)
{
    if (threads <= 1) {
        work(0);
        return;
    }
    Crew::instance().run(threads, work);
}

} // namespace rokutama::Parallel::detail
