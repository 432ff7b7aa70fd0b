// インポート(CSV) as the window runs it, offscreen: the program's own export of a diary of 365,
// 100,000 and 1,000,000 entries imported into a new, empty diary, from the file dialog's
// answer to the diary holding the entries (read, compared, added, the change kept for 元に戻す
// and journalled, the totals worked out). Against BM_Read (bench/compare): at most twice
// reading a data file of that size.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/CsvFile.h"
#include "ui/main/MainWindowFixture.h"

#include <QApplication>

#include <sys/resource.h>

namespace rokutama::bench {
namespace {

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_ImportCommand(benchmark::State& state)
{
    const qsizetype entries = state.range(0);
    MainWindowFixture f;
    const QString csv = f.path(QStringLiteral("export.csv"));
    if (!CsvFile::write(csv, BenchFiles::ledger(entries).store()).ok()) {
        state.SkipWithError("the export failed");
        return;
    }
    FrmMain& frm = f.start();
    const double peakBefore = peakMiB();
    for (auto _ : state) {
        state.PauseTiming();
        f.prompts.reset();
        f.prompts.answers.enqueue(QMessageBox::No); // a new diary, the last one not saved
        f.trigger("new");
        f.prompts.reset();
        f.prompts.fileNames.enqueue(csv);
        f.prompts.answers.enqueue(QMessageBox::Yes);
        state.ResumeTiming();
        f.trigger("mimport");
        if (frm.ledger().rowCount() != entries) {
            state.SkipWithError("the import did not add every entry");
            break;
        }
    }
    // What the diary itself takes, beside which the import's peak memory is judged.
    state.counters["diary_MiB"] = double(frm.ledger().store().memoryUsed()) / (1 << 20);
    // How far the process's peak rose over the imports (the source diary, read before, aside).
    state.counters["peak_rise_MiB"] = peakMiB() - peakBefore;
}
BENCHMARK(BM_ImportCommand)->Apply(diarySizes)->Iterations(3);

} // namespace
} // namespace rokutama::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
