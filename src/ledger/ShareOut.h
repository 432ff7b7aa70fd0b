#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace rokutama {

// Runs work(k) for every k in [0, n) on up to `threads` threads, the calling one among them,
// each thread taking the next k that is left; returns when all are done. Left only for the CSV
// import, until it runs on Parallel::forEach as the rest does: new code uses Parallel.h.
template <typename Work> void shareOut(std::size_t n, int threads, Work&& work)
{
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < n;)
            work(k);
    };
    std::vector<std::thread> pool;
    const int others = std::min<int>(threads, int(std::min<std::size_t>(n, 1024))) - 1;
    pool.reserve(std::size_t(std::max(0, others)));
    for (int t = 0; t < others; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
}

} // namespace rokutama
