// Registering an entry in the middle of the year, and deleting one selected entry, as the
// window does them: the change to the diary with the model's signals reaching a view, then
// (for the whole command) the totals over the whole diary. Only the command is timed; putting
// the diary back as it was is not.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "ledger/Budget.h"
#include "ledger/FiguresCache.h"
#include "ledger/Registration.h"
#include "ledger/Totals.h"

#include <QIdentityProxyModel>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

PanelTexts midYearEntry()
{
    PanelTexts panel;
    panel.ymd = u"23/07/01"_s;
    panel.tenmei = DiaryGenerator::shops().at(3);
    panel.toshi = u"15000"_s;
    panel.kokan = u"22500"_s;
    panel.daiban = u"123"_s;
    panel.kishu = DiaryGenerator::models().at(0);
    panel.yuryo = {u"125"_s, u"131"_s, QString(), QString(), QString()};
    panel.memo = u"回転率良し、粘った"_s;
    return panel;
}

// withTotals: the whole 登録 (registration, then recomputeTotals); without: the registration alone.
// withBudget: with a budget set, also the month's standing that the status bar shows and the
// notice's decision (the year's figures worked out again after the change).
void registration(benchmark::State& state, bool withTotals, bool withBudget = false)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    QIdentityProxyModel view;
    view.setSourceModel(&ledger);
    QStringList shops = DiaryGenerator::shops();
    QStringList models = DiaryGenerator::models();
    const PanelTexts panel = midYearEntry();
    const QDate today(DiaryGenerator::Year, 12, 31);
    BudgetWatch watch;
    for (auto _ : state) {
        DiaryState diary;
        const auto start = Clock::now();
        const RegistrationResult result = registerEntry(ledger, shops, models, diary, panel);
        const bool totalled = !withTotals || computeTotals(ledger, diary, today).completed;
        if (withBudget) {
            const Budget budget{100000, 50000};
            const MonthSpending spent = monthSpending(*FiguresCache::yearOf(ledger), 7);
            benchmark::DoNotOptimize(watch.registered(spent, budget));
        }
        state.SetIterationTime(secondsSince(start));
        if (!result.registered || !totalled) {
            state.SkipWithError("the registration failed");
            break;
        }
        ledger.removeEntries({result.row});
    }
}

void BM_Register(benchmark::State& state)
{
    registration(state, false);
}
BENCHMARK(BM_Register)->Apply(diarySizes)->UseManualTime();

void BM_RegisterCommand(benchmark::State& state)
{
    registration(state, true);
}
BENCHMARK(BM_RegisterCommand)->Apply(diarySizes)->UseManualTime();

void BM_RegisterCommandWithBudget(benchmark::State& state)
{
    registration(state, true, true);
}
BENCHMARK(BM_RegisterCommandWithBudget)->Apply(diarySizes)->UseManualTime();

// The delete command with one entry selected: removeSelectedEntries, then recomputeTotals.
void BM_DeleteCommand(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    QIdentityProxyModel view;
    view.setSourceModel(&ledger);
    const QDate today(DiaryGenerator::Year, 12, 31);
    const qsizetype row = ledger.rowCount() / 2;
    for (auto _ : state) {
        const PlayRecord removed = ledger.store().record(row);
        DiaryState diary;
        const auto start = Clock::now();
        const DeleteResult result = deleteSelected(ledger, diary, {row});
        const bool totalled = computeTotals(ledger, diary, today).completed;
        state.SetIterationTime(secondsSince(start));
        if (!result.removedAny || !totalled) {
            state.SkipWithError("the delete command failed");
            break;
        }
        ledger.insertEntry(removed);
    }
}
BENCHMARK(BM_DeleteCommand)->Apply(diarySizes)->UseManualTime();

} // namespace
} // namespace rokutama::bench
