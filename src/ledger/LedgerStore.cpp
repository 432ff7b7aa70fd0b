#include "LedgerStore.h"

#include "ByteHash.h"
#include "ByteScan.h"
#include "DateText.h"
#include "FigureAmounts.h"
#include "LargeBytes.h"
#include "LedgerSlots.h"
#include "LedgerStoreInternals.h"
#include "LongUtf8.h"
#include "Money.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rokutama {

namespace {

constexpr char Separator = LedgerStoreInternals::FieldSeparator;
constexpr std::size_t ChunkSize = std::size_t(1) << 20;
// About the fewest bytes an entry's fourteen fields come to as stored.
constexpr std::size_t ShortEntry = 40;

using Slot = LedgerSlot;
constexpr quint32 NoChunk = UINT32_MAX;

// The first separator in [p, end), or end.
const char* nextSeparator(const char* p, const char* end)
{
    return ByteScan::find(p, end, Separator);
}

// Field `k` of an entry's bytes [p, end), which hold all FieldCount - 1 separators. In a long
// entry (one long text) the separators are looked for from both ends at once, a stretch at a
// time, so that finding a field costs about as much as the texts on its nearer side, never a
// pass over a long text on the far side.
constexpr std::size_t LongEntry = 1 << 14;

QByteArrayView fieldOf(const char* p, const char* end, int k)
{
    constexpr std::ptrdiff_t Stretch = LongEntry / 2;
    constexpr int Separators = FieldCount - 1;
    if (std::size_t(end - p) <= LongEntry) {
        for (int i = 0; i < k; ++i)
            p = nextSeparator(p, end) + 1;
        return QByteArrayView(p, nextSeparator(p, end) - p);
    }
    // fwd[i]: separator i + 1 counted from the start; bwd[j]: separator j + 1 from the end.
    std::array<const char*, Separators> fwd{}, bwd{};
    int a = 0, b = 0;
    const char* f = p;   // looked at up to here from the start
    const char* r = end; // and from here on from the end
    for (;;) {
        // What is known: the field's start is separator k from the start (k - 1 in fwd) or
        // Separators + 1 - k from the end; its end is separator k + 1 from the start or
        // Separators - k from the end.
        const char* start = k == 0                    ? p
                            : a >= k                  ? fwd[std::size_t(k - 1)] + 1
                            : b >= Separators + 1 - k ? bwd[std::size_t(Separators - k)] + 1
                                                      : nullptr;
        const char* stop = k == Separators       ? end
                           : a >= k + 1          ? fwd[std::size_t(k)]
                           : b >= Separators - k ? bwd[std::size_t(Separators - k - 1)]
                                                 : nullptr;
        if (start && stop)
            return QByteArrayView(start, stop - start);
        if (f >= r) // every separator has been seen: cannot happen in a whole entry
            return {};
        const char* limit = std::min(r, f + Stretch);
        while (f < limit && a + b < Separators) {
            const char* at = static_cast<const char*>(std::memchr(f, Separator, limit - f));
            if (!at) {
                f = limit;
                break;
            }
            fwd[std::size_t(a++)] = at;
            f = at + 1;
        }
        const char* floor = std::max(f, r - Stretch);
        while (r > floor && a + b < Separators) {
            const char* at = static_cast<const char*>(::memrchr(floor, Separator, r - floor));
            if (!at) {
                r = floor;
                break;
            }
            bwd[std::size_t(b++)] = at;
            r = at;
        }
        if (a + b >= Separators) {
            // All separators are found: the ones from the end complete those from the start.
            for (int j = b - 1; j >= 0; --j)
                fwd[std::size_t(a++)] = bwd[std::size_t(j)];
            b = 0;
            f = r;
        }
    }
}

// The first fields of a short entry's bytes [p, end), as many as `fields` holds: the
// separators of sixteen bytes are found at once. Fields past the last separator are empty.
template <std::size_t N>
void splitFirst(const char* p, const char* end, std::array<QByteArrayView, N>& fields)
{
    const char* start = p;
    std::size_t f = 0;
    const auto found = [&](const char* at) {
        fields[f++] = QByteArrayView(start, at - start);
        start = at + 1;
    };
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(Separator);
    for (; f < N && end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, separator)));
             mask != 0 && f < N; mask &= mask - 1)
            found(p + __builtin_ctz(mask));
    }
