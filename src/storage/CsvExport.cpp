// The export: each entry's row made straight from the bytes the store holds, a block of entries
// at a time. A large diary's blocks are made on several threads, a few blocks ahead of the
// writer, and handed out in order with their hashes (for reading the file back), so that making
// the bytes overlaps with writing them.

#include "CsvInternal.h"
#include "OrderedBlocks.h"

#include "ledger/ByteScan.h"
#include "ledger/DateText.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rokutama::CsvFile {

namespace {

using internal::isAmountField;
using internal::isFormulaStart;

constexpr char Separator = LedgerStoreInternals::FieldSeparator;

// The room one row can take: every byte a quote (doubled), the quotes and commas, a plain
// number for the running total, the ISO date and the line end.
constexpr qsizetype rowRoom(qsizetype entryBytes)
{
    return 2 * entryBytes + 4 * (FieldCount + 1) + Money::GroupedRoom + 16;
}

// The bytes of [p, end) with every double quote doubled.
char* putQuoted(char* d, const char* p, const char* end)
{
    for (;;) {
        const char* const quote = ByteScan::find(p, end, '"');
        std::memcpy(d, p, std::size_t(quote - p));
        d += quote - p;
        if (quote == end)
            return d;
        *d++ = '"';
        *d++ = '"';
        p = quote + 1;
    }
}

// Copies the bytes of [p, end) up to the first separator (all of them when there is none) and
// sets `stop` there. Sixteen bytes are moved and looked at at once while as many are left: as
// many may be written past the copy, which the room for a row allows.
char* copyField(char* d, const char* p, const char* end, const char*& stop)
{
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(Separator);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))) {
            const int n = qCountTrailingZeroBits(quint32(found));
            stop = p + n;
            return d + n;
        }
        p += 16;
        d += 16;
    }
#endif
    while (p < end && *p != Separator)
        *d++ = *p++;
    stop = p;
    return d;
}

char* putNumber(char* d, qint32 value)
{
    char digits[12];
    int n = 0;
    quint32 v = value < 0 ? 0u - quint32(value) : quint32(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        *d++ = '-';
    while (n > 0)
        *d++ = digits[--n];
    return d;
}

char* putDigits(char* d, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        d[i] = char('0' + value % 10);
        value /= 10;
    }
    return d + width;
}

// Whether a text is written with a leading apostrophe, so that a spreadsheet takes it as a text
// and not as a formula: a text that begins with "=", "+", "-", "@", a tab or a CR, and also one
// that begins with apostrophes followed by one of those (so that the import, which takes one
// apostrophe off such a text, gives back a text that really began with "'="). An amount that is
// a number ("-39000") stays a plain number.
bool needsGuard(int field, const char* p, const char* stop)
{
    const char* q = p;
    while (q < stop && *q == '\'')
        ++q;
    if (q == stop || !isFormulaStart(*q))
        return false;
    return q != p || !isAmountField(field) || !Money::toNumberUtf8(QByteArrayView(p, stop));
}

// A running total the totals did not rewrite: a "#,#" text of a whole number becomes that
// number, any other text stays as it is.
QByteArray plainRuikeiText(QByteArrayView text)
{
    if (const auto n = Money::toNumberUtf8(text)) {
        if (const auto whole = Money::roundToInt32(*n);
            whole && double(*whole) == *n && Money::grouped(*whole).toUtf8() == text)
            return QByteArray::number(*whole);
    }
    return text.toByteArray();
}

// One entry as a row of the export, into room for rowRoom(entry.size()) bytes.
char* encodeRow(QByteArrayView entry, bool rewritten, qint32 ruikei, quint32 dateKey, char* d)
{
    const char* p = entry.data();
    const char* const end = p + entry.size();
    // Mostly no text of the entry holds a quote: then each is copied as it is.
    const bool quotes = ByteScan::find(p, end, '"') != end;
    *d++ = '"';
    for (int f = 0;; ++f) {
        // Every entry holds all its separators; the last field runs to the end.
        const char* stop;
        if (p < end && (*p == '\'' || isFormulaStart(*p)) &&
            needsGuard(f, p, ByteScan::find(p, end, Separator))) {
            if (f != Ruikei || !rewritten)
                *d++ = '\'';
        }
        if (!quotes && f != Ruikei) {
            d = copyField(d, p, end, stop);
        } else {
            stop = ByteScan::find(p, end, Separator);
        }
        if (f != Ruikei) {
            if (quotes)
                d = putQuoted(d, p, stop);
        } else if (rewritten) {
            d = putNumber(d, ruikei);
        } else {
            const QByteArray plain = plainRuikeiText(QByteArrayView(p, stop));
            d = putQuoted(d, plain.constData(), plain.constData() + plain.size());
        }
        *d++ = '"';
        *d++ = ',';
        *d++ = '"';
        if (stop == end)
            break;
        p = stop + 1;
    }
    if (dateKey != DateText::UnreadableKey) {
        d = putDigits(d, dateKey / 10000, 4);
        *d++ = '-';
        d = putDigits(d, dateKey / 100 % 100, 2);
        *d++ = '-';
        d = putDigits(d, dateKey % 100, 2);
    }
    *d++ = '"';
    *d++ = '\r';
    *d++ = '\n';
    return d;
}

