// CSV export (encoded and written atomically) and import (read and parsed) of the diary,
// against BM_Read, reading the data file.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/CsvFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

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

// The export's bytes made in memory, not written.
void BM_CsvEncode(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvFile::encode(ledger.store()).size());
}
BENCHMARK(BM_CsvEncode)->Apply(diarySizes);

// What the disk alone costs an export: as many bytes as it holds, written a MiB at a time to a
// temporary file that is synced, renamed and its folder synced, the least an atomic write does.
// The file of the run before is removed between the runs, untimed (the save lets the old file
// go on a thread of its own). Pushed: each 8 MiB is handed to the disk at once, as the save
// does.
void diskBound(benchmark::State& state, bool pushed)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const qsizetype size = CsvFile::encode(ledger.store()).size();
    const QByteArray block(1 << 20, 'x');
    constexpr qsizetype Stretch = 8 << 20;
    const QByteArray folder = QFile::encodeName(BenchFiles::scratchFolder());
    const QByteArray temporary = folder + "/bound.tmp";
    const QByteArray target = folder + "/bound.csv";
    ::unlink(target.constData());
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0;
        qsizetype started = 0;
        for (qsizetype done = 0; ok && done < size;) {
            const auto n = std::size_t(std::min<qsizetype>(block.size(), size - done));
            ok = ::write(fd, block.constData(), n) == ssize_t(n);
            done += qsizetype(n);
            if (ok && pushed && done - started >= Stretch) {
                ::sync_file_range(fd, started, done - started, SYNC_FILE_RANGE_WRITE);
                started = done;
            }
        }
        ok = ok && ::fsync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0)
            ::close(dir);
        state.PauseTiming();
        ::unlink(target.constData());
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("writing the file failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_CsvDiskBound(benchmark::State& state)
{
    diskBound(state, false);
}
BENCHMARK(BM_CsvDiskBound)->Apply(diarySizes);

void BM_CsvDiskBoundPushed(benchmark::State& state)
{
    diskBound(state, true);
}
BENCHMARK(BM_CsvDiskBoundPushed)->Apply(diarySizes);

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

// The export imported into a new, empty diary as the import command's core does it: the file
// read, its entries made fit for the diary and compared with it, and put in by date in one pass.
void BM_CsvImportNew(benchmark::State& state)
{
    const Ledger& source = BenchFiles::ledger(state.range(0));
    if (!CsvFile::write(exportPath(), source.store()).ok()) {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state) {
        Ledger diary;
        CsvFile::Import import =
            CsvFile::prepareImport(CsvFile::read(exportPath()), diary.store(), {});
        CsvFile::Merged merged = CsvFile::mergeByDate(diary.store(), std::move(import.added));
        diary.replace(std::move(merged.entries));
        if (diary.rowCount() != source.rowCount()) {
            state.SkipWithError("the import lost entries");
            break;
        }
    }
    QFile::remove(exportPath());
}
BENCHMARK(BM_CsvImportNew)->Apply(diarySizes);

// The import's parsing alone, of the export held in memory.
void BM_CsvParse(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const QByteArray bytes = CsvFile::encode(ledger.store());
    for (auto _ : state) {
        const CsvFile::ReadResult r = CsvFile::parse(bytes);
        if (r.entries.size() != ledger.store().size()) {
            state.SkipWithError("the import lost entries");
            break;
        }
    }
}
BENCHMARK(BM_CsvParse)->Apply(diarySizes);

// Which entries of an imported export the diary holds already (all of them).
void BM_CsvAlreadyIn(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    const CsvFile::ReadResult found = CsvFile::parse(CsvFile::encode(ledger.store()));
    for (auto _ : state) {
        const std::vector<bool> known = CsvFile::alreadyIn(found.entries, ledger.store());
        if (std::find(known.begin(), known.end(), false) != known.end()) {
            state.SkipWithError("an entry was not found");
            break;
        }
    }
}
BENCHMARK(BM_CsvAlreadyIn)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
