#pragma once

// Reading a large text in stretches on several threads, for the data file and the CSV import.
// The bytes are cut into stretches of about the same size; each is read on a thread of its own
// from the first record start its reader finds at or after its nominal start, and the
// stretches are then joined in order on the calling thread. What makes a stretch fit to be
// taken, and what is read in its place when it is not, is the caller's: both readers take a
// stretch only where it begins where the rows joined before it ended, and read the rest as the
// sequential reader does, so the result is always that of reading from start to end.

#include "ledger/Parallel.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace rokutama::StretchReader {

// The bytes [from, total) cut into stretches of `chunk` bytes (the last one shorter).
struct Cut {
    qint64 from = 0;
    qint64 total = 0;
    qint64 chunk = 1;

    std::size_t count() const
    {
        return total <= from ? 0 : std::size_t((total - from + chunk - 1) / chunk);
    }
    // Where stretch k should begin, and where the next one should.
    qint64 nominal(std::size_t k) const { return from + qint64(k) * chunk; }
    qint64 nominalEnd(std::size_t k) const { return std::min(total, nominal(k + 1)); }
};

// The stretch's size: a few stretches per thread, so that a thread that is done early takes
// another, but no smaller than `least`.
inline qint64 chunkSize(qint64 bytes, int threads, qint64 least)
{
    return std::max<qint64>(least, bytes / (4 * qint64(std::max(1, threads))) + 1);
}

enum class Join {
    AsRead,   // each stretch joined as soon as it and every one before it are read
    AfterAll, // every stretch read first (a reader that learns something of the whole text
              // from all of them, as whether it is UTF-8)
};

// Runs read(k) for every stretch k in [0, count) through Parallel::forEach on up to `threads`
// threads, and join(k) for each in order on the calling thread. Once join(k) returns false,
// no stretch after k is read any more, nor joined: the caller reads the rest its own way.
// Returns the number of stretches joined.
template <typename Read, typename JoinStretch>
std::size_t readAndJoin(std::size_t count, int threads, Join when, Read&& read, JoinStretch&& join)
{
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t k = 0; k < count; ++k)
        done[k].store(false, std::memory_order_relaxed);
    std::atomic<std::size_t> readTo{count}; // no stretch from here on is read
    std::size_t joined = 0;                 // the calling thread's alone
    bool stopped = false;
    const auto joinReady = [&] {
        while (!stopped && joined < count && done[joined].load(std::memory_order_acquire)) {
            if (!join(joined)) {
                stopped = true;
                readTo.store(0, std::memory_order_relaxed);
                return;
            }
            ++joined;
        }
    };
    const Qt::HANDLE caller = QThread::currentThreadId();
    Parallel::forEach(count, threads, [&](std::size_t k) {
        if (k < readTo.load(std::memory_order_relaxed))
            read(k);
        done[k].store(true, std::memory_order_release);
        if (when == Join::AsRead && QThread::currentThreadId() == caller)
            joinReady();
    });
    joinReady();
    return joined;
}

} // namespace rokutama::StretchReader
