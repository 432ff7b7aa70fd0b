#include "LedgerStore.h"

#include "DateText.h"
#include "Money.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace rokutama {

namespace {

constexpr char Separator = LedgerStore::FieldSeparator;
constexpr std::size_t ChunkSize = std::size_t(1) << 20;
constexpr quint8 SelectedFlag = 1;
constexpr quint8 RuikeiFlag = 2; // field Ruikei is the number in the slot

// Where the texts of one entry live, and what the entry carries besides them.
struct Slot {
    quint32 chunk;
    quint32 offset;
    quint32 length;
    qint32 ruikei;
    quint32 dateKey;
};
static_assert(sizeof(Slot) == 20);

bool hasSeparator(QByteArrayView bytes)
{
    return !bytes.isEmpty() && std::memchr(bytes.data(), Separator, std::size_t(bytes.size()));
}

// A block of entry texts. Bytes once written never change; a block grows (and may move) only
// while it is the last one.
struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;

    char* end() { return bytes.get() + size; }

    void grow(std::size_t newCapacity)
    {
        auto larger = std::unique_ptr<char[]>(new char[newCapacity]);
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
    std::vector<Chunk> chunks;
    std::vector<Slot> rows;
    std::vector<quint8> flags; // parallel to rows, kept apart so a slot has no padding
    std::size_t liveBytes = 0;
    std::size_t garbageBytes = 0;
    // True only while the rows are known to be in ascending date order. Appending out of order
    // clears it; sorting sets it. Removing rows leaves it as it is.
    bool sorted = true;

    void noteAppended(quint32 dateKey)
    {
        if (!rows.empty() && dateKey < rows.back().dateKey)
            sorted = false;
    }

    const char* bytes(const Slot& s) const { return chunks[s.chunk].bytes.get() + s.offset; }

    // Makes room for an entry of `length` bytes at the end of the last chunk; returns that
    // chunk's index. The first chunk starts small and doubles, so a small store stays small;
    // every later one is allocated whole, so the texts of a large diary are copied only once.
    // `toCome` (when known) is the size of all texts still to be placed, this one included.
    quint32 place(std::size_t length, std::size_t toCome = 0)
    {
        if (length > UINT32_MAX)
            qFatal("LedgerStore: an entry of %zu bytes is too large", length);
        // A large entry gets a chunk of its own; the next entries start a new one after it.
        if (chunks.empty() || chunks.back().size + length > ChunkSize)
            chunks.emplace_back();
        Chunk& chunk = chunks.back();
        if (chunk.capacity < chunk.size + length) {
            std::size_t wanted = ChunkSize;
            if (toCome != 0)
                wanted = chunk.size + toCome;
            else if (chunks.size() == 1)
                wanted = std::max<std::size_t>(4096, 2 * chunk.capacity);
            chunk.grow(std::max(chunk.size + length, std::min(ChunkSize, wanted)));
        }
        return quint32(chunks.size() - 1);
    }

    // Takes the `length` bytes just written at the end of the last chunk as a new entry.
    Slot seal(std::size_t length)
    {
        Chunk& chunk = chunks.back();
        const auto offset = quint32(chunk.size);
        const char* text = chunk.end();
        const auto* firstSeparator = static_cast<const char*>(std::memchr(text, Separator, length));
        const QByteArrayView ymd(text, firstSeparator ? firstSeparator - text : qsizetype(length));
        chunk.size += length;
        liveBytes += length;
        return Slot{quint32(chunks.size() - 1), offset, quint32(length), 0,
                    DateText::sortKeyUtf8(ymd)};
    }

    Slot store(const std::array<QByteArrayView, FieldCount>& fields)
    {
        std::size_t length = FieldCount - 1;
        for (const auto& f : fields)
            length += std::size_t(f.size());
        Chunk& chunk = chunks[place(length)];
        char* to = chunk.end();
        for (int i = 0; i < FieldCount; ++i) {
            if (i != 0)
                *to++ = Separator;
            const auto& f = fields[std::size_t(i)];
            if (!f.isEmpty())
                std::memcpy(to, f.data(), std::size_t(f.size()));
            to += f.size();
        }
        return seal(length);
    }

    QByteArrayView fieldBytes(qsizetype row, int field) const
    {
        const Slot& s = rows[std::size_t(row)];
        const char* p = bytes(s);
        const char* end = p + s.length;
        for (int i = 0; i < field; ++i) {
            p = static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p)));
            ++p; // every entry holds all its separators
        }
        const char* stop =
            static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p)));
        return QByteArrayView(p, (stop ? stop : end) - p);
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
        std::vector<Chunk> old;
        old.swap(chunks);
        std::size_t toCome = liveBytes;
        garbageBytes = 0;
        liveBytes = 0;
        for (auto& s : rows) {
            Chunk& chunk = chunks[place(s.length, toCome)];
            toCome -= s.length;
            const auto offset = quint32(chunk.size);
            chunk.append(old[s.chunk].bytes.get() + s.offset, s.length);
            s.chunk = quint32(chunks.size() - 1);
            s.offset = offset;
            liveBytes += s.length;
        }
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
    return qsizetype(d->rows.size());
}

