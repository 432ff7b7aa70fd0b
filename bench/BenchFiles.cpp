#include "BenchFiles.h"

#include "DiaryGenerator.h"
#include "ledger/Totals.h"
#include "storage/DataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace rokutama::bench {

namespace {

QTemporaryDir& runFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + u"/rokutama-bench-XXXXXX"_s);
    if (!folder.isValid())
        qFatal("cannot make a temporary folder for the benchmarks");
    return folder;
}

QString fileName(qsizetype entries)
{
    return u"entries-%1.dat"_s.arg(entries);
}

} // namespace

QString BenchFiles::dataFile(qsizetype entries)
{
    const QString given = qEnvironmentVariable("ROKUTAMA_BENCH_FILES");
    if (!given.isEmpty()) {
        const QString path = QDir(given).filePath(fileName(entries));
        if (!QFileInfo::exists(path))
            qFatal("%s is missing", qPrintable(path));
        return path;
    }
    const QString path = runFolder().filePath(fileName(entries));
    if (!QFileInfo::exists(path) && !DiaryGenerator().writeDataFile(path, entries))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString BenchFiles::scratchFolder()
{
    const QString path = runFolder().filePath(u"scratch"_s);
    QDir().mkpath(path);
    return path;
}

Ledger& BenchFiles::ledger(qsizetype entries)
{
    static std::unique_ptr<Ledger> ledger;
    static qsizetype loaded = -1;
    if (loaded != entries) {
        ledger.reset(); // never two large diaries at once
        DataFile::ReadResult read = DataFile::read(dataFile(entries));
        if (read.status != DataFile::ReadResult::Status::Read || !read.complete ||
            read.entries.size() != entries)
            qFatal("the data file of %lld entries does not read back whole",
                   static_cast<long long>(entries));
        ledger = std::make_unique<Ledger>();
        ledger->replace(std::move(read.entries));
        DiaryState state;
        if (!computeTotals(*ledger, state, QDate(DiaryGenerator::Year, 12, 31)).completed)
            qFatal("the totals of the generated diary fail");
        loaded = entries;
    }
    return *ledger;
}

} // namespace rokutama::bench