#endif
    for (; f < N && p < end; ++p) {
        if (*p == Separator)
            found(p);
    }
    if (f < N)
        fields[f++] = QByteArrayView(start, end - start);
    for (; f < N; ++f)
        fields[f] = QByteArrayView(end, qsizetype(0));
}

// Names that differ only between their first and last eight bytes are told apart by comparing.
quint32 quickNameHash(QByteArrayView name)
{
    return quint32(ByteHash::hashOfEnds(name));
}

// Whether two names of `n` bytes each are the same.
bool sameName(const char* a, const char* b, std::size_t n)
{
    if (n >= 8 && n <= 16) // the first eight and the last eight bytes cover them
        return ByteScan::word(a) == ByteScan::word(b) &&
               ByteScan::word(a + n - 8) == ByteScan::word(b + n - 8);
    return std::memcmp(a, b, n) == 0;
}

bool hasSeparator(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::memchr(bytes.data(), Separator, std::size_t(bytes.size()));
}

// The distinct texts of one field among the entries of a block of texts, numbered in the order
// met, each kept as the place of its first occurrence in the block. Numbers once given never
// change, so they stay valid in every store that shares the block.
class KeptNames {
public:
    static constexpr std::size_t Most = LedgerStoreInternals::NoName; // numbers 0 ... Most - 1

    // The number of `name`, which lies in the block's bytes `base`; NoName when the block
    // holds too many names to give it one.
    quint8 number(const char* base, QByteArrayView name)
    {
        const quint32 hash = quickNameHash(name);
        if (m_index.empty())
            m_index.assign(16, 0);
        std::size_t mask = m_index.size() - 1;
        std::size_t i = hash & mask;
        for (; m_index[i] != 0; i = (i + 1) & mask) {
            const std::size_t n = m_index[i] - 1u;
            const Place& at = m_places[n];
            if (at.hash == hash && at.length == std::size_t(name.size()) &&
                sameName(base + at.offset, name.data(), at.length))
                return quint8(n);
        }
        if (m_places.size() == Most)
            return LedgerStoreInternals::NoName;
        m_places.push_back(Place{quint32(name.data() - base), quint32(name.size()), hash});
        if (2 * m_places.size() > m_index.size()) {
            grow();
        } else {
            m_index[i] = quint8(m_places.size());
        }
        return quint8(m_places.size() - 1);
    }

    std::size_t size() const { return m_places.size(); }
    QByteArrayView name(const char* base, std::size_t n) const
    {
        return QByteArrayView(base + m_places[n].offset, m_places[n].length);
    }
    std::size_t memoryUsed() const
    {
        return m_index.capacity() + m_places.capacity() * sizeof(Place);
    }

private:
    struct Place {
        quint32 offset, length, hash;
    };
    void grow()
    {
        std::vector<quint8> index(2 * m_index.size(), 0);
        const std::size_t mask = index.size() - 1;
        for (std::size_t n = 0; n < m_places.size(); ++n) {
            std::size_t i = m_places[n].hash & mask;
            while (index[i] != 0)
                i = (i + 1) & mask;
            index[i] = quint8(n + 1);
        }
        m_index = std::move(index);
    }

    std::vector<quint8> m_index; // number + 1, 0 where empty; a power of two, at most half full
    std::vector<Place> m_places;
};

// A block of entry texts. Bytes once written never change. Stores share blocks (a month list
// holds the diary's blocks it takes entries from), so a block is only ever written to by the
// store that made it, at its end, and grown (moved) only while no other store holds it. The
// names of the shops and models of its entries are kept beside it (LedgerStore::keptName),
// added to by the same store that writes the bytes.
struct Chunk {
    LargeBytes bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
    std::array<KeptNames, 2> names;

    char* end() { return bytes.get() + size; }

    void grow(std::size_t newCapacity)
    {
        LargeBytes larger(newCapacity);
        if (size != 0)
            std::memcpy(larger.get(), bytes.get(), size);
        bytes = std::move(larger);
        capacity = newCapacity;
    }

    void append(const char* from, std::size_t length)
    {
        if (length != 0)
            std::memcpy(end(), from, length);
        size += length;
    }
};

} // namespace

struct LedgerStore::Impl {
    std::vector<std::shared_ptr<Chunk>> chunks;
    // Whether the last chunk was made by this store, which may then write after its texts.
    bool lastChunkOwn = false;
    LedgerSlots rows;
    std::size_t liveBytes = 0;
    std::size_t garbageBytes = 0;
    std::size_t expectedTexts = 0; // the size of a first block of texts, when told
    // True only while the rows are known to be in ascending date order. Appending out of order
    // clears it; sorting sets it. Removing rows leaves it as it is.
    bool sorted = true;

    void noteAppended(quint32 dateKey)
    {
        if (rows.size() != 0 && dateKey < rows.back().dateKey)
            sorted = false;
    }

    const char* bytes(const Slot& s) const { return chunks[s.chunk]->bytes.get() + s.offset; }

    // Makes room for an entry of `length` bytes at the end of the last chunk, which this store
    // made; returns that chunk's index. Chunks start small and double, so a small store stays
    // small; once they reach ChunkSize every later one is allocated whole, so the texts of a
    // large diary are copied only once. A chunk that another store holds is not grown: a new
    // one follows it. `toCome` (when known) is the size of all texts still to be placed, this
    // one included.
    quint32 place(std::size_t length, std::size_t toCome = 0)
    {
        if (length > UINT32_MAX)
            qFatal("LedgerStore: an entry of %zu bytes is too large", length);
        Chunk* last = lastChunkOwn ? chunks.back().get() : nullptr;
        if (last && last->size + length <= last->capacity)
            return quint32(chunks.size() - 1);
        const std::size_t previous = last ? last->capacity : 0;
        // A large entry gets a chunk of its own; the next entries start a new one after it.
        if (!last || last->size + length > ChunkSize || chunks.back().use_count() != 1) {
            chunks.push_back(std::make_shared<Chunk>());
            lastChunkOwn = true;
            last = chunks.back().get();
        }
        std::size_t wanted = ChunkSize;
        if (toCome != 0)
            wanted = last->size + toCome;
        else if (previous == 0 && expectedTexts != 0)
            wanted = expectedTexts;
        else if (previous < ChunkSize)
            wanted = std::max<std::size_t>(4096, 2 * previous);
        last->grow(std::max(last->size + length, std::min(ChunkSize, wanted)));
        return quint32(chunks.size() - 1);
    }

    // The index under which this store holds `chunk`, which another store holds too.
    quint32 share(const std::shared_ptr<Chunk>& chunk)
    {
        for (std::size_t i = chunks.size(); i-- > 0;) {
            if (chunks[i] == chunk)
                return quint32(i);
        }
        chunks.push_back(chunk);
        lastChunkOwn = false;
        return quint32(chunks.size() - 1);
    }

    // Takes the `length` bytes just written at the end of the last chunk as a new entry, and
    // gives its flags. What the totals and the figures read (the date key, the balance, the
    // investment, the names) is worked out from the texts here, once, while they are at hand:
    // the texts never change.
    Slot seal(std::size_t length, quint8& flags)
    {
        Chunk& chunk = *chunks.back();
        const auto offset = quint32(chunk.size);
        const char* const text = chunk.end();
        const char* const end = text + length;
        std::array<QByteArrayView, Kishu + 1> fields;
        if (length <= LongEntry) {
            splitFirst(text, end, fields);
        } else {
            for (int f : {Ymd, Tenmei, Toshi, Kokan, Kishu})
                fields[std::size_t(f)] = fieldOf(text, end, f);
        }
        Slot slot{quint32(chunks.size() - 1),
                  offset,
                  quint32(length),
                  0,
                  DateText::sortKeyUtf8(fields[Ymd]),
                  0,
                  0,
                  {}};
        flags = amounts(fields[Toshi], fields[Kokan], slot);
        keepNames(chunk, fields[Tenmei], fields[Kishu], slot);
        chunk.size += length;
        liveBytes += length;
        return slot;
    }

    // The counted balance and the investment of an entry into its slot, and the flags that
    // say what they are.
    static quint8 amounts(QByteArrayView toshi, QByteArrayView kokan, Slot& slot)
    {
        const std::optional<qint32> balance = Money::countedBalanceUtf8(kokan, toshi);
        if (!balance)
            return 0;
        slot.balance = *balance;
        std::optional<qint32> invested = FigureAmounts::plainWhole(toshi);
        // With a whole investment the balance is the exchange rounded minus it, exactly.
        bool exchangeFollows = bool(invested);
        if (!invested) {
            invested = FigureAmounts::wholeYen(toshi);
            const std::optional<qint32> exchanged = FigureAmounts::wholeYen(kokan);
            if (!invested || !exchanged)
                return BalanceFlag | UncountedFlag;
            exchangeFollows = qint64(*exchanged) == qint64(*balance) + *invested;
        }
        if (!exchangeFollows || *invested < 0)
            return BalanceFlag;
        if (*invested <= 0xFFFF) {
            slot.invested = quint16(*invested);
            return BalanceFlag | InvestedFlag;
        }
        if (*invested % 100 == 0 && *invested / 100 <= 0xFFFF) {
            slot.invested = quint16(*invested / 100);
            return BalanceFlag | InvestedFlag | HundredsFlag;
        }
        return BalanceFlag;
    }

    // The shop and the model of an entry whose texts lie in `chunk`, among the names kept
    // with it.
    static void keepNames(Chunk& chunk, QByteArrayView shop, QByteArrayView model, Slot& slot)
    {
        const char* base = chunk.bytes.get();
        slot.names[0] = chunk.names[0].number(base, shop);
        slot.names[1] = chunk.names[1].number(base, model);
    }

    Slot store(const std::array<QByteArrayView, FieldCount>& fields, quint8& flags)
    {
        std::size_t length = FieldCount - 1;
        for (const auto& f : fields)
            length += std::size_t(f.size());
        Chunk& chunk = *chunks[place(length)];
        char* to = chunk.end();
        for (int i = 0; i < FieldCount; ++i) {
            if (i != 0)
                *to++ = Separator;
            const auto& f = fields[std::size_t(i)];
            if (!f.isEmpty())
                std::memcpy(to, f.data(), std::size_t(f.size()));
            to += f.size();
        }
        return seal(length, flags);
    }

    QByteArrayView fieldBytes(qsizetype row, int field) const
    {
        const Slot& s = rows.at(row);
        const char* p = bytes(s);
        return fieldOf(p, p + s.length, field); // every entry holds all its separators
    }

    void forget(const Slot& s)
    {
        liveBytes -= s.length;
        garbageBytes += s.length;
    }

    void compactIfWasteful()
    {
        if (garbageBytes <= liveBytes)
            return;
        std::vector<std::shared_ptr<Chunk>> old;
        old.swap(chunks);
        lastChunkOwn = false;
        std::size_t toCome = liveBytes;
        garbageBytes = 0;
        liveBytes = 0;
        rows.forEach([&](Slot& s) {
            Chunk& chunk = *chunks[place(s.length, toCome)];
            toCome -= s.length;
            const auto offset = quint32(chunk.size);
            const char* text = chunk.end();
            chunk.append(old[s.chunk]->bytes.get() + s.offset, s.length);
            s.chunk = quint32(chunks.size() - 1);
            s.offset = offset;
            // The names are numbered afresh among those of the new block.
            keepNames(chunk, fieldOf(text, text + s.length, Tenmei),
                      fieldOf(text, text + s.length, Kishu), s);
            liveBytes += s.length;
        });
    }