QByteArrayView LedgerStore::utf8Field(qsizetype row, int field) const
{
    return d->fieldBytes(row, field);
}

std::array<QByteArrayView, FieldCount> LedgerStore::utf8Fields(qsizetype row) const
{
    const Slot& s = d->rows[std::size_t(row)];
    const char* p = d->bytes(s);
    const char* const end = p + s.length;
    std::array<QByteArrayView, FieldCount> fields;
    for (std::size_t f = 0; f + 1 < FieldCount; ++f) {
        // Every entry holds all its separators.
        const auto* stop =
            static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p)));
        fields[f] = QByteArrayView(p, stop - p);
        p = stop + 1;
    }
    fields[FieldCount - 1] = QByteArrayView(p, end - p);
    return fields;
}

bool LedgerStore::isRuikeiRewritten(qsizetype row) const
{
    return d->flags[std::size_t(row)] & RuikeiFlag;
}

qint32 LedgerStore::ruikeiValue(qsizetype row) const
{
    return d->rows[std::size_t(row)].ruikei;
}

QString LedgerStore::field(qsizetype row, int field) const
{
    if (field == Ruikei && isRuikeiRewritten(row))
        return Money::grouped(ruikeiValue(row));
    return QString::fromUtf8(d->fieldBytes(row, field));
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
    const Slot slot = d->store(fields);
    d->noteAppended(slot.dateKey);
    d->rows.push_back(slot);
    d->flags.push_back(0);
}

void LedgerStore::appendCopy(const LedgerStore& other, qsizetype row)
{
    const Slot& from = other.d->rows[std::size_t(row)];
    Chunk& chunk = d->chunks[d->place(from.length)];
    const auto offset = quint32(chunk.size);
    chunk.append(other.d->bytes(from), from.length);
    d->liveBytes += from.length;
    d->noteAppended(from.dateKey);
    d->rows.push_back(
        Slot{quint32(d->chunks.size() - 1), offset, from.length, from.ruikei, from.dateKey});
    d->flags.push_back(other.d->flags[std::size_t(row)] & RuikeiFlag);
}

char* LedgerStore::appendRoom(std::size_t maxLength)
{
    return d->chunks[d->place(maxLength)].end();
}

void LedgerStore::appendWritten(std::size_t length)
{
    const Slot slot = d->seal(length);
    d->noteAppended(slot.dateKey);
    d->rows.push_back(slot);
    d->flags.push_back(0);
}

