// A save that first keeps the file it replaces as a generation (a hard link), against the
// plain save of BM_Write: the generation's share of a save.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/Backups.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

void BM_WriteWithGeneration(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const QString folder = QDir(BenchFiles::scratchFolder()).filePath(u"generations"_s);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(u"saved.dat"_s);
    if (!DataFile::write(path, ledger.store()).ok()) {
        state.SkipWithError("the first save failed");
        return;
    }
    QDateTime when(QDate(2026, 12, 20), QTime(0, 0));
    double keepSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Backups::KeepResult kept =
            Backups::keep(path, QDir(folder).filePath(u"fallback"_s), when);
        keepSeconds += secondsSince(start);
        when = when.addSecs(1);
        if (!kept.ok() || !DataFile::write(path, ledger.store()).ok()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["keep_ms"] = benchmark::Counter(
        keepSeconds * 1000 / double(std::max<benchmark::IterationCount>(1, state.iterations())));
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_WriteWithGeneration)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
