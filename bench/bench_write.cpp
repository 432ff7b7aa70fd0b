// Saving (saveDiary's file work): encoding the diary in memory, and the whole atomic save to a
// temporary folder (written, flushed, synced, renamed, read back and compared); beside it what
// the disk alone needs for the same bytes: written to a new file a MiB at a time and synced.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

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

// The least a save of these entries can take on this disk: the bytes of the file (encoded
// beforehand) written to a new file in pieces of a MiB, then fsync; nothing else. The file is
// removed between the runs, untimed. BM_WriteBoundPushed also asks the system to start writing
// each 8 MiB to the disk as soon as they are written, as the save does.
void writeBound(benchmark::State& state, bool pushed)
{
    QByteArray bytes;
    if (!DataFile::encode(BenchFiles::ledger(state.range(0)).store(), bytes).ok()) {
        state.SkipWithError("the diary did not encode");
        return;
    }
    const QByteArray path =
        QFile::encodeName(QDir(BenchFiles::scratchFolder()).filePath(u"bound.dat"_s));
    ::unlink(path.constData());
    constexpr qsizetype Piece = 1 << 20;
    constexpr qsizetype Stretch = 8 << 20;
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        qsizetype started = 0;
        for (qsizetype at = 0; ok && at < bytes.size();) {
            const qsizetype n = std::min(Piece, bytes.size() - at);
            const ssize_t put = ::write(fd, bytes.constData() + at, std::size_t(n));
            ok = put > 0;
            at += put;
            if (ok && pushed && at - started >= Stretch) {
                ::sync_file_range(fd, started, at - started, SYNC_FILE_RANGE_WRITE);
                started = at;
            }
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        state.PauseTiming();
        ::unlink(path.constData());
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the bytes could not be written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_WriteBound(benchmark::State& state)
{
    writeBound(state, false);
}
BENCHMARK(BM_WriteBound)->Apply(diarySizes);

void BM_WriteBoundPushed(benchmark::State& state)
{
    writeBound(state, true);
}
BENCHMARK(BM_WriteBoundPushed)->Apply(diarySizes);

} // namespace
} // namespace rokutama::bench
