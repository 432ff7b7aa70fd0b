#pragma once

// The data file's inner switches, for its own files, the tests and the fuzzer; the program uses
// DataFile.h.

#include "BlockReader.h"
#include "DataFile.h"
#include "ledger/ParallelSizes.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <limits>
#include <vector>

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
    // The file is cut into stretches of about this many bytes, read on several threads at once
    // and joined in order (DataFileParallel.cpp); the result is the same as reading it from
    // start to end. 0: chosen by the size of the file and the cores, and only a large file is
    // read so. Any other size reads in parallel whatever the size of the file (for the tests).
    qint64 chunkSize = 0;
    // The threads that read stretches; 0: Parallel::threads().
    int threads = 0;
    // When set: told how many stretches read in parallel were taken as they were read (for
    // the tests, which see no other difference).
    int* stretchesTaken = nullptr;
};

// A file of at least this size is read in parallel when chunkSize is 0 and there is more than
// one core: below it, starting threads costs more than they save.
constexpr qint64 ParallelFrom = ParallelSizes::DataFileFrom;

// What read() does once the file is open: the bytes of `device` (`total` in all, for the
// progress).
ReadResult readDevice(QIODevice& device, qint64 total, const Progress& progress,
                      const ReadOptions& options);

// In records whose texts could take more than LargestDirectRecord bytes, the texts of more than
// LongFieldBytes bytes are decoded apart and then copied, so that the store is never asked for
// far more room than the record takes.
constexpr qsizetype LargestDirectRecord = 1 << 16;
constexpr qsizetype LongFieldBytes = 1 << 12;

// What went wrong while reading, gathered so that the lines are counted once at the end. The
// positions are the file's.
struct Findings {
    QString readError;            // the device failed
    std::vector<qint64> strays;   // where each stray group began
    qint64 cutAt = -1;            // where the last record that was cut short began
    qint64 firstUndecodable = -1; // the first item that held bytes that did not decode
    qsizetype undecodable = 0;
};

// What reading a stretch of the file gave.
struct Stretch {
    LedgerStore entries;
    Findings found;
    qint64 end = 0;          // where the next group starts, or where the bytes ended
    bool reachedEnd = false; // the bytes ended (or could not be read further)
};

constexpr qint64 NoStop = std::numeric_limits<qint64>::max();

// Reads groups of lines from where `reader` stands, as entries into `out.entries`, until the
// bytes end, or until the next group would begin at or after `stopAt` at the start of a line.
// `progressAt` (when set) is told the position every few MiB.
void readStretch(BlockReader& reader, bool quickRecords, qint64 stopAt, Stretch& out,
                 const std::function<void(qint64)>& progressAt);

// Whether readDevice reads `device` in parallel.
bool readsInParallel(QIODevice& device, qint64 total, const ReadOptions& options);

// Reads the entries from `from` (the start of the line after the header) to the end of the
// file in stretches on several threads, into `out`, as readStretch would in one go.
void readInParallel(QIODevice& device, qint64 total, qint64 from, const ReadOptions& options,
                    Stretch& out, const std::function<void(qint64)>& progressAt);

} // namespace rokutama::DataFile::internal