    // Appends a copy of another store's entry whose texts are in this store's chunk `chunk`.
    void appendCopy(const Slot& from, quint8 flags, quint32 chunk)
    {
        liveBytes += from.length;
        noteAppended(from.dateKey);
        Slot copy = from;
        copy.chunk = chunk;
        rows.append(copy, flags & StoredFlags);
    }
};

LedgerStore::LedgerStore() : d(std::make_unique<Impl>()) {}
LedgerStore::~LedgerStore() = default;
LedgerStore::LedgerStore(LedgerStore&& other) noexcept : d(std::make_unique<Impl>())
{
    std::swap(d, other.d);
}
LedgerStore& LedgerStore::operator=(LedgerStore&& other) noexcept
{
    if (this == &other)
        return *this;
    std::swap(d, other.d);
    other.clear();
    return *this;
}

qsizetype LedgerStore::size() const
{
    return d->rows.size();
}

QByteArrayView LedgerStore::utf8Field(qsizetype row, int field) const
{
    return d->fieldBytes(row, field);
}

QByteArrayView LedgerStore::utf8Entry(qsizetype row) const
{
    const Slot& s = d->rows.at(row);
    return QByteArrayView(d->bytes(s), s.length);
}

std::vector<LedgerSlots::ConstSpan> LedgerStore::readSpans() const
{
    return d->rows.constSpans();
}

QByteArrayView LedgerStore::utf8Entry(const LedgerSlot& slot) const
{
    return QByteArrayView(d->bytes(slot), slot.length);
}

std::size_t LedgerStore::textBlocks() const
{
    return d->chunks.size();
}

const char* LedgerStore::textBlock(quint32 chunk) const
{
    return d->chunks[chunk]->bytes.get();
}

std::size_t LedgerStore::keptNames(quint32 chunk, int which) const
{
    return d->chunks[chunk]->names[std::size_t(which)].size();
}

QByteArrayView LedgerStore::keptName(quint32 chunk, int which, quint8 number) const
{
    const Chunk& c = *d->chunks[chunk];
    return c.names[std::size_t(which)].name(c.bytes.get(), number);
}

std::array<QByteArrayView, FieldCount> LedgerStore::utf8Fields(qsizetype row) const
{
    const Slot& s = d->rows.at(row);
    const char* p = d->bytes(s);
    const char* const end = p + s.length;
    std::array<QByteArrayView, FieldCount> fields;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        // Every entry holds all its separators; the last field runs to the end.
        const char* stop = nextSeparator(p, end);
        fields[f] = QByteArrayView(p, stop - p);
        p = stop + 1;
    }
    return fields;
}

bool LedgerStore::isRuikeiRewritten(qsizetype row) const
{
    return d->rows.flags(row) & RuikeiFlag;
}

std::optional<qint32> LedgerStore::countedBalance(qsizetype row) const
{
    if (!(d->rows.flags(row) & BalanceFlag))
        return std::nullopt;
    return d->rows.at(row).balance;
}

qint32 LedgerStore::ruikeiValue(qsizetype row) const
{
    return d->rows.at(row).ruikei;
}

QString LedgerStore::field(qsizetype row, int field) const
{
    if (field == Ruikei && isRuikeiRewritten(row))
        return Money::grouped(ruikeiValue(row));
    return longFromUtf8(d->fieldBytes(row, field));
}

PlayRecord LedgerStore::record(qsizetype row) const
{
    PlayRecord r;
    for (int f = 0; f < FieldCount; ++f)
        r.field(f) = field(row, f);
    return r;
}

namespace {

// UTF-8 of every field, kept alive while the views are used.
struct Utf8Record {
    std::array<QByteArray, FieldCount> bytes;
    std::array<QByteArrayView, FieldCount> views;
    explicit Utf8Record(const PlayRecord& record)
    {
        for (std::size_t i = 0; i < FieldCount; ++i) {
            bytes[i] = record.fields[i].toUtf8();
            views[i] = bytes[i];
        }
    }
};

} // namespace

