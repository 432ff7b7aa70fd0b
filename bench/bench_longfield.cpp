// Opening a data file whose one entry holds a 50 MB shop name, against opening a file of the
// same size made of ordinary entries: the one long text should cost no more than the many
// short ones (the target is at most twice as long).

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

constexpr qsizetype LongFieldBytes = 50'000'000;

bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// A file of ordinary entries of about LongFieldBytes bytes.
QString ordinaryFile()
{
    static const QString path = [] {
        const QString p = QDir(BenchFiles::scratchFolder()).filePath(u"ordinary-50mb.dat"_s);
        const qsizetype sample = DiaryGenerator().dataFile(10'000).size();
        const qsizetype entries = LongFieldBytes / (sample / 10'000);
        if (!putFile(p, DiaryGenerator().dataFile(entries)))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }();
    return path;
}

// The header and one entry whose shop name is LongFieldBytes bytes of shop names, blanks,
// half-width katakana and digits, as a pasted text might be.
QString longFieldFile()
{
    static const QString path = [] {
        const QString p = QDir(BenchFiles::scratchFolder()).filePath(u"long-field.dat"_s);
        QByteArray bytes = "\"\x83\x8D\x83\x4E\x83\x5E\x83\x7D\x83\x66\x81\x5B\x83\x5E"
                           "\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n";
        bytes += "\"23/01/05\",\"";
        // "パチンコ店 ﾊﾟﾁﾝｺ 123 " in code page 932.
        const QByteArray piece =
            "\x83\x70\x83\x60\x83\x93\x83\x52\x93\x58 \xCA\xDF\xC1\xDD\xBA 123 ";
        bytes.reserve(bytes.size() + LongFieldBytes + 100);
        while (bytes.size() < LongFieldBytes)
            bytes += piece;
        bytes += "\",\"5000\",\"12000\",\"7000\",\"7,000\",\"123\",\"X\",\"\",\"\",\"\",\"\","
                 "\"\",\"\"\r\n";
        if (!putFile(p, bytes))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }();
    return path;
}

void readFile(benchmark::State& state, const QString& path, qsizetype wantEntries)
{
    for (auto _ : state) {
        DataFile::ReadResult read = DataFile::read(path);
        if (read.status != DataFile::ReadResult::Status::Read || !read.complete ||
            (wantEntries >= 0 && read.entries.size() != wantEntries)) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
        benchmark::DoNotOptimize(read.entries.size());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_ReadOrdinary50MB(benchmark::State& state)
{
    readFile(state, ordinaryFile(), -1);
}
BENCHMARK(BM_ReadOrdinary50MB)->Unit(benchmark::kMillisecond);

void BM_ReadLongField50MB(benchmark::State& state)
{
    readFile(state, longFieldFile(), 1);
}
BENCHMARK(BM_ReadLongField50MB)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench
