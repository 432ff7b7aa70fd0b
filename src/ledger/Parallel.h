#pragma once

// The one way the diary's code runs work on several threads. Every loop over pieces of work
// (blocks of slots, stretches of a file, parts of a long text) goes through Parallel::forEach;
// the threads behind it are the program's helpers (HelperThreads), started once and kept.

#include "HelperThreads.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace rokutama::Parallel {

// The threads that work may use: one per core, at least one.
inline int threads()
{
    return std::max(1, QThread::idealThreadCount());
}

// Runs work(k) for every k in [0, count), on up to `threads` threads, the calling thread among
// them, each taking the next k that is left; returns when every work(k) has returned, and what
// they wrote is then seen by the calling thread. With `threads` below 2 or a single piece, the
// calling thread runs them all in order.
template <typename Work> void forEach(std::size_t count, int threads, Work&& work)
{
    const int used = int(std::min<std::size_t>(count, std::size_t(std::max(1, threads))));
    if (used <= 1) {
        for (std::size_t k = 0; k < count; ++k)
            work(k);
        return;
    }
    std::atomic<std::size_t> next{0};
    withHelpers(used, [&](std::size_t) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(k);
    });
}

} // namespace rokutama::Parallel