void LedgerStore::append(const PlayRecord& record)
{
    appendUtf8(Utf8Record(record).views);
}

void LedgerStore::appendUtf8(const std::array<QByteArrayView, FieldCount>& fields)
{
    // A byte that cannot be UTF-8 would split a field; such input is made valid first.
    for (const auto& f : fields) {
        if (hasSeparator(f)) {
            PlayRecord r;
            for (std::size_t i = 0; i < FieldCount; ++i)
                r.fields[i] = QString::fromUtf8(fields[i]);
            append(r);
            return;
        }
    }
    quint8 flags = 0;
    const Slot slot = d->store(fields, flags);
    d->noteAppended(slot.dateKey);
    d->rows.append(slot, flags);
}

void LedgerStore::appendStore(LedgerStore&& other)
{
    Impl& o = *other.d;
    if (o.rows.size() == 0)
        return;
    if (d->rows.size() != 0 && o.rows.at(0).dateKey < d->rows.back().dateKey)
        d->sorted = false;
    d->sorted = d->sorted && o.sorted;
    const auto base = quint32(d->chunks.size());
    for (auto& chunk : o.chunks)
        d->chunks.push_back(std::move(chunk));
    d->lastChunkOwn = o.lastChunkOwn;
    d->liveBytes += o.liveBytes;
    d->garbageBytes += o.garbageBytes;
    d->rows.appendAll(std::move(o.rows), base);
    other.clear();
}

void LedgerStore::expectTexts(std::size_t bytes)
{
    d->expectedTexts = std::min(bytes, ChunkSize);
    // Room for the slots of that many entries' texts, counted small (a short entry).
    d->rows.reserve(qsizetype(bytes / ShortEntry));
}

void LedgerStore::appendCopy(const LedgerStore& other, qsizetype row)
{
    const Slot& from = other.d->rows.at(row);
    const quint32 chunk = d->share(other.d->chunks[from.chunk]);
    d->appendCopy(from, other.d->rows.flags(row), chunk);
}

char* LedgerStore::appendRoom(std::size_t maxLength)
{
    return d->chunks[d->place(maxLength)]->end();
}

void LedgerStore::appendWritten(std::size_t length)
{
    quint8 flags = 0;
    const Slot slot = d->seal(length, flags);
    d->noteAppended(slot.dateKey);
    d->rows.append(slot, flags);
}

qsizetype LedgerStore::appendMonth(const LedgerStore& other, int month)
{
    const LedgerSlots& from = other.d->rows;
    const qsizetype n = from.size();
    // The texts are shared, not copied: each chunk of `other` is looked up once.
    std::vector<quint32> chunkOf(other.d->chunks.size(), NoChunk);
    const auto copy = [&](qsizetype row) {
        const Slot& s = from.at(row);
        quint32& chunk = chunkOf[s.chunk];
        if (chunk == NoChunk)
            chunk = d->share(other.d->chunks[s.chunk]);
        d->appendCopy(s, from.flags(row), chunk);
    };
    if (!other.d->sorted) {
        for (qsizetype row = 0; row < n; ++row) {
            const quint32 key = from.at(row).dateKey;
            if (key == DateText::UnreadableKey)
                continue;
            const int m = int((key / 100) % 100);
            if (m == month)
                copy(row);
            else if (m > month)
                return row + 1;
        }
        return n;
    }
    // In date order the same walk needs no look at the rows in between: within each year the
    // month's rows stand together, and the walk ends at the first later month of a year. Rows
    // whose date cannot be read come last and are passed over.
    qsizetype pos = 0;
    while (pos < n && from.at(pos).dateKey != DateText::UnreadableKey) {
        const quint32 year = from.at(pos).dateKey / 10000;
        const quint32 firstKey = year * 10000 + quint32(month) * 100;
        const quint32 endKey = year * 10000 + quint32(month + 1) * 100;
        const qsizetype first =
            from.partitionPoint(pos, [firstKey](const Slot& s) { return s.dateKey < firstKey; });
        const qsizetype last =
            from.partitionPoint(first, [endKey](const Slot& s) { return s.dateKey < endKey; });
        for (qsizetype row = first; row < last; ++row)
            copy(row);
        if (last < n && from.at(last).dateKey != DateText::UnreadableKey &&
            from.at(last).dateKey / 10000 == year)
            return last + 1;
        pos = last;
    }
    return n;
}

