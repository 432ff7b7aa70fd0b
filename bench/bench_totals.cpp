// The totals (recomputeTotals) and the month list (rebuildMonthList) over a whole diary.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "ledger/MonthList.h"
#include "ledger/Totals.h"

#include <QIdentityProxyModel>

namespace rokutama::bench {
namespace {

void BM_Totals(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    QIdentityProxyModel view; // a view's bookkeeping of the rewritten running totals
    view.setSourceModel(&ledger);
    DiaryState diary;
    for (auto _ : state) {
        if (!computeTotals(ledger, diary, QDate(DiaryGenerator::Year, 12, 31)).completed) {
            state.SkipWithError("the totals failed");
            break;
        }
    }
}
BENCHMARK(BM_Totals)->Apply(diarySizes);

void BM_MonthList(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const int month = int(state.range(1));
    MonthList list;
    QIdentityProxyModel view;
    view.setSourceModel(&list);
    for (auto _ : state) {
        list.rebuild(ledger.store(), month);
        if (list.rowCount() == 0) {
            state.SkipWithError("the month has no entries");
            break;
        }
    }
}
BENCHMARK(BM_MonthList)
    ->ArgNames({"entries", "month"})
    ->ArgsProduct({{365, 100'000, 1'000'000}, {1, 12}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench
