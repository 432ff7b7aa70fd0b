#pragma once

// The sizes from which the diary's code shares its work out among threads (Parallel.h), all in
// one place. Below each, the threads cost about what they save, or more. Each says what chose
// it. The figures named "bench" are of build-bench (bench/), on the development machine: a
// virtual machine of 15 cores (2.6 GHz, 32 MiB of L3), Debian 12, ext4, shared with other
// builds while measured, so that they are medians of 3 runs.

#include <QtGlobal>

namespace rokutama::ParallelSizes {

// The most threads any loop is shared out among: past this the stretches of a file, the
// blocks of slots and the parts of a text get too small for a thread's start to pay, and
// memory, not the cores, sets the pace. (The CSV file's look-ups capped themselves at 16
// before this was the one cap; the readers and the totals took every core, 15 here.)
inline constexpr int MostThreads = 16;

// Entries from which the totals are worked out as prefix sums on several threads. Chosen when
// the prefix sums came in: below it, starting the threads cost more than they saved. Bench
// BM_Totals here, on the helpers: 100,000 entries 0.25 ms (one thread), 1,000,000 entries
// 0.77 to 1.4 ms (every core; 1.7 to 2.0 ms when each call started threads of its own).
inline constexpr qsizetype TotalsFrom = 300'000;

// Entries from which the entry list measures its dates and amounts on several threads. It
// touches every entry's texts, which lie all over memory: at 100,000 entries it took 6 ms on
// one thread, against 2 ms for the list's own work after a read.
inline constexpr qsizetype ColumnWidthsFrom = 50'000;

// Entries from which the CSV file's per-entry look-ups (the keys of the found entries, the
// entries an export needs to change) run on several threads: a few microseconds an entry,
// so that 20,000 entries take about the start of the helpers.
inline constexpr qsizetype CsvEntriesFrom = 20'000;

// Entries from which the figures (the year, by shop, by model) are counted on several threads
// (the default of FiguresRequest::parallelFrom), chosen when the figures came in. Bench
// BM_DiaryFigures here, on a loaded machine: 100,000 entries 0.39 to 0.41 ms on one thread
// against 0.48 to 0.57 ms on every core, 1,000,000 entries 2.4 to 2.7 ms against 0.85 to
// 0.95 ms; the size where they meet lies above 100,000 under load and was not looked for.
inline constexpr qsizetype FiguresFrom = 40'000;

// Runs of days of names from which the figures' names are joined on several threads: reading
// what the other threads counted costs a wait on memory for nearly every run, which pays to
// share out only when there are many.
inline constexpr std::size_t FiguresJoinedApartFrom = 4096;

// Bytes of one text in code page 932 from which it is decoded on several threads (a field of
// many MiB in a hand-made file), and the smallest part each thread takes. A file with one
// 50 MB field reads in 1.3-1.9 × a 50 MB file of ordinary entries so, instead of 10 ×.
inline constexpr qsizetype LongCp932TextFrom = qsizetype(8) << 20;
inline constexpr qsizetype LongCp932TextPart = qsizetype(1) << 20;

// Bytes of one UTF-8 text from which QString is made of it on several threads (the entry panel
// showing a field of many MiB), and the smallest part each thread takes, so that a thread's
// start costs little beside its work.
inline constexpr qsizetype LongUtf8From = qsizetype(4) << 20;
inline constexpr qsizetype LongUtf8Part = qsizetype(1) << 20;

// Bytes of a record of long texts from which the reader fills its buffer on several threads,
// a part each (pread); it shares out the copying and the fresh pages.
inline constexpr qsizetype ReadAheadFrom = qsizetype(4) << 20;
inline constexpr qsizetype ReadAheadPart = qsizetype(1) << 20;

// Bytes of a data file from which it is read in stretches on several threads: below it,
// starting threads costs more than they save.
inline constexpr qint64 DataFileFrom = qint64(4) << 20;

// Bytes of a CSV file from which the import reads it into memory unit by unit on the threads
// that read its rows; a smaller one is read whole first.
inline constexpr qint64 CsvImportLargeFrom = qint64(16) << 20;

// Bytes of a saved file from which it is read back on several threads against the hashes of
// its blocks, and from which the old file it replaces is let go aside (Parallel::runAside):
// freeing the space of a 100 MB file that the rename unlinked took 9 to 19 ms in close() on
// ext4 here, a few per cent of saving 1,000,000 entries.
inline constexpr qint64 LargeSavedFile = qint64(8) << 20;

} // namespace rokutama::ParallelSizes
