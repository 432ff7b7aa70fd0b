// CSV export (encoded and written atomically) and import (read and parsed) of the diary,
// against BM_Read, reading the data file.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/CsvFile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

QString exportPath()
{
    return QDir(BenchFiles::scratchFolder()).filePath(u"export.csv"_s);
}

void BM_CsvExport(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    for (auto _ : state) {
        if (!CsvFile::write(exportPath(), ledger.store()).ok()) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}
BENCHMARK(BM_CsvExport)->Apply(diarySizes);

void BM_CsvImport(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    if (!CsvFile::write(exportPath(), ledger.store()).ok()) {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state) {
        const CsvFile::ReadResult r = CsvFile::read(exportPath());
        if (r.entries.size() != ledger.store().size()) {
            state.SkipWithError("the import lost entries");
            break;
        }
    }
    QFile::remove(exportPath());
}
BENCHMARK(BM_CsvImport)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
