#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. A target defines LLVMFuzzerTestOneInput; libFuzzer or the
// replay driver calls it with one input at a time.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A property of the code under test that does not hold: say where, then abort, so that
// libFuzzer keeps the input and the replay driver fails.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace rokutama::fuzz {

inline QByteArrayView bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

// A file of this process in memory-backed storage when there is some (the file readers take a
// path), else in the temporary folder.
inline QString scratchPath(const char* name)
{
    static const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                      ? QStringLiteral("/dev/shm")
                                      : QDir::tempPath();
    return QStringLiteral("%1/rokutama-fuzz-%2-%3")
        .arg(folder)
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(name));
}

// Removes its file when the process ends.
struct ScratchFile {
    explicit ScratchFile(const char* name) : path(scratchPath(name)) {}
    ~ScratchFile() { QFile::remove(path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const QString path;
};

inline void writeScratch(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace rokutama::fuzz
