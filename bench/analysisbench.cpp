// Opening the windows that show the year, offscreen, over the diary of 365, 100,000 and
// 1,000,000 entries: from the menu item to the window painted once.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "ledger/FiguresCache.h"
#include "ui/TestPrompts.h"
#include "ui/analysis/FrmCalendar.h"
#include "ui/analysis/FrmGraph.h"
#include "ui/analysis/FrmStats.h"
#include "ui/analysis/FrmYears.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace rokutama::bench {
namespace {

enum Window { Graph, Calendar, Stats, Years };

std::unique_ptr<AnalysisWindow> make(Window which, const Ledger& ledger, Prompts& prompts,
                                     const QString& file)
{
    switch (which) {
    case Graph:
        return std::make_unique<FrmGraph>(ledger, prompts);
    case Calendar:
        return std::make_unique<FrmCalendar>(ledger, [](const QDate&) { return 0; });
    case Stats:
        return std::make_unique<FrmStats>(ledger);
    case Years:
        return std::make_unique<FrmYears>(ledger, prompts, [file] { return file; });
    }
    return {};
}

void BM_OpenWindow(benchmark::State& state)
{
    const qsizetype entries = state.range(0);
    const Window which = Window(state.range(1));
    const Ledger& ledger = BenchFiles::ledger(entries);
    // The open diary is the file itself, so that 年別集計 takes it from memory as the program
    // does; the file's folder holds the other sizes' files too, which it reads once.
    const QString file = BenchFiles::dataFile(entries);
    TestPrompts prompts;
    for (auto _ : state) {
        // Each opening pays for the figures, as the first one after a change of the diary does.
        FiguresCache::forget(ledger);
        const auto start = Clock::now();
        std::unique_ptr<AnalysisWindow> w = make(which, ledger, prompts, file);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->refresh();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) {
            state.SkipWithError("the window was never shown");
            break;
        }
        w->repaint();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_OpenWindow)
    ->ArgNames({"entries", "window"})
    ->ArgsProduct({{365, 100'000, 1'000'000}, {Graph, Calendar, Stats, Years}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
