#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rokutama {

// Where the texts of one entry live (a block of texts and a place in it), and what the entry
// carries besides them: what the totals and the year's figures read, worked out from the texts
// when the entry was stored (LedgerStore says when each holds).
struct LedgerSlot {
    quint32 chunk;
    quint32 offset;
    quint32 length;
    qint32 ruikei;
    quint32 dateKey;
    qint32 balance;   // the balance the totals count, when the entry's flags say it has one
    quint16 invested; // the investment in whole yen, or in hundreds of yen
    quint8 names[2];  // the shop's and the model's number among their block's names
};
static_assert(sizeof(LedgerSlot) == 28);

// The slots of a LedgerStore in row order, each with a byte of flags. They are kept in blocks
// of at most BlockSize slots, with the first row of every block beside them, so that an insert
// or a removal at any row moves at most one block and renumbers a few hundred block starts,
// whatever the size of the diary. Walking the rows in order costs no search: the block last
// used is remembered, and so is the one after it; any other row is found by a binary search
// over the block starts.
//
// Not thread-safe, not even for reading: the remembered block is changed by const access.
// Like the whole store, a LedgerSlots is used from one thread only.
class LedgerSlots {
public:
    static constexpr qsizetype BlockSize = 4096;
    static constexpr std::size_t PrefetchAhead = 128; // slots

    LedgerSlots() = default;
    LedgerSlots(LedgerSlots&& other) noexcept;
    LedgerSlots& operator=(LedgerSlots&& other) noexcept;
    LedgerSlots(const LedgerSlots&) = delete;
    LedgerSlots& operator=(const LedgerSlots&) = delete;

    qsizetype size() const { return m_size; }

    // (The place is found first: it may change the remembered arrays.)
    const LedgerSlot& at(qsizetype row) const
    {
        const qsizetype i = hinted(row);
        return m_hintSlots[i];
    }
    LedgerSlot& at(qsizetype row)
    {
        const qsizetype i = hinted(row);
        return m_hintSlots[i];
    }
    quint8 flags(qsizetype row) const
    {
        const qsizetype i = hinted(row);
        return m_hintFlags[i];
    }
    void setFlags(qsizetype row, quint8 flags);
    const LedgerSlot& back() const { return m_blocks.back().slots.back(); }

    void append(const LedgerSlot& slot, quint8 flags);
    // Moves all slots of `other` after the last, their blocks as they are (no slot is copied
    // one by one), adding `chunkBase` to the block of texts each slot points into. `other` is
    // left empty.
    void appendAll(LedgerSlots&& other, quint32 chunkBase);
    void insert(qsizetype row, const LedgerSlot& slot, quint8 flags);
    void remove(qsizetype row, qsizetype count);
    void clear();
    // Room for about `slots` slots: more than a block's worth makes the first block whole at
    // once, as every later one is, instead of growing it step by step to its size.
    void reserve(qsizetype slots);

    // Calls f(slot) for every slot in row order; f may change the slot.
    template <typename F> void forEach(F&& f)
    {
        for (Block& block : m_blocks) {
            for (LedgerSlot& slot : block.slots)
                f(slot);
        }
    }
    template <typename F> void forEach(F&& f) const
    {
        for (const Block& block : m_blocks) {
            for (const LedgerSlot& slot : block.slots)
                f(slot);
        }
    }

    // Calls f(slot, flags) for the slots in row order while it returns true; f may change
    // both. Returns how many times f returned true.
    template <typename F> qsizetype forEachWhile(F&& f)
    {
        qsizetype done = 0;
        for (Block& block : m_blocks) {
            const std::size_t size = block.slots.size();
            for (std::size_t i = 0; i < size; ++i) {
                // The slots a little ahead are asked for early: a walk over a large store
                // would otherwise wait on memory at nearly every slot.
#if defined(__GNUC__)
                __builtin_prefetch(block.slots.data() + std::min(i + PrefetchAhead, size - 1));
#endif
                if (!f(block.slots[i], block.flags[i]))
                    return done;
                ++done;
            }
        }
        return done;
    }

