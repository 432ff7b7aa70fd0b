#pragma once

// The one way the diary's code runs work on several threads. Every loop over pieces of work
// (blocks of slots, stretches of a file, parts of a long text) goes through Parallel::forEach;
// blocks made ahead and used in order (the bytes of a file being saved) go through
// Parallel::orderedBlocks. The threads behind both are the program's helpers (HelperThreads),
// started once and kept. A task that runs beside the calling thread while it does something
// else (figures worked out ahead, an old file let go) goes to Parallel::runAside, on a pool of
// the program's own. The sizes from which work is worth sharing out are in ParallelSizes.h.
//
// These may be called from work that runs on a helper (one loop inside another): the inner
// call then shares its pieces with the helpers that are free, and its calling thread does
// those that none takes.

#include "HelperThreads.h"
#include "ParallelSizes.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace rokutama::Parallel {

// The threads that work may use: one per core, at least one, at most
// ParallelSizes::MostThreads. Asked of the system once.
int threads();

// How many shares forEach makes of `count` pieces on `threads` threads: each share is one
// thread's, and runs on one thread at a time.
inline int shares(std::size_t count, int threads)
{
    return int(
        std::max<std::size_t>(1, std::min<std::size_t>(count, std::size_t(std::max(1, threads)))));
}

