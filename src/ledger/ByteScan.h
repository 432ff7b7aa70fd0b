#pragma once

#include <QtEndian>

#include <cstring>

// Looking at bytes eight at a time, for the readers and writers of texts: most fields and items
// are short, too short for memchr to pay off, too long to take byte by byte.
namespace rokutama::ByteScan {

constexpr quint64 Ones = 0x0101010101010101ULL;
constexpr quint64 HighBits = Ones << 7;

// Eight bytes as one word, in the machine's order.
inline quint64 word(const void* p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// Whether none of the eight bytes has its top bit set.
constexpr bool isAscii(quint64 word)
{
    return !(word & HighBits);
}

// Whether any of the eight bytes is `b`.
constexpr bool holds(quint64 word, uchar b)
{
    const quint64 x = word ^ (Ones * b); // a zero byte where `b` is
    return (x - Ones) & ~x & HighBits;
}

// The first `b` in [p, end), or end.
inline const char* find(const char* p, const char* end, char b)
{
    const char* const near = end - p > 32 ? p + 32 : end;
    for (; near - p >= 8; p += 8) {
        // Read with the first byte lowest, the lowest byte flagged is the first `b`; bytes
        // above it may be flagged wrongly.
        const quint64 x = qFromLittleEndian<quint64>(p) ^ (Ones * uchar(b));
        if (const quint64 found = (x - Ones) & ~x & HighBits)
            return p + qCountTrailingZeroBits(found) / 8;
    }
    for (; p < near; ++p) {
        if (*p == b)
            return p;
    }
    if (p == end)
        return end;
    const void* found = std::memchr(p, uchar(b), std::size_t(end - p));
    return found ? static_cast<const char*>(found) : end;
}

} // namespace rokutama::ByteScan
