#include "Cp932.h"

#include "Cp932Table.h"
#include "ledger/ByteScan.h"
#include "ledger/Parallel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace rokutama::Cp932 {

namespace {

constexpr char16_t Replacement = 0xFFFD;

void appendCode(QByteArray& out, quint16 code)
{
    if (code < 0x100) {
        out.append(char(code));
    } else {
        const char b[2] = {char(code >> 8), char(code & 0xFF)};
        out.append(b, 2);
    }
}

// Reads one code point of UTF-8 at `i`, advancing it; U+FFFD for a broken sequence and
// 0x10000 or above for a character outside the Basic Multilingual Plane.
char32_t nextUtf8(const uchar* p, qsizetype size, qsizetype& i)
{
    const uchar b = p[i++];
    int more = 0;
    char32_t u = 0;
    if (b < 0x80) {
        return b;
    } else if (b >= 0xC2 && b < 0xE0) {
        more = 1;
        u = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
        more = 2;
        u = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
        more = 3;
        u = b & 0x07;
    } else {
        return Replacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= size || (p[i] & 0xC0) != 0x80)
            return Replacement;
        u = (u << 6) | (p[i++] & 0x3F);
    }
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (u < least || (u >= 0xD800 && u < 0xE000) || u > 0x10FFFF)
        return Replacement;
    return u;
}

} // namespace

namespace {

// Counts the places that did not decode: a run of kept bytes in a row is one place.
struct Tally {
    qsizetype places = 0;
    bool inRun = false;
};

// Writes the UTF-8 form of the kept byte `b` (U+F700 + b, b >= 0x40: three bytes).
inline void putKept(char*& to, uchar b, Tally& tally)
{
    const char16_t u = char16_t(KeptByteBase + b);
    to[0] = char(0xE0 | (u >> 12));
    to[1] = char(0x80 | ((u >> 6) & 0x3F));
    to[2] = char(0x80 | (u & 0x3F));
    to += 3;
    if (!tally.inRun)
        ++tally.places;
    tally.inRun = true;
}

// Decodes p[i..size) into `to`; with StopAtQuote it stops at the first '"' instead, and returns
// where it stopped. A quote is never the trail byte of a pair, so a lead byte right before it
// decodes as it would at the end of the bytes.
template <bool StopAtQuote>
qsizetype decodeRun(const uchar* p, qsizetype i, qsizetype size, char*& to, Tally& tally)
{
    const Cp932Table* table = nullptr; // only looked up when a byte is not ASCII
    while (i < size) {
        // Runs of ASCII are the same bytes in UTF-8: eight at a time where they can be.
        if (p[i] < 0x80) {
            if (StopAtQuote && p[i] == '"')
                return i;
            tally.inRun = false;
            while (i + 8 <= size) {
                const quint64 word = ByteScan::word(p + i);
                if (!ByteScan::isAscii(word) || (StopAtQuote && ByteScan::holds(word, '"')))
                    break;
                std::memcpy(to, &word, 8);
                to += 8;
                i += 8;
            }
            while (i < size && p[i] < 0x80) {
                if (StopAtQuote && p[i] == '"')
                    return i;
                *to++ = char(p[i++]);
            }
            continue;
        }
        if (!table)
            table = &Cp932Table::instance();
        const Cp932Table& t = *table;
        const uchar b = p[i];
        const Cp932Table::Utf8& single = t.single[b];
        if (single.length != 0) {
            std::memcpy(to, single.bytes, 3);
            to += single.length;
            tally.inRun = false;
            ++i;
            continue;
        }
        if (Cp932Table::isLead(b) && i + 1 < size && Cp932Table::isTrail(p[i + 1])) {
            const Cp932Table::Utf8& pair = t.pair(b, p[i + 1]);
            if (pair.length != 0) {
                std::memcpy(to, pair.bytes, 3);
                to += pair.length;
                tally.inRun = false;
            } else {
                // A pair that stands for no character: both bytes are kept.
                putKept(to, b, tally);
                putKept(to, p[i + 1], tally);
            }
            i += 2;
            continue;
        }
        // A byte that begins no character, or a lead byte without its trail byte: it is kept,
        // and the byte after it starts afresh.
        putKept(to, b, tally);
        ++i;
    }
    return i;
}

// appendUtf8 with the tally carried across its blocks.
void appendUtf8(QByteArrayView bytes, QByteArray& out, Tally& tally)
{
    // In blocks, so that a large input does not ask for three times its size at once.
    constexpr qsizetype Block = 1 << 16;
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype n = std::min(Block, bytes.size() - i);
        // A block does not end between a lead byte and its trail byte.
        if (n < bytes.size() - i && Cp932Table::isLead(uchar(bytes[i + n - 1]))) {
            qsizetype leads = 0;
            while (leads < n && Cp932Table::isLead(uchar(bytes[i + n - 1 - leads])))
                ++leads;
            if (leads % 2 == 1)
                --n;
        }
        const qsizetype base = out.size();
        out.resize(base + decodedRoom(n));
        char* to = out.data() + base;
        decodeRun<false>(reinterpret_cast<const uchar*>(bytes.data() + i), 0, n, to, tally);
        out.resize(to - out.constData());
        i += n;
    }
}

} // namespace

bool holdsKeptByte(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // A kept byte's character has 0xF7 as its high byte.
    const __m128i highByte = _mm_set1_epi16(short(0xFF00));
    const __m128i kept = _mm_set1_epi16(short(KeptByteBase));
    for (; n - i >= 8; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chars, highByte), kept)) == 0)
            continue;
        for (qsizetype k = i; k < i + 8; ++k) {
            if (isKeptByte(QChar(p[k])))
                return true;
        }
    }
#endif
    for (; i < n; ++i) {
        if (isKeptByte(QChar(p[i])))
            return true;
    }
    return false;
}

char* decodeToUtf8(QByteArrayView bytes, char* to, qsizetype& undecodable)
{
    Tally tally;
    decodeRun<false>(reinterpret_cast<const uchar*>(bytes.data()), 0, bytes.size(), to, tally);
    undecodable += tally.places;
    return to;
}

qsizetype decodeToUtf8UntilQuote(QByteArrayView bytes, char*& to, qsizetype& undecodable)
{
    Tally tally;
    const qsizetype at =
        decodeRun<true>(reinterpret_cast<const uchar*>(bytes.data()), 0, bytes.size(), to, tally);
    undecodable += tally.places;
    return at;
}

namespace {

// Where a text may be cut near `at` without cutting a pair: after a run of lead bytes of even
// length that follows a byte no pair begins with (which always ends a character).
qsizetype cutNear(const uchar* p, qsizetype at)
{
    qsizetype leads = 0;
    while (leads < at && Cp932Table::isLead(p[at - 1 - leads]))
        ++leads;
    return leads % 2 == 1 ? at - 1 : at;
}

// Whether decoding from p[0] begins with a kept byte (so that a run of kept bytes that a cut
// splits is counted once).
bool beginsKept(const uchar* p, qsizetype size)
{
    if (size == 0 || p[0] < 0x80)
        return false;
    const Cp932Table& t = Cp932Table::instance();
    if (t.single[p[0]].length != 0)
        return false;
    if (Cp932Table::isLead(p[0]) && size > 1 && Cp932Table::isTrail(p[1]))
        return t.pair(p[0], p[1]).length == 0;
    return true;
}

// The length of the UTF-8 form of p[0..size), as decodeRun would write it, without writing it.
qsizetype utf8Length(const uchar* p, qsizetype size)
{
    const Cp932Table& t = Cp932Table::instance();
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            while (i + 8 <= size && ByteScan::isAscii(ByteScan::word(p + i)))
                i += 8, n += 8;
            while (i < size && p[i] < 0x80)
                ++i, ++n;
            continue;
        }
        const uchar b = p[i];
        if (const int single = t.single[b].length; single != 0) {
            n += single;
            ++i;
        } else if (Cp932Table::isLead(b) && i + 1 < size && Cp932Table::isTrail(p[i + 1])) {
            const int pair = t.pair(b, p[i + 1]).length;
            n += pair != 0 ? pair : 6; // or two kept bytes
            i += 2;
        } else {
            n += 3; // a kept byte
            ++i;
        }
    }
    return n;
}