// Runs work(k) for every k in [0, count), on up to `threads` threads, the calling thread among
// them, each taking the next k that is left; returns when every work(k) has returned, and what
// they wrote is then seen by the calling thread. With `threads` below 2 or a single piece, the
// calling thread runs them all in order.
//
// work(k, share) is also accepted: `share`, in [0, shares(count, threads)), is the share of the
// thread at work, for a part of the result that is its own (no two threads are ever at one
// share at once; the calling thread's is share 0).
//
// An exception from a work(k) stops the loop: no piece begins after it, those begun are
// waited for, and the first exception leaves forEach on the calling thread.
template <typename Work> void forEach(std::size_t count, int threads, Work&& work)
{
    constexpr bool withShare = std::is_invocable_v<Work&, std::size_t, std::size_t>;
    const auto call = [&work](std::size_t k, std::size_t share) {
        if constexpr (withShare)
            work(k, share);
        else
            work(k);
    };
    const int used = shares(count, threads);
    if (used <= 1) {
        for (std::size_t k = 0; k < count; ++k)
            call(k, 0);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    detail::withHelpers(used, [&](std::size_t share) {
        try {
            for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                call(k, share);
        } catch (...) {
            next.store(count, std::memory_order_relaxed);
            const std::lock_guard lock(failing);
            if (!failure)
                failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

// Makes blocks 0, 1, 2, … count-1 and hands them, in that order, to consume on the calling
// thread. make(k, block) makes block k into `block`, a Block of its own that is used again for
// later blocks (so that its room is kept); it runs on the helpers, a few blocks ahead of the
// one consumed, and on the calling thread when the next block is not begun yet. consume(k,
// block) uses it; the Block is not touched again until consume returns. Returns true when
// every block was made and consumed.
//
// A make that returns false stops the run at its block: the blocks before it are still
// consumed, in order, then consume is not called again and orderedBlocks returns false (the
// block that failed is the first that failed in the order of the blocks, whichever thread made
// it). A consume that returns false stops it at once. An exception from either stops it at
// once too and leaves orderedBlocks on the calling thread, once the blocks being made are
// through.
//
// With `threads` below 2, or fewer than three blocks, the calling thread makes each block
// just before it consumes it. make must only read what does not change meanwhile, since it
// may run for several blocks at once.
template <typename Block, typename Make, typename Consume>
bool orderedBlocks(std::size_t count, int threads, Make&& make, Consume&& consume)
{
    threads = shares(count, threads);
    if (threads < 2 || count < 3) {
        Block block;
        for (std::size_t k = 0; k < count; ++k) {
            if (!make(k, block) || !consume(k, block))
                return false;
        }
        return true;
    }

    struct Slot {
        Block block;
        std::size_t index = SIZE_MAX; // the block it holds, or is being made into it
        bool ready = false;
        bool made = false; // make returned true
    };
    // A block ahead for each thread and two to spare: the writer never waits for a block
    // while one is free to be made.
    const std::size_t window = std::size_t(threads) + 2;
    std::vector<Slot> slots(window);
    std::mutex mutex;
    // Helpers wait for room in the window, the calling thread for its next block. Each block
    // consumed wakes one helper: waking them all each time kept the calling thread busy waking
    // threads.
    std::condition_variable room, ready;
    std::size_t taken = 0;    // blocks begun
    std::size_t consumed = 0; // blocks the calling thread is through with
    std::size_t end = count;  // past the first block that failed to be made
    bool stop = false;        // at once, or the calling thread is through
    bool ok = false;          // every block made and consumed
    std::exception_ptr failure;

    // With the lock held: the next block to make into its slot, if the window has room for it.
    const auto takeNext = [&]() -> Slot* {
        if (stop || taken >= end || taken >= consumed + window)
            return nullptr;
        Slot& slot = slots[taken % window];
        slot.index = taken++;
        slot.ready = false;
        return &slot;
    };
    // Makes the block taken into `slot`; with the lock not held.
    const auto makeInto = [&](Slot& slot) {
        bool made = false;
        std::exception_ptr thrown;
        try {
            made = make(slot.index, slot.block);
        } catch (...) {
            thrown = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            slot.made = made;
            slot.ready = true;
            if (!made)
                end = std::min(end, slot.index + 1);
            if (thrown) {
                stop = true;
                if (!failure)
                    failure = thrown;
            }
        }
        ready.notify_one();
        if (!made)
            room.notify_all(); // no block past this one is begun: the helpers are through
    };
    // The calling thread's blocks, in turn, each made here when no helper has begun it.
    const auto consumeAll = [&] {
        for (std::size_t k = 0; k < count; ++k) {
            Slot& slot = slots[k % window];
            for (;;) {
                Slot* own = nullptr;
                {
                    std::unique_lock lock(mutex);
                    if (stop)
                        return false;
                    if (slot.index == k && slot.ready)
                        break;
                    // Block k is taken once its slot says so; until then it is the next to take.
                    if (slot.index != k)
                        own = takeNext();
                    if (!own) {
                        ready.wait(lock, [&] { return stop || (slot.index == k && slot.ready); });
                        continue;
                    }
                }
                makeInto(*own);
            }
            if (!slot.made)
                return false;
            bool used = false;
            try {
                used = consume(k, slot.block);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            if (!used)
                return false;
            {
                const std::lock_guard lock(mutex);
                consumed = k + 1;
            }
            room.notify_one();
        }
        return true;
    };

    detail::withHelpers(threads, [&](std::size_t share) {
        if (share == 0) {
            const bool all = consumeAll();
            {
                const std::lock_guard lock(mutex);
                ok = all;
                stop = true;
            }
            room.notify_all();
            return;
        }
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex);
                room.wait(lock,
                          [&] { return stop || taken >= end || (slot = takeNext()) != nullptr; });
                if (!slot)
                    return;
            }
            makeInto(*slot);
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return ok;
}

namespace detail {
void startAside(std::function<void()> task);
}

// The outcome of a task run aside: what it returned, or the exception it ended in, once it is
// through. An empty Aside (made by default, or once taken) has no task.
template <typename Result> class Aside {
public:
    Aside() = default;

    bool valid() const { return m_state != nullptr; }
    // Waits for the task; its result, or its exception thrown here. The Aside is then empty.
    Result take()
    {
        const std::shared_ptr<State> state = std::move(m_state);
        std::unique_lock lock(state->mutex);
        state->through.wait(lock, [&] { return state->done; });
        if (state->failure)
            std::rethrow_exception(state->failure);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*state->result);
    }

private:
    struct Empty {};
    struct State {
        std::mutex mutex;
        std::condition_variable through;
        bool done = false;
        std::optional<std::conditional_t<std::is_void_v<Result>, Empty, Result>> result;
        std::exception_ptr failure;
    };
    template <typename Task> friend auto runAside(Task&& task);

    std::shared_ptr<State> m_state;
};

// Runs task() on a thread of the program's own pool while the calling thread goes on; the
// Aside gives its result (or its exception) once it is through. The pool's threads are not
// the helpers: a task aside may itself use forEach. Tasks still running when the program ends
// are waited for.
template <typename Task> auto runAside(Task&& task)
{
    using Result = std::invoke_result_t<Task&>;
    Aside<Result> aside;
    aside.m_state = std::make_shared<typename Aside<Result>::State>();
    detail::startAside([state = aside.m_state, task = std::forward<Task>(task)]() mutable {
        decltype(state->result) result;
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<Result>) {
                task();
                result.emplace();
            } else {
                result.emplace(task());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(state->mutex);
            state->result = std::move(result);
            state->failure = failure;
            state->done = true;
        }
        state->through.notify_all();
    });
    return aside;
}

} // namespace rokutama::Parallel
