#pragma once

// Blocks of a file's bytes made from a store's entries, a block of entries at a time: on several
// threads, a few blocks ahead of the one that writes them and handed to it in order, each with
// its hash (for reading the file back); or, for a small store, on the calling thread as they
// are asked for. The data file's writer and the CSV export make their bytes this way.

#include "SafeFile.h"

#include "ledger/LedgerStore.h"

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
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

class OrderedBlocks {
public:
    // Where the making of a block stopped when it could not be made: a row of the store and a
    // field, for the caller's message.
    struct Made {
        bool ok = true;
        qsizetype row = -1;
        int field = -1;
    };
    // Makes block `block` into `bytes` (whose room is kept for the blocks after: growing it bit
    // by bit would map and unmap memory, which stalls every thread). Called on any of the
    // threads, several blocks at once: it must only read what does not change meanwhile.
    using Make = std::function<Made(std::size_t block, QByteArray& bytes)>;

    // `threads` below 2, or fewer than three blocks: every block is made by take().
    OrderedBlocks(std::size_t blocks, int threads, Make make);
    ~OrderedBlocks();
    OrderedBlocks(const OrderedBlocks&) = delete;
    OrderedBlocks& operator=(const OrderedBlocks&) = delete;

    std::size_t size() const { return m_blocks; }

    struct Taken {
        QByteArrayView bytes;          // valid until the next take()
        std::optional<BlockHash> hash; // when a thread made the block
        Made made;
    };
    // Block `block`, asked for as 0, 1, 2, … in turn.
    Taken take(std::size_t block);

private:
    struct Slot {
        QByteArray bytes;
        BlockHash hash; // of the bytes, taken on the thread that made them
        Made made;
        std::size_t block = SIZE_MAX;
        bool ready = false;
    };
    void makeBlocks();

    const std::size_t m_blocks;
    const Make m_make;
    QByteArray m_own; // the block made by take() when there are no threads

    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::size_t m_taken = 0;    // blocks a thread has taken
    std::size_t m_consumed = 0; // blocks the writer is done with
    bool m_stop = false;
};

} // namespace rokutama
