#include "LedgerSlots.h"

#include <numeric>
#include <utility>

namespace rokutama {

namespace {

// A block smaller than this is merged with a neighbour when both fit in one block, so that
// removals cannot leave a long run of nearly empty blocks behind.
constexpr qsizetype SmallBlock = LedgerSlots::BlockSize / 4;

} // namespace

LedgerSlots::LedgerSlots(LedgerSlots&& other) noexcept
    : m_blocks(std::move(other.m_blocks)), m_firsts(std::move(other.m_firsts)),
      m_size(std::exchange(other.m_size, 0))
{
    other.m_blocks.clear();
    other.m_firsts.clear();
    other.forget();
}

LedgerSlots& LedgerSlots::operator=(LedgerSlots&& other) noexcept
{
    if (this == &other)
        return *this;
    m_blocks = std::move(other.m_blocks);
    m_firsts = std::move(other.m_firsts);
    m_size = std::exchange(other.m_size, 0);
    other.m_blocks.clear();
    other.m_firsts.clear();
    other.forget();
    forget();
    return *this;
}

std::size_t LedgerSlots::blockOf(qsizetype row) const
{
    const auto after = std::upper_bound(m_firsts.begin(), m_firsts.end(), row);
    return std::size_t(after - m_firsts.begin()) - 1;
}

void LedgerSlots::remember(qsizetype row) const
{
    // Walking in order reaches the next block (or the one before); anything else is searched
    // for.
    const std::size_t next = m_hintBlock + 1;
    if (m_hintCount != 0 && next < m_blocks.size() && row >= m_firsts[next] &&
        row < m_firsts[next] + m_blocks[next].size())
        rememberBlock(next);
    else if (m_hintCount != 0 && m_hintBlock > 0 && m_hintBlock < m_blocks.size() &&
             row < m_firsts[m_hintBlock] && row >= m_firsts[m_hintBlock - 1])
        rememberBlock(m_hintBlock - 1);
    else
        rememberBlock(blockOf(row));
}

void LedgerSlots::rememberBlock(std::size_t block) const
{
    // The arrays are the store's own; only the const access to them remembers them.
    auto& b = const_cast<Block&>(m_blocks[block]);
    m_hintBlock = block;
    m_hintFirst = m_firsts[block];
    m_hintCount = b.size();
    m_hintSlots = b.slots.data();
    m_hintFlags = b.flags.data();
}

void LedgerSlots::setFlags(qsizetype row, quint8 flags)
{
    const qsizetype i = hinted(row);
    m_hintFlags[i] = flags;
}

void LedgerSlots::renumberFrom(std::size_t block)
{
    qsizetype first = block == 0 ? 0 : m_firsts[block - 1] + m_blocks[block - 1].size();
    for (std::size_t b = block; b < m_blocks.size(); ++b) {
        m_firsts[b] = first;
        first += m_blocks[b].size();
    }
}

void LedgerSlots::append(const LedgerSlot& slot, quint8 flags)
{
    if (m_blocks.empty() || m_blocks.back().size() >= BlockSize) {
        Block block;
        // The first block grows as needed, so that a small store stays small; later ones
        // are filled whole, and so is the first of a store told it will be large. Growing a
        // block leaves its smaller steps behind, which the memory allocator keeps.
        if (!m_blocks.empty() || m_firstWhole) {
            block.slots.reserve(std::size_t(BlockSize));
            block.flags.reserve(std::size_t(BlockSize));
        }
        m_blocks.push_back(std::move(block));
        m_firsts.push_back(m_size);
    }
    Block& last = m_blocks.back();
    const bool moves = last.slots.size() == last.slots.capacity();
    last.slots.push_back(slot);
    last.flags.push_back(flags);
    ++m_size;
    if (moves)
        forget();
}

void LedgerSlots::appendAll(LedgerSlots&& other, quint32 chunkBase)
{
    for (Block& block : other.m_blocks) {
        if (chunkBase != 0) {
            for (LedgerSlot& slot : block.slots)
                slot.chunk += chunkBase;
        }
        m_firsts.push_back(m_size);
        m_size += block.size();
        m_blocks.push_back(std::move(block));
    }
    other.clear();
    forget();
}

void LedgerSlots::split(std::size_t block)
{
    Block& full = m_blocks[block];
    const qsizetype half = full.size() / 2;
    Block tail;
    tail.slots.reserve(std::size_t(BlockSize));
    tail.flags.reserve(std::size_t(BlockSize));
    tail.slots.assign(full.slots.begin() + half, full.slots.end());
    tail.flags.assign(full.flags.begin() + half, full.flags.end());
    full.slots.resize(std::size_t(half));
    full.flags.resize(std::size_t(half));
    const qsizetype first = m_firsts[block] + half;
    m_blocks.insert(m_blocks.begin() + qsizetype(block) + 1, std::move(tail));
    m_firsts.insert(m_firsts.begin() + qsizetype(block) + 1, first);
}

void LedgerSlots::insert(qsizetype row, const LedgerSlot& slot, quint8 flags)
{
    Q_ASSERT(row >= 0 && row <= m_size);
    if (row == m_size) {
        append(slot, flags);
        return;
    }
    forget();
    std::size_t b = blockOf(row);
    if (m_blocks[b].size() >= BlockSize) {
        split(b);
        if (row >= m_firsts[b + 1])
            ++b;
    }
    Block& block = m_blocks[b];
    const qsizetype at = row - m_firsts[b];
    block.slots.insert(block.slots.begin() + at, slot);
    block.flags.insert(block.flags.begin() + at, flags);
    for (std::size_t later = b + 1; later < m_firsts.size(); ++later)
        ++m_firsts[later];
    ++m_size;
}

bool LedgerSlots::mergeWithNext(std::size_t block)
{
    if (block + 1 >= m_blocks.size())
        return false;
    Block& a = m_blocks[block];
    Block& b = m_blocks[block + 1];
    if ((a.size() >= SmallBlock && b.size() >= SmallBlock) || a.size() + b.size() > BlockSize)
        return false;
    a.slots.insert(a.slots.end(), b.slots.begin(), b.slots.end());
    a.flags.insert(a.flags.end(), b.flags.begin(), b.flags.end());
    m_blocks.erase(m_blocks.begin() + qsizetype(block) + 1);
    m_firsts.erase(m_firsts.begin() + qsizetype(block) + 1);
    return true;
}

void LedgerSlots::remove(qsizetype row, qsizetype count)
{
    Q_ASSERT(row >= 0 && count >= 0 && row + count <= m_size);
    if (count == 0)
        return;
    forget();
    std::size_t b = blockOf(row);
    const std::size_t head = b;
    qsizetype at = row - m_firsts[b];
    qsizetype left = count;
    // Slots of the first block touched, whole blocks after it, and the start of the next one.
    while (left > 0) {
        Block& block = m_blocks[b];
        const qsizetype n = std::min(left, block.size() - at);
        if (n == block.size()) {
            std::size_t end = b + 1;
            left -= n;
            while (end < m_blocks.size() && m_blocks[end].size() <= left)
                left -= m_blocks[end++].size();
            m_blocks.erase(m_blocks.begin() + qsizetype(b), m_blocks.begin() + qsizetype(end));
            m_firsts.erase(m_firsts.begin() + qsizetype(b), m_firsts.begin() + qsizetype(end));
        } else {
            block.slots.erase(block.slots.begin() + at, block.slots.begin() + at + n);
            block.flags.erase(block.flags.begin() + at, block.flags.begin() + at + n);
            left -= n;
            ++b;
        }
        at = 0;
    }
    m_size -= count;
    // The blocks around the removal may have become small.
    std::size_t around = std::min(head, m_blocks.empty() ? 0 : m_blocks.size() - 1);
    if (around > 0 && mergeWithNext(around - 1))
        --around;
    mergeWithNext(around);
    if (!m_blocks.empty())
        renumberFrom(around);
}

void LedgerSlots::clear()
{
    *this = LedgerSlots();
}

void LedgerSlots::reserve(qsizetype slots)
{
    const auto blocks = std::size_t((slots + BlockSize - 1) / BlockSize);
    m_blocks.reserve(blocks);
    m_firsts.reserve(blocks);
    m_firstWhole = m_firstWhole || blocks > 1;
}

bool LedgerSlots::isSortedByDateKey() const
{
    quint32 previous = 0;
    for (const Block& block : m_blocks) {
        for (const LedgerSlot& slot : block.slots) {
            if (slot.dateKey < previous)
                return false;
            previous = slot.dateKey;
        }
    }
    return true;
}

void LedgerSlots::sortByDateKey()
{
    std::vector<LedgerSlot> slots;
    std::vector<quint8> flags;
    slots.reserve(std::size_t(m_size));
    flags.reserve(std::size_t(m_size));
    for (const Block& block : m_blocks) {
        slots.insert(slots.end(), block.slots.begin(), block.slots.end());
        flags.insert(flags.end(), block.flags.begin(), block.flags.end());
    }
    clear();
    std::vector<quint32> order(slots.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&slots](quint32 a, quint32 b) {
        return slots[a].dateKey < slots[b].dateKey;
    });
    reserve(qsizetype(order.size()));
    for (const quint32 i : order)
        append(slots[i], flags[i]);
}

std::size_t LedgerSlots::memoryUsed() const
{
    std::size_t bytes =
        m_blocks.capacity() * sizeof(Block) + m_firsts.capacity() * sizeof(qsizetype);
    for (const Block& block : m_blocks)
        bytes += block.slots.capacity() * sizeof(LedgerSlot) + block.flags.capacity();
    return bytes;
}

} // namespace rokutama
