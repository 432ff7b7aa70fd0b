#pragma once

// Blocks of a file's bytes made from a store's entries, a block of entries at a time: on the
// helpers (Parallel::orderedBlocks), a few blocks ahead of the calling thread that writes them
// and handed to it in order, each with its hash (for reading the file back); or, for a small
// store, on the calling thread one after another. The data file's writer and the CSV export
// make their bytes this way.

#include "SafeFile.h"

#include "ledger/LedgerStore.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <vector>

namespace rokutama {

// A run of a store's blocks of slots (LedgerStore::readSpans) of about a given number of entries.
struct EntryUnit {
    std::size_t firstSpan = 0;
    std::size_t spans = 0;
    qsizetype firstRow = 0;
};
std::vector<EntryUnit> entryUnits(const std::vector<LedgerSlots::ConstSpan>& spans,
                                  qsizetype rowsPerUnit);

namespace OrderedBlocks {

// Where the making of a block stopped when it could not be made: a row of the store and a
// field, for the caller's message.
struct Made {
    bool ok = true;
    qsizetype row = -1;
    int field = -1;
};
// Makes block `block` into `bytes` (whose room is kept for the blocks after: growing it bit by
// bit would map and unmap memory, which stalls every thread). Called on any of the threads,
// several blocks at once: it must only read what does not change meanwhile.
using Make = std::function<Made(std::size_t block, QByteArray& bytes)>;

// Makes blocks 0 … blocks-1 on up to `threads` threads (below 2: on the calling thread, as
// each is given) and gives them in order to `take` on the calling thread, each with its hash
// when another thread may have made it. Returns true when every block was made and taken.
// When a block could not be made, the blocks before it are given, then `failed` tells the
// first block that could not be made; when `take` returns false, nothing more is made or
// given (and `failed` stays ok).
bool give(std::size_t blocks, int threads, const Make& make, const BlockSource::TakeBlock& take,
          Made& failed);

} // namespace OrderedBlocks

} // namespace rokutama
