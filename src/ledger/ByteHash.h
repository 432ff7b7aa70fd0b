#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>

// The program's hash of bytes: for tables of names and entries, and for telling that a block of a
// file read back is not what was written. Not for an adversary. Every form takes eight bytes at a
// time, each multiplied into a lane, then mixes the lane once more; a short text (a name, the
// fields of an entry) in one lane of the cheapest round, a block of a MiB in four lanes of a
// round made for throughput.
namespace rokutama::ByteHash {

constexpr quint64 P1 = 0x9E3779B185EBCA87ull;
constexpr quint64 P2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 P3 = 0x165667B19E3779F9ull;

inline quint64 rotl(quint64 x, int r)
{
    return (x << r) | (x >> (64 - r));
}

inline quint64 load(const char* p)
{
    quint64 w;
    std::memcpy(&w, p, 8);
    return w;
}

// One word taken into the lane of a short text: a multiply, then the high half folded onto
// the low one, so that the low bits (a table's index) depend on every bit taken so far.
inline quint64 round(quint64 lane, quint64 word)
{
    const quint64 h = (lane ^ word) * P2;
    return h ^ (h >> 32);
}

// One word taken into a lane of a block: the multiply of the word stands apart from the lane's
// chain, so each of four lanes takes a word every few cycles.
inline quint64 blockRound(quint64 lane, quint64 word)
{
    return rotl(lane + word * P2, 31) * P1;
}

// The final mix of a lane: one multiply between two shifts, so that the low bits (a table's
// index) depend on every bit of the lane; names that differ in one digit spread evenly.
inline quint64 finish(quint64 h)
{
    h ^= h >> 29;
    h *= P3;
    return h ^ (h >> 32);
}

// The words of `bytes` taken into the lane `h`, eight bytes at a time, the last one to seven
// bytes as the last eight bytes (some of them taken already) or, for fewer than eight in all,
// padded with zeros. Their length is for the caller to take in.
inline quint64 words(quint64 h, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8)
        h = round(h, load(p));
    if (n > 0) {
        quint64 last = 0;
        if (bytes.size() >= 8)
            last = load(p + n - 8);
        else
            std::memcpy(&last, p, std::size_t(n));
        h = round(h, last);
    }
    return h;
}

// `bytes` taken into the lane `h`, their length first: without the final mix, so that several
// things (the fields of an entry) can be taken one after another into one lane, each one's
// length keeping it apart from the next.
inline quint64 append(quint64 h, QByteArrayView bytes)
{
    return words(round(h, quint64(bytes.size())), bytes);
}

// A number taken into a lane.
inline quint64 append(quint64 h, quint64 number)
{
    return round(h, number);
}

// The 64-bit hash of `bytes` (a name, a field), from `seed`. Alone, the length needs no round
// of its own: it is mixed into the lane's start.
inline quint64 hash64(QByteArrayView bytes, quint64 seed = 0)
{
    return finish(words(seed ^ P1 ^ quint64(bytes.size()) * P3, bytes));
}

// The 64-bit hash of a text from its length and at most sixteen of its bytes (the first eight
// and the last eight), for a table whose texts may be very long (a name of many MiB) and are
// compared whole where their hashes agree. Up to sixteen bytes, hash64.
inline quint64 hashOfEnds(QByteArrayView bytes, quint64 seed = 0)
{
    if (bytes.size() <= 16)
        return hash64(bytes, seed);
    const quint64 h = seed ^ P1 ^ quint64(bytes.size()) * P3;
    return finish(round(round(h, load(bytes.data())), load(bytes.data() + bytes.size() - 8)));
}

struct Hash128 {
    quint64 a = 0;
    quint64 b = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

// The 128-bit hash of a block of bytes: four lanes of the same round over 32-byte stripes (the
// lanes are independent, so a core takes several GB/s), the last stripe padded with zeros, then
// the length; each half is made of all four lanes.
inline Hash128 hash128(QByteArrayView bytes)
{
    quint64 lane[4] = {P1 + P2, P2 ^ P3, P3, P1 ^ P3};
    const auto stripe = [&lane](const char* p) {
        for (int i = 0; i < 4; ++i)
            lane[i] = blockRound(lane[i], load(p + 8 * i));
    };
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 32; p += 32, n -= 32)
        stripe(p);
    char last[32] = {};
    if (n > 0)
        std::memcpy(last, p, std::size_t(n));
    stripe(last);
    const auto length = quint64(bytes.size());
    const quint64 x = lane[0] ^ rotl(lane[1], 7);
    const quint64 y = lane[2] ^ rotl(lane[3], 12);
    return {finish(round(round(x, y), length)), finish(round(round(y, x ^ P3), ~length))};
}

} // namespace rokutama::ByteHash
