// Opening a data file: decoding, splitting into items and building the diary.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/DataFile.h"
#include "storage/DataFileInternal.h"

#include <QFile>
#include <QFileInfo>

namespace rokutama::bench {
namespace {

void BM_Read(benchmark::State& state)
{
    const qsizetype entries = state.range(0);
    const QString path = BenchFiles::dataFile(entries);
    Ledger ledger;
    for (auto _ : state) {
        DataFile::ReadResult read = DataFile::read(path);
        if (read.status != DataFile::ReadResult::Status::Read || !read.complete ||
            read.entries.size() != entries) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
        ledger.replace(std::move(read.entries));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_Read)->Apply(diarySizes);

// The same on one thread, from start to end: what reading in parallel saves.
void BM_ReadOneThread(benchmark::State& state)
{
    const qsizetype entries = state.range(0);
    const QString path = BenchFiles::dataFile(entries);
    Ledger ledger;
    DataFile::internal::ReadOptions oneThread;
    oneThread.threads = 1;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file did not open");
            break;
        }
        DataFile::ReadResult read =
            DataFile::internal::readDevice(file, file.size(), {}, oneThread);
        if (read.status != DataFile::ReadResult::Status::Read || !read.complete ||
            read.entries.size() != entries) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
        ledger.replace(std::move(read.entries));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ReadOneThread)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