qsizetype LedgerStore::sortedPosition(QStringView dateText) const
{
    const quint32 key = DateText::sortKey(dateText);
    return d->rows.partitionPoint(0, [key](const Slot& s) { return s.dateKey <= key; });
}

qsizetype LedgerStore::insertSorted(const PlayRecord& record)
{
    const qsizetype row = sortedPosition(record.field(Ymd));
    const Utf8Record utf8(record);
    quint8 flags = 0;
    const Slot slot = d->store(utf8.views, flags);
    d->rows.insert(row, slot, flags);
    return row;
}

void LedgerStore::insertAt(qsizetype row, const PlayRecord& record)
{
    const Utf8Record utf8(record);
    quint8 flags = 0;
    const Slot slot = d->store(utf8.views, flags);
    d->rows.insert(row, slot, flags);
}

void LedgerStore::removeAt(qsizetype row)
{
    removeRows(row, 1);
}

void LedgerStore::removeRows(qsizetype row, qsizetype count)
{
    for (qsizetype r = row; r < row + count; ++r)
        d->forget(d->rows.at(r));
    d->rows.remove(row, count);
    d->compactIfWasteful();
}

void LedgerStore::rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                               const QList<qint32>& which)
{
    Q_ASSERT(field == Tenmei || field == Kishu);
    Q_ASSERT(rows.size() == which.size());
    if (rows.isEmpty())
        return;
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(names.size()));
    std::size_t longest = 0;
    for (const QString& name : names) {
        QByteArray bytes = name.toUtf8();
        if (hasSeparator(bytes)) // not UTF-8 after all: made valid as append does
            bytes = QString::fromUtf8(bytes).toUtf8();
        longest = std::max(longest, std::size_t(bytes.size()));
        utf8.push_back(std::move(bytes));
    }
    // The slots of the rows, found first: finding one reads the starts of the blocks of slots,
    // not the slot, so that the slots (and then the texts) can be asked for well ahead below.
    const auto count = std::size_t(rows.size());
    std::vector<Slot*> slots(count);
    for (std::size_t i = 0; i < count; ++i)
        slots[i] = &d->rows.at(rows[qsizetype(i)]);
    // About what the new texts of the rows still to come take, for the block they go to: it is
    // made that large at once instead of doubling to it.
    const std::size_t perEntry = d->liveBytes / std::size_t(d->rows.size()) + longest;

    // The kept names of the block written to, remembered while it is the same block: the
    // number of each new name, and the number of the other name field by its number in the
    // block the entry's texts came from (the same number there means the same text).
    const std::size_t renamedAs = field == Tenmei ? 0 : 1;
    const std::size_t keptAs = 1 - renamedAs;
    const int keptField = LedgerStoreInternals::KeptNameFields[keptAs];
    constexpr qint16 Unknown = -1;
    constexpr std::size_t PerBlock = KeptNames::Most;
    std::vector<qint16> newNumbers(utf8.size(), Unknown);
    std::vector<qint16> keptNumbers(d->chunks.size() * PerBlock, Unknown);
    quint32 target = NoChunk;

    // The rows renamed lie all over the diary: the slots and the texts of the rows ahead are
    // asked for early, or nearly every row would wait on memory twice.
    constexpr std::size_t SlotsAhead = 40;
    constexpr std::size_t TextsAhead = 16;
    for (std::size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
        if (i + SlotsAhead < count)
            __builtin_prefetch(slots[i + SlotsAhead]);
        if (i + TextsAhead < count) {
            const Slot& ahead = *slots[i + TextsAhead];
            const char* text = d->bytes(ahead);
            for (std::size_t at = 0; at < ahead.length && at < 512; at += 64)
                __builtin_prefetch(text + at);
            __builtin_prefetch(text + ahead.length - 1);
        }
#endif
        Slot& slot = *slots[i];
        const Slot old = slot;
        const char* text = d->bytes(old);
        const QByteArrayView was = fieldOf(text, text + old.length, field);
        const auto name = std::size_t(which[qsizetype(i)]);
        const QByteArray& to = utf8[name];
        const std::size_t head = std::size_t(was.data() - text);
        const std::size_t tail = old.length - head - std::size_t(was.size());
        const std::size_t length = head + std::size_t(to.size()) + tail;
        const quint32 into = d->place(length, (count - i) * perEntry);
        Chunk& chunk = *d->chunks[into];
        if (into != target) {
            target = into;
            std::fill(newNumbers.begin(), newNumbers.end(), Unknown);
            std::fill(keptNumbers.begin(), keptNumbers.end(), Unknown);
        }
        // `text` stays valid: place() grows only the last block, which this store made, and
        // an entry's old texts are then copied along with it.
        text = d->bytes(old);
        char* const start = chunk.end();
        chunk.append(text, head);
        chunk.append(to.constData(), std::size_t(to.size()));
        chunk.append(text + head + was.size(), tail);
        slot.chunk = into;
        slot.offset = quint32(start - chunk.bytes.get());
        slot.length = quint32(length);
        const char* base = chunk.bytes.get();
        qint16& renamedNumber = newNumbers[name];
        if (renamedNumber == Unknown)
            renamedNumber = chunk.names[renamedAs].number(
                base, QByteArrayView(start + head, qsizetype(to.size())));
        slot.names[renamedAs] = quint8(renamedNumber);
        const quint8 keptBefore = old.names[keptAs];
        qint16* keptNumber = keptBefore == LedgerStoreInternals::NoName
                                 ? nullptr
                                 : &keptNumbers[old.chunk * PerBlock + keptBefore];
        if (keptNumber && *keptNumber != Unknown) {
            slot.names[keptAs] = quint8(*keptNumber);
        } else {
            slot.names[keptAs] =
                chunk.names[keptAs].number(base, fieldOf(start, start + length, keptField));
            if (keptNumber)
                *keptNumber = slot.names[keptAs];
        }
        d->forget(old);
        d->liveBytes += length;
    }
    d->compactIfWasteful();
}