qsizetype LedgerStore::appendMonth(const LedgerStore& other, int month)
{
    const std::vector<Slot>& from = other.d->rows;
    const std::size_t n = from.size();
    if (!other.d->sorted) {
        for (std::size_t row = 0; row < n; ++row) {
            const quint32 key = from[row].dateKey;
            if (key == DateText::UnreadableKey)
                continue;
            const int m = int((key / 100) % 100);
            if (m == month)
                appendCopy(other, qsizetype(row));
            else if (m > month)
                return qsizetype(row + 1);
        }
        return qsizetype(n);
    }
    // In date order the same walk needs no look at the rows in between: within each year the
    // month's rows stand together, and the walk ends at the first later month of a year. Rows
    // whose date cannot be read come last and are passed over.
    const auto keyBefore = [](const Slot& s, quint32 key) { return s.dateKey < key; };
    auto pos = from.begin();
    while (pos != from.end() && pos->dateKey != DateText::UnreadableKey) {
        const quint32 year = pos->dateKey / 10000;
        const auto first =
            std::lower_bound(pos, from.end(), year * 10000 + quint32(month) * 100, keyBefore);
        const auto last =
            std::lower_bound(first, from.end(), year * 10000 + quint32(month + 1) * 100, keyBefore);
        for (auto it = first; it != last; ++it)
            appendCopy(other, qsizetype(it - from.begin()));
        if (last != from.end() && last->dateKey != DateText::UnreadableKey &&
            last->dateKey / 10000 == year)
            return qsizetype(last - from.begin()) + 1;
        pos = last;
    }
    return qsizetype(n);
}

qsizetype LedgerStore::sortedPosition(QStringView dateText) const
{
    const quint32 key = DateText::sortKey(dateText);
    const auto it = std::upper_bound(d->rows.begin(), d->rows.end(), key,
                                     [](quint32 k, const Slot& s) { return k < s.dateKey; });
    return qsizetype(it - d->rows.begin());
}

qsizetype LedgerStore::insertSorted(const PlayRecord& record)
{
    const qsizetype row = sortedPosition(record.field(Ymd));
    const Utf8Record utf8(record);
    const Slot slot = d->store(utf8.views);
    d->rows.insert(d->rows.begin() + row, slot);
    d->flags.insert(d->flags.begin() + row, 0);
    return row;
}

void LedgerStore::removeAt(qsizetype row)
{
    removeRows(row, 1);
}

void LedgerStore::removeRows(qsizetype row, qsizetype count)
{
    const auto first = d->rows.begin() + row;
    for (auto it = first; it != first + count; ++it)
        d->forget(*it);
    d->rows.erase(first, first + count);
    d->flags.erase(d->flags.begin() + row, d->flags.begin() + row + count);
    d->compactIfWasteful();
}

void LedgerStore::clear()
{
    *d = Impl();
}

void LedgerStore::reserve(qsizetype entries)
{
    d->rows.reserve(std::size_t(entries));
    d->flags.reserve(std::size_t(entries));
}

bool LedgerStore::isSelected(qsizetype row) const
{
    return d->flags[std::size_t(row)] & SelectedFlag;
}

void LedgerStore::setSelected(qsizetype row, bool selected)
{
    auto& f = d->flags[std::size_t(row)];
    f = selected ? quint8(f | SelectedFlag) : quint8(f & ~SelectedFlag);
}

void LedgerStore::setRuikei(qsizetype row, qint32 value)
{
    d->rows[std::size_t(row)].ruikei = value;
    d->flags[std::size_t(row)] |= RuikeiFlag;
}

quint32 LedgerStore::dateKey(qsizetype row) const
{
    return d->rows[std::size_t(row)].dateKey;
}

bool LedgerStore::isSortedByDate() const
{
    return d->sorted ||
           std::is_sorted(d->rows.begin(), d->rows.end(),
                          [](const Slot& a, const Slot& b) { return a.dateKey < b.dateKey; });
}

void LedgerStore::sortByDate()
{
    if (isSortedByDate()) {
        d->sorted = true;
        return;
    }
    std::vector<quint32> order(d->rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
        return d->rows[a].dateKey < d->rows[b].dateKey;
    });
    std::vector<Slot> rows;
    std::vector<quint8> flags;
    rows.reserve(order.size());
    flags.reserve(order.size());
    for (const quint32 i : order) {
        rows.push_back(d->rows[i]);
        flags.push_back(d->flags[i]);
    }
    d->rows.swap(rows);
    d->flags.swap(flags);
    d->sorted = true;
}

std::size_t LedgerStore::memoryUsed() const
{
    std::size_t bytes = sizeof(Impl) + d->rows.capacity() * sizeof(Slot) + d->flags.capacity();
    for (const auto& c : d->chunks)
        bytes += c.capacity + sizeof(c);
    return bytes;
}

} // namespace rokutama