QByteArray captionRow()
{
    QByteArray out("\xEF\xBB\xBF");
    const QStringList heads = captions();
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const QByteArray head = heads[i].toUtf8();
        out.append(i ? ",\"" : "\"");
        QByteArray room(2 * head.size(), Qt::Uninitialized);
        room.truncate(putQuoted(room.data(), head.constData(), head.constData() + head.size()) -
                      room.constData());
        out.append(room).append('"');
    }
    out.append("\r\n");
    return out;
}

// The export a block of entries at a time (see the top of this file and OrderedBlocks.h). The
// store is not changed while the blocks are made: the threads read its slots and texts, which
// several threads may do at once.
class ExportBlocks : public BlockSource {
public:
    static constexpr qsizetype RowsPerUnit = 8192; // about 1 MiB of a usual diary

    ExportBlocks(const LedgerStore& entries, int threads)
        : m_entries(entries), m_spans(LedgerStoreInternals::of(entries).readSpans()),
          m_units(entryUnits(m_spans, RowsPerUnit)),
          m_threads(threads > 0 ? threads : Parallel::threads())
    {
    }

    // The caption row, then the blocks of entries.
    bool giveBlocks(const TakeBlock& take) override
    {
        if (!take(captionRow(), std::nullopt))
            return false;
        OrderedBlocks::Made failed;
        return OrderedBlocks::give(
            m_units.size(), m_threads,
            [this](std::size_t unit, QByteArray& out) {
                encodeUnit(m_units[unit], out);
                return OrderedBlocks::Made{};
            },
            take, failed);
    }

private:
    void encodeUnit(const EntryUnit& unit, QByteArray& out) const
    {
        qsizetype room = 0;
        for (std::size_t s = unit.firstSpan; s < unit.firstSpan + unit.spans; ++s) {
            const LedgerSlots::ConstSpan& span = m_spans[s];
            for (qsizetype i = 0; i < span.size; ++i)
                room += rowRoom(span.slots[i].length);
        }
        // The room for the whole block at once, kept for the blocks after.
        out.resize(0);
        out.reserve(room);
        out.resize(room);
        char* d = out.data();
        for (std::size_t s = unit.firstSpan; s < unit.firstSpan + unit.spans; ++s) {
            const LedgerSlots::ConstSpan& span = m_spans[s];
            for (qsizetype i = 0; i < span.size; ++i) {
                const LedgerSlot& slot = span.slots[i];
                d = encodeRow(LedgerStoreInternals::of(m_entries).utf8Entry(slot),
                              LedgerStoreInternals::hasRewrittenRuikei(span.flags[i]), slot.ruikei,
                              slot.dateKey, d);
            }
        }
        out.truncate(d - out.constData());
    }

    const LedgerStore& m_entries;
    const std::vector<LedgerSlots::ConstSpan> m_spans;
    const std::vector<EntryUnit> m_units;
    const int m_threads;
};

} // namespace

QByteArray internal::encode(const LedgerStore& entries, int threads)
{
    QByteArray out;
    out.reserve(qsizetype(LedgerStoreInternals::of(entries).textSize()) + entries.size() * 48 +
                256);
    ExportBlocks blocks(entries, threads);
    blocks.giveBlocks([&out](QByteArrayView block, std::optional<BlockHash>) {
        out.append(block);
        return true;
    });
    return out;
}

QByteArray encode(const LedgerStore& entries)
{
    return internal::encode(entries, 0);
}

WriteResult write(const QString& path, const LedgerStore& entries, FileOps* ops)
{
    ExportBlocks blocks(entries, 0);
    return writeFileAtomically(path, blocks, ops);
}

} // namespace rokutama::CsvFile
