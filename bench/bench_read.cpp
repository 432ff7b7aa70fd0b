// Opening a data file: decoding, splitting into items and building the diary.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/DataFile.h"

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

} // namespace
} // namespace rokutama::bench