    // The blocks of slots as they lie, for walks that share the blocks out among threads
    // (each block to one thread; nothing else may touch the slots meanwhile).
    struct Span {
        LedgerSlot* slots;
        quint8* flags;
        qsizetype size;
    };
    std::vector<Span> spans()
    {
        std::vector<Span> all;
        all.reserve(m_blocks.size());
        for (Block& block : m_blocks)
            all.push_back({block.slots.data(), block.flags.data(), block.size()});
        return all;
    }

    // The same blocks for reading only: nothing is remembered, so several threads may read
    // them at once while nobody changes the slots.
    struct ConstSpan {
        const LedgerSlot* slots;
        const quint8* flags;
        qsizetype size;
    };
    std::vector<ConstSpan> constSpans() const
    {
        std::vector<ConstSpan> all;
        all.reserve(m_blocks.size());
        for (const Block& block : m_blocks)
            all.push_back({block.slots.data(), block.flags.data(), block.size()});
        return all;
    }

    // The first row at or after `from` whose slot is not `before`, where `before` holds for
    // every row from `from` up to some row and for none after it (a binary search).
    template <typename Before> qsizetype partitionPoint(qsizetype from, Before before) const;

    bool isSortedByDateKey() const;
    void sortByDateKey(); // stable

    // Bytes held, this object's own size not included.
    std::size_t memoryUsed() const;

private:
    struct Block {
        std::vector<LedgerSlot> slots;
        std::vector<quint8> flags;
        qsizetype size() const { return qsizetype(slots.size()); }
    };

    // The place of `row` in the remembered block, remembering the block of `row` first if
    // need be.
    qsizetype hinted(qsizetype row) const
    {
        Q_ASSERT(row >= 0 && row < m_size);
        if (std::size_t(row - m_hintFirst) >= std::size_t(m_hintCount))
            remember(row);
        return row - m_hintFirst;
    }
    void remember(qsizetype row) const;
    void rememberBlock(std::size_t block) const;
    void forget() const
    {
        m_hintCount = 0;
    }
    std::size_t blockOf(qsizetype row) const;
    void renumberFrom(std::size_t block);
    void split(std::size_t block);
    bool mergeWithNext(std::size_t block);

    std::vector<Block> m_blocks;     // none of them empty
    std::vector<qsizetype> m_firsts; // the first row of each block
    qsizetype m_size = 0;
    bool m_firstWhole = false; // the first block is made whole (reserve)

    // The remembered block: its first row, its slot count and its arrays. A count of 0 means
    // no block is remembered. Cleared by every change that may move a block's arrays.
    mutable std::size_t m_hintBlock = 0;
    mutable qsizetype m_hintFirst = 0;
    mutable qsizetype m_hintCount = 0;
    mutable LedgerSlot* m_hintSlots = nullptr;
    mutable quint8* m_hintFlags = nullptr;
};

template <typename Before>
qsizetype LedgerSlots::partitionPoint(qsizetype from, Before before) const
{
    if (from >= m_size)
        return m_size;
    std::size_t b = blockOf(from);
    auto start = m_blocks[b].slots.begin() + (from - m_firsts[b]);
    if (before(m_blocks[b].slots.back())) {
        const auto later =
            std::partition_point(m_blocks.begin() + qsizetype(b) + 1, m_blocks.end(),
                                 [&](const Block& block) { return before(block.slots.back()); });
        if (later == m_blocks.end())
            return m_size;
        b = std::size_t(later - m_blocks.begin());
        start = later->slots.begin();
    }
    const auto& slots = m_blocks[b].slots;
    return m_firsts[b] + (std::partition_point(start, slots.end(), before) - slots.begin());
}

} // namespace rokutama