// The parts of a long text: one per thread, so that all of them end at about the same time, and
// none smaller than ParallelSizes::LongCp932TextPart, so that a thread's start costs little
// beside its work.
int threadsFor(qsizetype size)
{
    return size < LongText::ParallelFrom ? 1 : Parallel::threads();
}

} // namespace

LongText::LongText(QByteArrayView bytes) : m_bytes(bytes)
{
    const qsizetype size = bytes.size();
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const int threads = threadsFor(size);
    const qsizetype parts =
        threads < 2 ? 1
                    : std::min<qsizetype>(
                          threads, std::max<qsizetype>(1, size / ParallelSizes::LongCp932TextPart));
    m_cuts.push_back(0);
    for (qsizetype k = 1; k < parts; ++k)
        m_cuts.push_back(std::max(m_cuts.back(), cutNear(p, size * k / parts)));
    m_cuts.push_back(size);
    m_lengths.assign(m_cuts.size() - 1, 0);
    Parallel::forEach(m_lengths.size(), threads, [&](std::size_t k) {
        m_lengths[k] = utf8Length(p + m_cuts[k], m_cuts[k + 1] - m_cuts[k]);
    });
    for (const qsizetype length : m_lengths)
        m_size += length;
}

char* LongText::decodeTo(char* to)
{
    const auto* p = reinterpret_cast<const uchar*>(m_bytes.data());
    std::vector<char*> starts;
    starts.reserve(m_lengths.size());
    for (const qsizetype length : m_lengths) {
        starts.push_back(to);
        to += length;
    }
    std::vector<Tally> tallies(m_lengths.size());
    Parallel::forEach(m_lengths.size(), threadsFor(m_bytes.size()), [&](std::size_t k) {
        // The tally is the thread's own while it decodes: tallies side by side in memory,
        // written at every character, would slow every thread down.
        Tally tally;
        char* at = starts[k];
        decodeRun<false>(p, m_cuts[k], m_cuts[k + 1], at, tally);
        tallies[k] = tally;
    });
    m_undecodable = 0;
    for (std::size_t k = 0; k < tallies.size(); ++k) {
        m_undecodable += tallies[k].places;
        // A run of kept bytes across the cut was counted by both parts.
        if (k > 0 && tallies[k - 1].inRun && beginsKept(p + m_cuts[k], m_cuts[k + 1] - m_cuts[k]))
            --m_undecodable;
    }
    return to;
}

qsizetype appendUtf8(QByteArrayView bytes, QByteArray& out)
{
    if (bytes.size() < LongText::ParallelFrom) {
        Tally tally;
        appendUtf8(bytes, out, tally);
        return tally.places;
    }
    LongText text(bytes);
    const qsizetype base = out.size();
    out.resize(base + text.size());
    text.decodeTo(out.data() + base);
    return text.undecodable();
}

QString decode(QByteArrayView bytes, qsizetype* undecodable)
{
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    const qsizetype places = appendUtf8(bytes, utf8);
    if (undecodable)
        *undecodable += places;
    return QString::fromUtf8(utf8);
}

bool appendStorable(QStringView text, QByteArray& out)
{
    const Cp932Table& t = Cp932Table::instance();
    const qsizetype base = out.size();
    out.resize(base + text.size() * 2);
    char* d = out.data() + base;
    for (QChar c : text) {
        quint16 code = t.reverse[c.unicode()];
        if (code == Cp932Table::NoCode && isKeptByte(c))
            code = keptByte(c);
        if (code == Cp932Table::NoCode || c.isSurrogate() || c == u'"') {
            out.resize(base);
            return false;
        }
        if (code < 0x100) {
            *d++ = char(code);
        } else {
            *d++ = char(code >> 8);
            *d++ = char(code & 0xFF);
        }
    }
    out.resize(d - out.constData());
    return true;
}

