// The figures of a year (days, months, weekdays) and by shop and by model, over a whole diary.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "ledger/Figures.h"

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

} // namespace
} // namespace rokutama::bench
