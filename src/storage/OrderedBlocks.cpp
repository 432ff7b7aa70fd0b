#include "OrderedBlocks.h"

#include "ledger/Parallel.h"

#include <algorithm>
#include <mutex>

namespace rokutama {

std::vector<EntryUnit> entryUnits(const std::vector<LedgerSlots::ConstSpan>& spans,
                                  qsizetype rowsPerUnit)
{
    std::vector<EntryUnit> units;
    qsizetype inUnit = 0, row = 0;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        if (inUnit == 0)
            units.push_back({s, 0, row});
        ++units.back().spans;
        inUnit += spans[s].size;
        row += spans[s].size;
        // A span is never split, so a unit may run over: spans of 400, 400, 400 and 400 with
        // rowsPerUnit 1000 give units of 1200 and 400 rows.
        if (inUnit >= rowsPerUnit)
            inUnit = 0;
    }
    return units;
}

namespace OrderedBlocks {

namespace {

struct Block {
    QByteArray bytes;
    BlockHash hash; // of the bytes, taken on the thread that made them
};

} // namespace

bool give(std::size_t blocks, int threads, const Make& make, const BlockSource::TakeBlock& take,
          Made& failed)
{
    failed = Made{};
    // The hash is taken where the block is made only when that may be another thread: the
    // calling thread alone would take it the same when writing, and need not when not.
    const bool hashed = threads > 1;
    std::mutex failing;
    std::size_t failedBlock = SIZE_MAX;
    return Parallel::orderedBlocks<Block>(
        blocks, threads,
        [&](std::size_t k, Block& block) {
            const Made made = make(k, block.bytes);
            if (!made.ok) {
                // Blocks may fail on several threads: the first in order is the one told.
                const std::lock_guard lock(failing);
                if (k < failedBlock) {
                    failedBlock = k;
                    failed = made;
                }
                return false;
            }
            if (hashed)
                block.hash = hashBlock(block.bytes);
            return true;
        },
        [&](std::size_t, Block& block) {
            return take(block.bytes, hashed ? std::optional(block.hash) : std::nullopt);
        });
}

} // namespace OrderedBlocks

} // namespace rokutama