namespace {

// The writers' encoder from UTF-8. With Fields, the byte `separator` (which UTF-8 never holds)
// between the texts of an entry becomes the quote, comma and quote between items.
template <bool Fields>
char* encodeUtf8(QByteArrayView utf8, uchar separator, char* to, int& separators)
{
    const Cp932Table* table = nullptr; // only looked up when a character is not ASCII
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII without a quote are the same bytes: eight at a time where they can be.
        for (; i + 8 <= size; i += 8) {
            const quint64 word = ByteScan::word(p + i);
            if (!ByteScan::isAscii(word) || ByteScan::holds(word, '"'))
                break;
            std::memcpy(to, &word, 8);
            to += 8;
        }
        if (i >= size)
            break;
        const uchar b = p[i];
        if (b < 0x80) {
            if (b == '"')
                return nullptr;
            *to++ = char(b);
            ++i;
            continue;
        }
        if (Fields && b == separator) {
            *to++ = '"';
            *to++ = ',';
            *to++ = '"';
            ++separators;
            ++i;
            continue;
        }
        if (!table)
            table = &Cp932Table::instance();
        const char32_t u = nextUtf8(p, size, i);
        // U+FFFD has no code either, so a broken sequence is refused here as well.
        quint16 code = u > 0xFFFF ? Cp932Table::NoCode : table->reverse[u];
        if (code == Cp932Table::NoCode) {
            if (u > 0xFFFF || !isKeptByte(QChar(char16_t(u))))
                return nullptr;
            code = keptByte(QChar(char16_t(u)));
        }
        if (code < 0x100) {
            *to++ = char(code);
        } else {
            *to++ = char(code >> 8);
            *to++ = char(code & 0xFF);
        }
    }
    return to;
}

} // namespace

char* encodeStorableUtf8(QByteArrayView utf8, char* to)
{
    int separators = 0;
    return encodeUtf8<false>(utf8, 0, to, separators);
}

char* encodeStorableFieldsUtf8(QByteArrayView utf8, char separator, char* to, int& separators)
{
    separators = 0;
    return encodeUtf8<true>(utf8, uchar(separator), to, separators);
}

bool appendStorableUtf8(QByteArrayView utf8, QByteArray& out)
{
    const qsizetype base = out.size();
    out.resize(base + utf8.size());
    char* const end = encodeStorableUtf8(utf8, out.data() + base);
    out.resize(end ? end - out.constData() : base);
    return end != nullptr;
}

std::optional<QByteArray> encode(QStringView text)
{
    const Cp932Table& t = Cp932Table::instance();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const quint16 code = isKeptByte(c) ? keptByte(c) : t.reverse[c.unicode()];
        if (code == Cp932Table::NoCode || c.isSurrogate())
            return std::nullopt;
        appendCode(out, code);
    }
    return out;
}

qsizetype firstUnstorable(QStringView text)
{
    const Cp932Table& t = Cp932Table::instance();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c.isSurrogate() || t.reverse[c.unicode()] == Cp932Table::NoCode)
            return i;
    }
    return -1;
}

qsizetype firstUnwritable(QStringView text)
{
    const Cp932Table& t = Cp932Table::instance();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c.isSurrogate() ||
            (t.reverse[c.unicode()] == Cp932Table::NoCode && !isKeptByte(c)))
            return i;
    }
    return -1;
}

QString withLookalikes(QString text)
{
    static constexpr std::pair<char16_t, char16_t> lookalikes[] = {
        {u'\u301C', u'\uFF5E'}, // 〜 → ～
        {u'\u2212', u'\uFF0D'}, // − → －
        {u'\u2014', u'\u2015'}, // — → ―
        {u'\u2016', u'\u2225'}, // ‖ → ∥
        {u'\u00A2', u'\uFFE0'}, // ¢ → ￠
        {u'\u00A3', u'\uFFE1'}, // £ → ￡
        {u'\u00AC', u'\uFFE2'}, // ¬ → ￢
        {u'\u00A5', u'\uFFE5'}, // ¥ → ￥
        {u'\u203E', u'\uFFE3'}, // ‾ → ￣
    };
    for (QChar& c : text) {
        for (const auto& [from, to] : lookalikes) {
            if (c.unicode() == from) {
                c = QChar(to);
                break;
            }
        }
    }
    return text;
}

} // namespace rokutama::Cp932
