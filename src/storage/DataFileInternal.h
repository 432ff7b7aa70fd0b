#pragma once

// The data file's inner switches, for its own files, the tests and the fuzzer; the program uses
// DataFile.h.

#include "DataFile.h"

#include <QByteArray>
#include <QIODevice>

namespace rokutama::DataFile::internal {

// The header's bytes in code page 932, without quotes.
QByteArray headerBytes();

constexpr qsizetype ReadBlockSize = 1 << 20;

struct ReadOptions {
    // The bytes taken from the device at a time. A record longer than a block is read whole all
    // the same, and the result does not depend on the block size.
    qsizetype blockSize = ReadBlockSize;
    // Records that stand as the program writes them are split and decoded in one pass; false
    // reads every record the general way, which gives the same result.
    bool quickRecords = true;
};

// What read() does once the file is open: the bytes of `device` (`total` in all, for the
// progress).
ReadResult readDevice(QIODevice& device, qint64 total, const Progress& progress,
                      const ReadOptions& options);

} // namespace rokutama::DataFile::internal
