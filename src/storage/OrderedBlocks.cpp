/*
 * Groups a store's spans into units of rows, and makes numbered blocks for one caller that takes
 * them in order. With threads, the blocks go round a ring of slots: a thread claims the next
 * number, fills and hashes its slot, and take() waits until that slot is ready. m_mutex guards the
 * counters and the slots' state.
 */
#include "OrderedBlocks.h"

#include <algorithm>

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

OrderedBlocks::OrderedBlocks(std::size_t blocks, int threads, Make make)
    : m_blocks(blocks), m_make(std::move(make))
{
    threads = int(std::min<std::size_t>(std::size_t(std::max(threads, 0)), blocks));
    if (threads < 2 || blocks < 3)
        return;
    m_slots.resize(std::size_t(threads + 2));
    for (int t = 0; t < threads; ++t)
        m_threads.emplace_back([this] { makeBlocks(); });
}

OrderedBlocks::~OrderedBlocks()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

OrderedBlocks::Taken OrderedBlocks::take(std::size_t block)
{
    if (m_threads.empty()) {
        const Made made = m_make(block, m_own);
        return {made.ok ? QByteArrayView(m_own) : QByteArrayView(), std::nullopt, made};
    }
    Slot& slot = m_slots[block % m_slots.size()];
    {
        std::unique_lock lock(m_mutex);
        // The block given out before this one is no longer read: its slot is free, for one more
        // block, which one thread is woken to make (waking them all on every block kept the
        // writer busy waking threads).
        m_consumed = block;
        m_work.notify_one();
        m_done.wait(lock, [&] { return slot.block == block && slot.ready; });
    }
    if (!slot.made.ok)
        return {{}, std::nullopt, slot.made};
    return {slot.bytes, slot.hash, slot.made};
}

void OrderedBlocks::makeBlocks()
{
    for (;;) {
        std::size_t block;
        Slot* slot;
        {
            std::unique_lock lock(m_mutex);
            // The limit keeps a slot from being refilled while it is read: with 6 slots and block
            // 10 being read, 15 may be claimed, but 16 shares slot 4 with 10 and waits.
            m_work.wait(lock, [&] {
                return m_stop || (m_taken < m_blocks && m_taken < m_consumed + m_slots.size());
            });
            if (m_stop)
                return;
            block = m_taken++;
            slot = &m_slots[block % m_slots.size()];
            slot->ready = false;
            slot->block = block;
        }
        // Made without the lock, so that blocks are made in parallel; take() does not look at the
        // slot's bytes until `ready` is set under the lock.
        slot->made = m_make(block, slot->bytes);
        if (slot->made.ok)
            slot->hash = hashBlock(slot->bytes);
        {
            std::lock_guard lock(m_mutex);
            slot->ready = true;
        }
        m_done.notify_all();
    }
}

} // namespace rokutama