void LedgerStore::clear()
{
    *d = Impl();
}

void LedgerStore::reserve(qsizetype entries)
{
    d->rows.reserve(entries);
}

void LedgerStore::setRuikei(qsizetype row, qint32 value)
{
    d->rows.at(row).ruikei = value;
    const quint8 f = d->rows.flags(row);
    if (!(f & RuikeiFlag))
        d->rows.setFlags(row, quint8(f | RuikeiFlag));
}

LedgerSlots& LedgerStore::slotsForTotals()
{
    return d->rows;
}

quint32 LedgerStore::dateKey(qsizetype row) const
{
    return d->rows.at(row).dateKey;
}

bool LedgerStore::isSortedByDate() const
{
    return d->sorted || d->rows.isSortedByDateKey();
}

void LedgerStore::sortByDate()
{
    if (!isSortedByDate())
        d->rows.sortByDateKey();
    d->sorted = true;
}

std::size_t LedgerStore::textSize() const
{
    return d->liveBytes;
}

std::size_t LedgerStore::memoryUsed() const
{
    std::size_t bytes =
        sizeof(Impl) + d->rows.memoryUsed() + d->chunks.capacity() * sizeof(std::shared_ptr<Chunk>);
    for (const auto& c : d->chunks)
        bytes += c->capacity + sizeof(Chunk) + c->names[0].memoryUsed() + c->names[1].memoryUsed();
    return bytes;
}

} // namespace rokutama
