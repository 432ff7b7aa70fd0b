#pragma once

#include "ledger/Ledger.h"

#include <QString>

namespace rokutama::bench {

// The files and the diary that the benchmarks of one run share.
class BenchFiles {
public:
    // The data file of `entries` entries: entries-N.dat in the folder that the environment
    // variable ROKUTAMA_BENCH_FILES names, when it is set (so that a side-by-side run measures
    // the same files as its references), else generated once per run into a temporary folder.
    static QString dataFile(qsizetype entries);

    // A folder, emptied at the end of the run, for the files that the benchmarks write.
    static QString scratchFolder();

    // The diary read from dataFile(entries), with its totals computed once. It is kept for the
    // benchmarks that follow until another size is asked for; a benchmark that changes it puts
    // it back as it was.
    static Ledger& ledger(qsizetype entries);
};

} // namespace rokutama::bench
