#pragma once

#include <benchmark/benchmark.h>

namespace rokutama::bench {

// A year of play, many years in one file, and an imported export of a million entries.
inline void diarySizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("entries")->Arg(365)->Arg(100'000)->Arg(1'000'000);
    b->Unit(benchmark::kMillisecond);
}

} // namespace rokutama::bench
