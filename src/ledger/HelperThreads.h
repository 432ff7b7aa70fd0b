#pragma once

#include <cstddef>
#include <functional>

namespace rokutama::Parallel::detail {

// Runs work(0) on the calling thread and work(t), t in [1, threads), on threads that help it
// and stay alive between calls, waiting for the next. Each t runs at most once, and only on a
// helper that comes while the calling thread is still at work: one that comes after it is
// through runs nothing. So each work(t) takes its share from what is left of the work (pieces
// taken one after another until none is) and work(0) alone may do all of it. Returns when the
// calling thread is through and every work(t) begun has returned; what they wrote is then
// seen by the calling thread.
//
// The helpers are woken all at once, and the calling thread sets to work at once. Handing
// each helper its share through a thread pool woke them one after another, each waking taking
// the pool's lock from the calling thread: on a virtual machine the calling thread spent more
// time starting a dozen helpers than counting its share of a million entries.
void withHelpers(int threads, const std::function<void(std::size_t)>& work);

} // namespace rokutama::Parallel::detail
