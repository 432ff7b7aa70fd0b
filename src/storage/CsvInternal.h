#pragma once

#include "CsvFile.h"
#include "ledger/ParallelSizes.h"

namespace rokutama::CsvFile::internal {

// The first characters that make a spreadsheet take a cell as a formula. The export writes a
// text that begins with one (after any apostrophes) with one apostrophe more in front; the import
// of a file with the export's caption row takes one off again.
constexpr bool isFormulaStart(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
// The fields that hold amounts: written as plain numbers, never guarded when they are numbers.
constexpr bool isAmountField(int field)
{
    return field == Toshi || field == Kokan || field == Syusi || field == Ruikei;
}

// How an import is shared out: `threads` threads (0: every core) read stretches of about
// `chunkSize` bytes each (0: a few per thread). A file smaller than a stretch or two is read on
// the calling thread.
struct ParseOptions {
    int threads = 0;
    qsizetype chunkSize = 0;
};

// The import read from the first byte to the last on the calling thread: the reference that
// the import on several threads gives exactly, for any stretch size.
ReadResult parseSequential(QByteArrayView bytes);
ReadResult parse(QByteArrayView bytes, const ParseOptions& options);

// How a file is imported: one of `largeFrom` bytes or more (with more than one thread) is read
// into memory in units of `unit` bytes by the threads that read its rows, each reading the
// units it is about to read the rows of; a smaller one is read whole first.
struct ReadOptions {
    qint64 largeFrom = ParallelSizes::CsvImportLargeFrom;
    qsizetype unit = qsizetype(1) << 20;
    ParseOptions parse;
};
ReadResult read(const QString& path, const ReadOptions& options);

// The export's bytes made on `threads` threads (0: every core, 1: the calling thread alone).
QByteArray encode(const LedgerStore& entries, int threads);

} // namespace rokutama::CsvFile::internal
