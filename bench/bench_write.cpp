// Saving (writesub's file work): encoding the diary in memory, and the whole atomic save to a
// temporary folder (written, flushed, synced, renamed, read back and compared).

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

void BM_Encode(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    QByteArray bytes;
    for (auto _ : state) {
        bytes.clear();
        if (!DataFile::encode(ledger.store(), bytes).ok()) {
            state.SkipWithError("the diary did not encode");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Encode)->Apply(diarySizes);

void BM_Write(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const QString path = QDir(BenchFiles::scratchFolder()).filePath(u"saved.dat"_s);
    for (auto _ : state) {
        if (!DataFile::write(path, ledger.store()).ok()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    QFile::remove(path);
}
BENCHMARK(BM_Write)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
