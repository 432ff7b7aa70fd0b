// The figures of a year (days, months, weekdays) and by shop and by model, over a whole diary.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "ledger/DiaryFigures.h"
#include "ledger/Figures.h"

#include <limits>

namespace rokutama::bench {
namespace {

void BM_YearFigures(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    for (auto _ : state) {
        const YearFigures y = yearFigures(ledger.store());
        if (y.count.counted == 0) {
            state.SkipWithError("no entry was counted");
            break;
        }
        benchmark::DoNotOptimize(y.total.balance);
    }
}
BENCHMARK(BM_YearFigures)->Apply(diarySizes);

void BM_NamedFigures(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const int field = int(state.range(1));
    const int year = figuresYear(ledger.store());
    for (auto _ : state) {
        const QList<NamedFigures> named = namedFigures(ledger.store(), field, year);
        if (named.isEmpty()) {
            state.SkipWithError("no name was found");
            break;
        }
        benchmark::DoNotOptimize(named.constData());
    }
}
BENCHMARK(BM_NamedFigures)
    ->ArgNames({"entries", "field"})
    ->ArgsProduct({{365, 100'000, 1'000'000}, {Tenmei, Kishu}})
    ->Unit(benchmark::kMillisecond);

// All that the statistics window shows in one pass: the year, by shop and by model; on one
// thread and on every core.
void BM_DiaryFigures(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    FiguresRequest request;
    request.year = figuresYear(ledger.store());
    request.shops = request.models = true;
    request.threads = int(state.range(1));
    if (request.threads == 1)
        request.parallelFrom = std::numeric_limits<qsizetype>::max();
    for (auto _ : state) {
        const DiaryFigures f = diaryFigures(ledger.store(), request);
        if (f.shops.isEmpty() || f.models.isEmpty()) {
            state.SkipWithError("no name was found");
            break;
        }
        benchmark::DoNotOptimize(f.year.total.balance);
    }
}
BENCHMARK(BM_DiaryFigures)
    ->ArgNames({"entries", "threads"})
    ->ArgsProduct({{365, 100'000, 1'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench
