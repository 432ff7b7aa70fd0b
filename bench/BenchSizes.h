#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace rokutama::bench {

// A year of play, many years in one file, and an imported export of a million entries.
inline void diarySizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("entries")->Arg(365)->Arg(100'000)->Arg(1'000'000);
    b->Unit(benchmark::kMillisecond);
}

// For benchmarks that time only part of an iteration (UseManualTime).
using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace rokutama::bench
