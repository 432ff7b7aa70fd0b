#include "CsvFile.h"

#include "ledger/ShareOut.h"

#include <QThread>

#include <cstring>

using namespace Qt::StringLiterals;

namespace rokutama::CsvFile {

QStringList captions()
{
    return {u"年月日"_s,   u"店名"_s,     u"投資"_s,     u"交換"_s,     u"収支"_s,
            u"累計"_s,     u"台番号"_s,   u"機種"_s,     u"優良台１"_s, u"優良台２"_s,
            u"優良台３"_s, u"優良台４"_s, u"優良台５"_s, u"メモ"_s,     u"日付(ISO)"_s};
}

namespace {

// An entry's bytes as the comparison sees them: the thirteen fields other than the running
// total, as the stored bytes before and after it (separators included), and their hash.
struct EntryKey {
    QByteArrayView before; // fields 0 to 4 and the separator after field 4
    QByteArrayView after;  // the separator before field 6 and fields 6 to 13
    quint64 hash = 0;
    bool operator==(const EntryKey& o) const { return before == o.before && after == o.after; }
};

quint64 hashBytes(QByteArrayView bytes, quint64 h)
{
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    quint64 w = 0;
    std::memcpy(&w, p, std::size_t(n));
    h = (h ^ w ^ (quint64(n) << 56)) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 32);
}

EntryKey keyOf(QByteArrayView entry)
{
    constexpr char Separator = LedgerStore::FieldSeparator;
    const char* const begin = entry.data();
    const char* const end = begin + entry.size();
    const char* p = begin;
    for (int f = 0; f < Ruikei; ++f) // every entry holds all its separators
        p = static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p))) + 1;
    const char* const stop =
        static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p)));
    EntryKey key{QByteArrayView(begin, p), QByteArrayView(stop, end)};
    key.hash = hashBytes(key.after, hashBytes(key.before, 0x27D4EB2F165667C5ull));
    return key;
}

// The keys of every entry, worked out on several threads.
std::vector<EntryKey> keysOf(const LedgerStore& store)
{
    std::vector<EntryKey> keys(std::size_t(store.size()));
    const std::vector<LedgerSlots::ConstSpan> spans = store.readSpans();
    std::vector<std::size_t> firsts(spans.size());
    std::size_t row = 0;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        firsts[s] = row;
        row += std::size_t(spans[s].size);
    }
    const int threads =
        store.size() < 20000 ? 1 : std::max(1, std::min(QThread::idealThreadCount(), 16));
    shareOut(spans.size(), threads, [&](std::size_t s) {
        for (qsizetype i = 0; i < spans[s].size; ++i)
            keys[firsts[s] + std::size_t(i)] = keyOf(store.utf8Entry(spans[s].slots[i]));
    });
    return keys;
}

} // namespace

std::vector<bool> alreadyIn(const LedgerStore& found, const LedgerStore& diary)
{
    std::vector<bool> result(std::size_t(found.size()), false);
    if (found.isEmpty() || diary.isEmpty())
        return result;
    const std::vector<EntryKey> known = keysOf(diary);
    const std::vector<EntryKey> wanted = keysOf(found);
    // The diary's entries in a table of open addressing by their hash; an entry that answered
    // for a found one is marked used and stays in the table, so that the probing goes on past it.
    constexpr qint32 Free = -1;
    constexpr qint32 Used = -2;
    std::size_t capacity = 16;
    while (capacity < 2 * known.size())
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<qint32> table(capacity, Free);
    for (std::size_t row = 0; row < known.size(); ++row) {
        std::size_t at = std::size_t(known[row].hash) & mask;
        while (table[at] != Free)
            at = (at + 1) & mask;
        table[at] = qint32(row);
    }
    for (std::size_t row = 0; row < wanted.size(); ++row) {
        const EntryKey& key = wanted[row];
        for (std::size_t at = std::size_t(key.hash) & mask; table[at] != Free;
             at = (at + 1) & mask) {
            const qint32 other = table[at];
            if (other != Used && known[std::size_t(other)].hash == key.hash &&
                known[std::size_t(other)] == key) {
                table[at] = Used; // each diary entry answers for one found entry
                result[row] = true;
                break;
            }
        }
    }
    return result;
}

} // namespace rokutama::CsvFile
