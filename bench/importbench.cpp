// インポート(CSV) as the window runs it, offscreen: the program's own export of a diary of 365,
// 100,000 and 1,000,000 entries imported into a new, empty diary, from the file dialog's
// answer to the diary holding the entries (read, compared, added, the change kept for 元に戻す
// and journalled, the totals worked out). Against BM_Read (bench/compare): at most twice
// reading a data file of that size.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "ledger/LedgerStoreInternals.h"
#include "storage/CsvFile.h"
#include "ui/main/MainWindowFixture.h"

#include <QApplication>

#include <QFile>

#include <algorithm>
#include <cstring>

namespace rokutama::bench {
namespace {

// The process's resident memory now ("VmRSS") or at its peak ("VmHWM"), in MiB.
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024;
    }
    return 0;
}

// Starts the peak over again from the memory held now (Linux: "5" in clear_refs).
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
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
    double peakRise = 0;
    bool peakKnown = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.prompts.reset();
        f.prompts.answers.enqueue(QMessageBox::No); // a new diary, the last one not saved
        f.trigger("new");
        f.prompts.reset();
        f.prompts.fileNames.enqueue(csv);
        f.prompts.answers.enqueue(QMessageBox::Yes);
        peakKnown = resetPeak() && peakKnown;
        const double before = statusMiB("VmRSS:");
        state.ResumeTiming();
        f.trigger("mimport");
        state.PauseTiming();
        peakRise = std::max(peakRise, statusMiB("VmHWM:") - before);
        state.ResumeTiming();
        if (frm.ledger().rowCount() != entries) {
            state.SkipWithError("the import did not add every entry");
            break;
        }
    }
    // What the diary itself takes, beside which the import's peak memory is judged.
    state.counters["diary_MiB"] =
        double(LedgerStoreInternals::of(frm.ledger().store()).memoryUsed()) / (1 << 20);
    // How far one import took the process's memory above what it held before it, at most (the
    // first import of a run is the one that cannot reuse memory freed by an earlier one).
    if (peakKnown)
        state.counters["peak_rise_MiB"] = peakRise;
}
BENCHMARK(BM_ImportCommand)->Apply(diarySizes)->Iterations(3);

} // namespace
} // namespace rokutama::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The import that once froze the window, by hand: ROKUTAMA_BENCH_IMPORT_LARGE=1 with
    // entries-3000000.dat among the generated files.
    if (qEnvironmentVariableIsSet("ROKUTAMA_BENCH_IMPORT_LARGE"))
        benchmark::RegisterBenchmark("BM_ImportCommand", rokutama::bench::BM_ImportCommand)
            ->ArgName("entries")
            ->Arg(3'000'000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
