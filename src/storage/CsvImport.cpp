// The import. A large file is read on several threads: the bytes are cut into stretches, each
// begun at the first line start at or after its nominal place, and each stretch is read by
// its own thread as the sequential reader reads, each row's items decoded straight into a
// store of the stretch's own. The stretches are then joined in order. A stretch is taken from
// the row that begins exactly where the part read before it ended (its first row, or one of
// the next few when it began inside a quoted text and found its footing a few rows on): the
// rows from there are then the very rows the sequential reader reads. Where no such row is
// known (a stretch begun inside a long quoted text, a row that runs far past the stretch, the
// caption row not yet met), the sequential reader reads up to the next stretch. So the entries
// and the lines that could not be read are always exactly those of reading from start to end.

#include "CsvInternal.h"

#include "Cp932.h"
#include "DataFile.h"
#include "StretchReader.h"
#include "TextRecords.h"
#include "ledger/ByteScan.h"
#include "ledger/DateText.h"
#include "ledger/LargeBytes.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace rokutama::CsvFile {

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";

// A plain whole number that fits in 32 bits: an optional "-" and digits, nothing else.
std::optional<qint32> plainNumber(QByteArrayView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size() || text.size() - i > 10)
        return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(v);
}

// Checks the UTF-8 of the characters that begin in [p, stop); a character may end past `stop`
// but not past `end`. Returns where the first character at or after `stop` begins, or nullptr
// when the bytes are not UTF-8. The piece checked ends at the first byte from `stop` on that is
// not a continuation byte (at most three on): pieces cut so, checked one after another, are
// valid together exactly when the whole is, since one that begins with a continuation byte is
// not valid.
const uchar* checkUtf8(const uchar* p, const uchar* stop, const uchar* end)
{
    const uchar* cut = stop;
    for (int k = 0; k < 3 && cut < end && (*cut & 0xC0) == 0x80; ++k)
        ++cut;
    if (!QByteArrayView(p, cut - p).isValidUtf8())
        return nullptr;
    return cut;
}

// Where the UTF-8 check of a stretch of the file begins: at a byte that is not a continuation
// byte (or after three of them, where the bytes cannot be UTF-8 and the check says so), so that
// no character valid as a whole is cut.
qsizetype utf8Cut(QByteArrayView bytes, qsizetype at)
{
    qsizetype cut = std::min(at, bytes.size());
    for (int k = 0; k < 3 && cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80; ++k)
        ++cut;
    return cut;
}

// A file read into memory in units on several threads while its rows are read: a thread that
// needs bytes not yet there reads their units itself, or waits for the thread that is reading
// them. Reading a unit waits for nothing, so no thread waits for ever.
class FileLoad {
public:
    FileLoad(int fd, char* data, qsizetype size, qsizetype unit)
        : m_fd(fd), m_data(data), m_size(size), m_unit(unit),
          m_units(std::size_t((size + unit - 1) / unit)), m_state(new std::atomic<int>[m_units])
    {
        for (std::size_t i = 0; i < m_units; ++i)
            m_state[i].store(Unread, std::memory_order_relaxed);
    }

    // Makes the bytes [from, to) of the buffer be there; false when the file could not be read.
    bool ensure(const char* from, const char* to)
    {
        if (to <= from)
            return !failed();
        const auto first = std::size_t(std::max<qsizetype>(0, from - m_data) / m_unit);
        const auto last = std::size_t((std::min<qsizetype>(m_size, to - m_data) - 1) / m_unit);
        for (std::size_t u = first; u <= last && u < m_units; ++u) {
            std::atomic<int>& state = m_state[u];
            int now = state.load(std::memory_order_acquire);
            if (now == Unread && state.compare_exchange_strong(now, Reading)) {
                readUnit(u);
                state.store(Read, std::memory_order_release);
                state.notify_all();
                continue;
            }
            while ((now = state.load(std::memory_order_acquire)) == Reading)
                state.wait(Reading, std::memory_order_acquire);
        }
        return !failed();
    }
    bool ensureAll() { return ensure(m_data, m_data + m_size); }
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }

private:
    enum { Unread, Reading, Read };

    void readUnit(std::size_t u)
    {
        const qint64 from = qint64(u) * m_unit;
        const qint64 to = std::min<qint64>(m_size, from + m_unit);
        for (qint64 at = from; at < to && !failed();) {
            const ssize_t got = ::pread(m_fd, m_data + at, std::size_t(to - at), at);
            if (got > 0)
                at += got;
            else if (got == 0 || errno != EINTR)
                m_failed = true; // a file that shrank meanwhile, or a read error
        }
    }

    int m_fd;
    char* m_data;
    qsizetype m_size;
    qsizetype m_unit;
    std::size_t m_units;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::atomic<bool> m_failed{false};
};

// The UTF-8 check of a stretch, done a little at a time just ahead of the rows read from
// there, so that the bytes are looked at while they are near at hand. The stretch checked
// begins at utf8Cut of its first byte and ends at utf8Cut of its nominal end, found once the
// check comes near it. Every thread checks its own stretch; one that finds bytes that are not
// UTF-8 says so to all (`invalid`), and every thread then stops.
struct Utf8Check {
    QByteArrayView bytes;
    qsizetype done = 0;       // checked up to here
    qsizetype nominalEnd = 0; // the stretch's end before the cut
    std::atomic<bool>* invalid = nullptr;
    FileLoad* load = nullptr; // when the file is still being read into `bytes`
    qsizetype to = -1;        // the stretch's end, once known

    static constexpr qsizetype Piece = qsizetype(1) << 15;

    // Checks on to a piece past `pos`; false once the bytes are known not to be UTF-8, here or
    // on another thread, or when the file could not be read.
    bool ahead(qsizetype pos)
    {
        if ((to >= 0 && done >= to) || pos + Piece / 2 < done)
            return true;
        if (invalid->load(std::memory_order_relaxed))
            return false;
        const auto* const data = reinterpret_cast<const uchar*>(bytes.data());
        qsizetype stop = std::max(pos, done) + Piece;
        if (load && !load->ensure(bytes.data() + done,
                                  bytes.data() + std::min(bytes.size(), stop + Piece / 2 + 8)))
            return false;
        // A character begun before `stop` ends before `nominalEnd`, or is the last one.
        if (stop + 4 >= nominalEnd) {
            if (to < 0)
                to = std::max(done, utf8Cut(bytes, nominalEnd));
            stop = to;
        }
        const uchar* const next =
            checkUtf8(data + done, data + stop, data + (to >= 0 ? to : nominalEnd));
        if (!next) {
            invalid->store(true, std::memory_order_relaxed);
            return false;
        }
        done = next - data;
        return true;
    }
};

// The first double quote, CR or LF in [p, end), or end: eight bytes at a time, in one pass.
const char* quoteOrLineEnd(const char* p, const char* end)
{
    using namespace ByteScan;
    for (; end - p >= 8; p += 8) {
        // Read with the first byte lowest, the lowest byte flagged is the first one looked for;
        // bytes above it may be flagged wrongly.
        const quint64 w = qFromLittleEndian<quint64>(p);
        const quint64 q = w ^ (Ones * uchar('"'));
        const quint64 cr = w ^ (Ones * uchar('\r'));
        const quint64 lf = w ^ (Ones * uchar('\n'));
        const quint64 found = ((q - Ones) & ~q) | ((cr - Ones) & ~cr) | ((lf - Ones) & ~lf);
        if (found & HighBits)
            return p + qCountTrailingZeroBits(found & HighBits) / 8;
    }
    for (; p < end; ++p) {
        if (*p == '"' || *p == '\r' || *p == '\n')
            return p;
    }
    return end;
}

#if defined(__SSE2__)
// Where the double quotes, CRs and LFs are among the 64 bytes from `p`: one bit each, the
// first byte lowest.
inline quint64 quotesAndLineEnds(const char* p)
{
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    quint64 marks = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i hit = _mm_or_si128(
            _mm_cmpeq_epi8(v, quote), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        marks |= quint64(quint32(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return marks;
}
#endif

// One row's items as their raw bytes (still in the file's encoding), quotes undone. Positions
// are the file's: a reader of a stretch starts at the stretch's first byte, with `bytes` ending
// where it may read no further.
struct RowSplitter {
    RowSplitter(QByteArrayView b, qsizetype from) : bytes(b), pos(from) {}
    QByteArrayView bytes;
    qsizetype pos = 0;
    qsizetype line = 1;
    std::vector<QByteArrayView> items;
    std::vector<QByteArray> unquoted; // items whose doubled quotes were undone
    bool unterminated = false;

    bool atEnd() const { return pos >= bytes.size(); }

    // The next row when it stands as the export writes it: fourteen or fifteen items, each in
    // quotes with no quote, CR or LF inside, separated by commas, the row ended by CR LF or LF.
    // Its items are split as next() would split them; for a row in any other form nothing is
    // read and false is returned.
    bool nextPlain()
    {
#if defined(__SSE2__)
        // The quotes and line ends are found 64 bytes at a time; a row that comes within 64
        // bytes of the end of the bytes is looked at eight bytes at a time.
        const char* const data = bytes.data();
        const char* const end = data + bytes.size();
        const char* p = data + pos;
        const char* block = p;
        if (end - block < 64)
            return nextPlainByWords();
        quint64 marks = quotesAndLineEnds(block);
        items.clear();
        for (;;) {
            if (p == end || *p != '"' || items.size() > std::size_t(FieldCount))
                return false;
            const char* const text = p + 1;
            const char* from = text;
            const char* close;
            for (;;) {
                const qsizetype at = from - block;
                if (at < 64) {
                    if (const quint64 ahead = marks >> at) {
                        close = from + qCountTrailingZeroBits(ahead);
                        break;
                    }
                }
                block += 64;
                if (end - block < 64)
                    return nextPlainByWords();
                marks = quotesAndLineEnds(block);
                from = std::max(from, block);
            }
            if (*close != '"')
                return false;
            const ItemEnd after = endItem(text, close, p);
            if (after != ItemEnd::Comma)
                return after == ItemEnd::Row;
        }
#else
        return nextPlainByWords();
#endif
    }

    bool nextPlainByWords()
    {
        const char* const data = bytes.data();
        const char* const end = data + bytes.size();
        const char* p = data + pos;
        items.clear();
        for (;;) {
            if (p == end || *p != '"' || items.size() > std::size_t(FieldCount))
                return false;
            const char* const text = p + 1;
            const char* const close = quoteOrLineEnd(text, end);
            if (close == end || *close != '"')
                return false;
            const ItemEnd after = endItem(text, close, p);
            if (after != ItemEnd::Comma)
                return after == ItemEnd::Row;
        }
    }

    // What follows a plain item's closing quote at `close`: a comma (the row goes on, `p` past
    // it), the end of a whole row (taken: the reader moves past it), or anything else.
    enum class ItemEnd { Comma, Row, Other };
    ItemEnd endItem(const char* text, const char* close, const char*& p)
    {
        const char* const data = bytes.data();
        const char* const end = data + bytes.size();
        items.emplace_back(text, close - text);
        p = close + 1;
        if (p == end)
            return ItemEnd::Other;
        if (*p == ',') {
            ++p;
            return ItemEnd::Comma;
        }
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        else if (*p != '\n')
            return ItemEnd::Other;
        if (items.size() < std::size_t(FieldCount))
            return ItemEnd::Other;
        unquoted.clear();
        unterminated = false;
        pos = p + 1 - data;
        ++line;
        return ItemEnd::Row;
    }

    // Splits the next row with the tokeniser of the data file, in the syntax of a CSV file;
    // returns its first line.
    qsizetype next()
    {
        items.clear();
        unquoted.clear();
        unterminated = false;
        const qsizetype first = line;
        RecordReader reader(bytes, false, RecordSyntax::csv());
        reader.setPosition(pos);
        for (;;) {
            QByteArrayView item;
            QByteArray built;
            const RecordReader::Status status = reader.next(item, &built);
            line += reader.linesInItem();
            if (status == RecordReader::Status::End) {
                // The bytes end right after a comma: the row's last item is empty.
                items.emplace_back(bytes.data() + bytes.size(), qsizetype(0));
                pos = bytes.size();
                return first;
            }
            if (!built.isNull() && item.data() == built.constData()) {
                unquoted.push_back(std::move(built));
                // A moved QByteArray keeps its bytes where they were, so the view stays valid.
                items.emplace_back(unquoted.back());
            } else {
                items.push_back(item);
            }
            if (status == RecordReader::Status::Unterminated) {
                unterminated = true;
                pos = bytes.size();
                return first;
            }
            if (!reader.endedLine())
                continue;
            if (!reader.endedBytes())
                ++line;
            pos = reader.position();
            return first;
        }
    }
};

const QByteArray HeaderUtf8 = DataFile::headerText().toUtf8();

// The data file's header item, alone or followed by empty items (in either encoding).
bool isHeaderRow(const std::vector<QByteArrayView>& items)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        if (!items[i].isEmpty())
            return false;
    return items[0] == HeaderUtf8 || Cp932::decode(items[0]) == DataFile::headerText();
}

bool isCaptionRow(const std::vector<QByteArrayView>& items, bool utf8)
{
    if (items.size() < 2)
        return false;
    if (utf8)
        return (items[0] == "年月日" || items[0] == "年月日 ") && items[1] == "店名";
    return Cp932::decode(items[0]).trimmed() == u"年月日"_s && Cp932::decode(items[1]) == u"店名"_s;
}

// How the items' bytes are taken: UTF-8 (each item made valid first when `checkItems`) or
// code page 932.
struct TextForm {
    bool utf8 = true;
    bool checkItems = false;
    bool unguard = false; // the program's own export: a guarded text loses its apostrophe
};

// The length of the text [start, end) with the export's guard taken off: one apostrophe less
// in front of apostrophes followed by a character that begins a formula.
qsizetype unguard(char* start, char* end)
{
    if (start == end || *start != '\'')
        return end - start;
    const char* q = start;
    while (q < end && *q == '\'')
        ++q;
    if (q == end || !internal::isFormulaStart(*q))
        return end - start;
    std::memmove(start, start + 1, std::size_t(end - start - 1));
    return end - start - 1;
}

// Whether the first row is the export's caption row (年月日,店名,…), quoted or not, in UTF-8 or
// code page 932: then the texts were guarded against formulas.
bool beginsWithCaptions(QByteArrayView bytes)
{
    static const QByteArray first932 = Cp932::encode(u"年月日").value_or(QByteArray());
    static const QByteArray second932 = Cp932::encode(u"店名").value_or(QByteArray());
    const auto item = [&](qsizetype& at, QByteArrayView utf8, QByteArrayView cp932) {
        if (at < bytes.size() && bytes[at] == '"')
            ++at;
        const QByteArrayView rest = bytes.sliced(at);
        const qsizetype n = rest.startsWith(utf8)    ? utf8.size()
                            : rest.startsWith(cp932) ? cp932.size()
                                                     : -1;
        if (n < 0)
            return false;
        at += n;
        while (at < bytes.size() && (bytes[at] == '"' || bytes[at] == ' '))
            ++at;
        return true;
    };
    qsizetype at = 0;
    if (!item(at, "年月日", first932) || at >= bytes.size() || bytes[at] != ',')
        return false;
    ++at;
    return item(at, "店名", second932);
}

// An item this long is decoded apart (Cp932::appendUtf8 shares a very long one out).
constexpr qsizetype LongItem = 1 << 16;

// The entry of a row of fourteen items, decoded straight into the store's room for it.
// `readable`: bytes the items may lie in that may be read a little past an item's end.
void appendEntry(const std::vector<QByteArrayView>& items, const TextForm& form,
                 LedgerStore& entries, QByteArrayView readable)
{
    const bool utf8 = form.utf8;
    qsizetype room = FieldCount + qsizetype(Money::GroupedRoom);
    bool long_ = false;
    for (const QByteArrayView& item : items) {
        room += Cp932::decodedRoom(item.size());
        long_ = long_ || item.size() >= LongItem;
    }
    if (long_) {
        // The rare row with a text of many KiB: decoded apart, then copied.
        std::array<QByteArray, FieldCount> decoded;
        std::array<QByteArrayView, FieldCount> views;
        char grouped[Money::GroupedRoom];
        for (int f = 0; f < FieldCount; ++f) {
            QByteArrayView item = items[std::size_t(f)];
            if (!utf8) {
                Cp932::appendUtf8(item, decoded[std::size_t(f)]);
                item = decoded[std::size_t(f)];
            } else if (form.checkItems && !item.isValidUtf8()) {
                decoded[std::size_t(f)] = QString::fromUtf8(item).toUtf8();
                item = decoded[std::size_t(f)];
            }
            if (form.unguard && item.startsWith('\'')) {
                QByteArray& own = decoded[std::size_t(f)];
                if (item.data() != own.constData())
                    own = item.toByteArray();
                own.truncate(unguard(own.data(), own.data() + own.size()));
                item = own;
            }
            if (f == Ruikei) {
                if (const auto n = plainNumber(item))
                    item = QByteArrayView(grouped, Money::grouped(*n, grouped) - grouped);
            }
            views[std::size_t(f)] = item;
        }
        entries.appendUtf8(views);
        return;
    }
    char* const base = LedgerStoreInternals::of(entries).appendRoom(std::size_t(room));
    char* d = base;
    qsizetype undecodable = 0;
    for (int f = 0; f < FieldCount; ++f) {
        const QByteArrayView item = items[std::size_t(f)];
        if (f != 0)
            *d++ = LedgerStoreInternals::FieldSeparator;
        char* const start = d;
        if (!utf8) {
            d = Cp932::decodeToUtf8(item, d, undecodable);
        } else if (form.checkItems && !item.isValidUtf8()) {
            // Broken sequences become U+FFFD, before the item is looked at.
            const QByteArray fixed = QString::fromUtf8(item).toUtf8();
            std::memcpy(d, fixed.constData(), std::size_t(fixed.size()));
            d += fixed.size();
        } else if (item.size() <= 32 && item.data() >= readable.data() &&
                   readable.data() + readable.size() - item.data() >= 32) {
            // Most items are short: copied as 32 bytes whatever their length, which the room
            // for the entry allows (it is three times the items' length and more).
            std::memcpy(d, item.data(), 16);
            std::memcpy(d + 16, item.data() + 16, 16);
            d += item.size();
        } else if (!item.isEmpty()) {
            std::memcpy(d, item.data(), std::size_t(item.size()));
            d += item.size();
        }
        if (form.unguard)
            d = start + unguard(start, d);
        if (f == Ruikei) {
            if (const auto n = plainNumber(QByteArrayView(start, d)))
                d = Money::grouped(*n, start);
        }
    }
    LedgerStoreInternals::of(entries).appendWritten(std::size_t(d - base));
}

// Rows read from one place on: the entries, the lines that could not be read (counted from the
// place's line, 1), and where the reading ended.
struct Part {
    qsizetype begin = -1; // where it was read from; -1: nothing to read
    qsizetype stop = 0;   // rows were read until one began here or later
    qsizetype end = 0;    // the position after the last row read
    qsizetype line = 1;   // the line at `end`
    bool firstBefore = false;
    bool firstAfter = false; // no row but empty ones met yet (the next may be a header)
    bool stopped = false;    // a quote left open ended the reading for good
    bool cut = false;        // a row ran into the end of the bytes it was given: not usable
    LedgerStore entries;
    QList<BadLine> badLines;
    std::vector<qsizetype> lines; // each entry's first line
    std::vector<ReadResult::IsoDate> isoDates;

    // The first rows' starts, for taking the part from a row after its first.
    struct Start {
        qsizetype pos, line, entries, badLines;
    };
    static constexpr std::size_t StartsKept = 64;
    std::vector<Start> starts;
};

// The entry of a row of fourteen items, or of fifteen whose last is the ISO date: that date is
// kept when the entry's own date text is not a date (a spreadsheet rewrote it).
void addRow(std::vector<QByteArrayView>& items, const TextForm& form, Part& part,
            QByteArrayView readable, qsizetype line)
{
    QByteArrayView iso;
    if (items.size() == FieldCount + 1) {
        iso = items.back();
        items.pop_back();
    }
    appendEntry(items, form, part.entries, readable);
    part.lines.push_back(line);
    if (!iso.isEmpty() && part.entries.dateKey(part.entries.size() - 1) == DateText::UnreadableKey)
        part.isoDates.push_back({part.entries.size() - 1, iso.toByteArray()});
}

// What a thread reading a stretch does besides: it checks the UTF-8 of its bytes as it goes
// (when that is not known yet), and, when the file is still being read, has the bytes ahead of
// it read first. `loaded`: the bytes of the stretch's view that are there.
struct Feed {
    Utf8Check* check = nullptr;
    FileLoad* load = nullptr;
    qsizetype loaded = 0;
    bool failed = false; // not UTF-8, or the file could not be read

    static constexpr qsizetype Margin = qsizetype(1) << 16;
    static constexpr qsizetype Step = qsizetype(1) << 20;

    // Before a row at `pos`: the bytes up to well past it are there and checked.
    bool before(QByteArrayView bytes, qsizetype pos)
    {
        if (load && loaded < bytes.size() && pos + Margin > loaded) {
            const qsizetype next = std::min(bytes.size(), pos + Step);
            if (!load->ensure(bytes.data() + loaded, bytes.data() + next))
                return !(failed = true);
            loaded = next;
        }
        if (check && !check->ahead(pos))
            return !(failed = true);
        return true;
    }
    // A row ran into the end of the bytes that are there: all of the view is made to be there.
    bool more(QByteArrayView bytes)
    {
        if (!load || loaded >= bytes.size())
            return false;
        if (!load->ensure(bytes.data() + loaded, bytes.data() + bytes.size()))
            return !(failed = true);
        loaded = bytes.size();
        return true;
    }
    QByteArrayView there(QByteArrayView bytes) const
    {
        return load ? bytes.first(std::min(loaded, bytes.size())) : bytes;
    }
};

// Reads the rows that begin in [part.begin, part.stop) from `bytes`, which may end before the
// file does (`fileSize`): a row that reaches that end cuts the part.
void readRows(QByteArrayView bytes, qsizetype fileSize, const TextForm& form, Part& part,
              Feed* feed = nullptr)
{
    const bool utf8 = form.utf8;
    RowSplitter rows(feed ? feed->there(bytes) : bytes, part.begin);
    bool first = part.firstBefore;
    // Whether the row just split ran into the end of the bytes at hand; when more of them can
    // be had, the row is split again from `at` (on `line`).
    const auto ranOut = [&](qsizetype at, qsizetype line) {
        if (rows.pos < rows.bytes.size() || rows.bytes.size() >= fileSize)
            return false;
        if (feed && feed->more(bytes)) {
            rows.bytes = feed->there(bytes);
            rows.pos = at;
            rows.line = line;
            return false;
        }
        part.cut = true;
        return true;
    };
    while (rows.pos < part.stop) {
        if (feed) {
            if (!feed->before(bytes, rows.pos)) {
                part.cut = true;
                return;
            }
            rows.bytes = feed->there(bytes);
        }
        if (rows.atEnd())
            break;
        const qsizetype at = rows.pos;
        const qsizetype atLine = rows.line;
        if (part.starts.size() < Part::StartsKept &&
            (part.starts.empty() || part.starts.back().pos != at))
            part.starts.push_back({rows.pos, rows.line, part.entries.size(), part.badLines.size()});
        if (!first && rows.nextPlain()) {
            if (rows.pos >= rows.bytes.size() && rows.bytes.size() < fileSize) {
                if (ranOut(at, atLine))
                    return;
                if (rows.pos == at)
                    continue;
            }
            addRow(rows.items, form, part, rows.bytes, atLine);
            continue;
        }
        const qsizetype line = rows.next();
        if (rows.pos >= rows.bytes.size() && rows.bytes.size() < fileSize) {
            if (ranOut(at, atLine))
                return;
            if (rows.pos == at)
                continue;
        }
        auto& items = rows.items;
        if (rows.unterminated) {
            part.badLines.append(
                {line, u"引用符（\"）が閉じられないまま、ファイルが終わっています。"_s});
            part.stopped = true;
            break;
        }
        while (items.size() > FieldCount && items.back().isEmpty())
            items.pop_back();
        if (items.size() == 1 && items[0].isEmpty())
            continue; // an empty line
        // The first row may be the data file's header or the captions.
        const bool wasFirst = first;
        first = false;
        if (wasFirst && (isHeaderRow(items) || isCaptionRow(items, utf8)))
            continue;
        if (items.size() != size_t(FieldCount) && items.size() != size_t(FieldCount + 1)) {
            part.badLines.append({line, u"項目の数が%1で、14ではありません。"_s.arg(items.size())});
            continue;
        }
        addRow(items, form, part, rows.bytes, line);
    }
    part.end = rows.pos;
    part.line = rows.line;
    part.firstAfter = first;
}

// The first line start in [from, stop): a byte after LF, after CR LF, or after a CR alone;
// -1 when there is none.
qsizetype lineStartFrom(QByteArrayView bytes, qsizetype from, qsizetype stop)
{
    const char* const data = bytes.data();
    for (qsizetype p = std::max<qsizetype>(from, 1); p < stop; ++p) {
        const char before = data[p - 1];
        if (before == '\n' || (before == '\r' && data[p] != '\n'))
            return p;
    }
    return -1;
}

// The rows of `bytes` from the first, as the sequential reader reads them, gathered into `r`.
struct Joined {
    ReadResult& r;
    QByteArrayView bytes;
    TextForm form;
    qsizetype pos = 0;
    qsizetype line = 1;
    bool first = true;
    bool stopped = false;

    // Takes `part` from its row `start` on, which begins at `pos`, on line `line`.
    void take(Part& part, const Part::Start& start)
    {
        if (start.entries > 0)
            part.entries.removeRows(0, start.entries);
        const qsizetype base = r.entries.size();
        LedgerStoreInternals::of(r.entries).appendStore(std::move(part.entries));
        r.lines.reserve(r.lines.size() + part.lines.size() - std::size_t(start.entries));
        for (std::size_t i = std::size_t(start.entries); i < part.lines.size(); ++i)
            r.lines.push_back(part.lines[i] + line - start.line);
        for (ReadResult::IsoDate& iso : part.isoDates) {
            if (iso.entry >= start.entries)
                r.isoDates.push_back({base + iso.entry - start.entries, std::move(iso.iso)});
        }
        for (qsizetype i = start.badLines; i < part.badLines.size(); ++i) {
            BadLine bad = part.badLines[i];
            bad.line += line - start.line;
            r.badLines.append(std::move(bad));
        }
        line += part.line - start.line;
        pos = part.end;
        first = part.firstAfter;
        stopped = part.stopped;
    }

    // Reads on this thread the rows that begin before `stop`.
    void readUpTo(qsizetype stop)
    {
        Part part;
        part.begin = pos;
        part.stop = stop;
        part.firstBefore = first;
        readRows(bytes, bytes.size(), form, part);
        take(part, {pos, 1, 0, 0});
    }

    // Takes `part` when one of its rows begins where the rows read so far ended.
    bool tryTake(Part& part)
    {
        if (part.cut || part.firstBefore != first)
            return false;
        for (const Part::Start& start : part.starts) {
            if (start.pos == pos) {
                take(part, start);
                return true;
            }
            if (start.pos > pos)
                break;
        }
        return false;
    }
};

int threadsFor(const internal::ParseOptions& options)
{
    return options.threads > 0 ? options.threads : Parallel::threads();
}

} // namespace

namespace {

// The import of `bytes`; when `load` is given, the file is still being read into them (and
// false in `loaded` says that it could not be).
ReadResult parseBytes(QByteArrayView bytes, const internal::ParseOptions& options, FileLoad* load,
                      bool& loaded)
{
    ReadResult r;
    r.status = ReadResult::Status::Read;
    loaded = true;
    const int threads = threadsFor(options);
    const qsizetype chunk =
        options.chunkSize > 0
            ? options.chunkSize
            : std::max<qsizetype>(qsizetype(1) << 18, bytes.size() / (4 * threads) + 1);
    // A byte order mark means UTF-8; without one, bytes that are valid UTF-8 are taken as
    // such. When the whole is valid, so is every item (items are cut at ASCII bytes), and none
    // needs a look of its own.
    if (load && !load->ensure(bytes.data(), bytes.data() + std::min<qsizetype>(3, bytes.size()))) {
        loaded = false;
        return r;
    }
    const bool bom = bytes.startsWith(QByteArrayView(Bom, 3));
    if (bom)
        bytes = bytes.sliced(3);
    if (load &&
        !load->ensure(bytes.data(), bytes.data() + std::min<qsizetype>(4096, bytes.size()))) {
        loaded = false;
        return r;
    }
    const bool captions = beginsWithCaptions(bytes.first(std::min<qsizetype>(4096, bytes.size())));
    const qsizetype count = bytes.size() / chunk + (bytes.size() % chunk != 0);
    if (count < 2 || (options.chunkSize <= 0 && threads < 2)) {
        if (load && !load->ensureAll()) {
            loaded = false;
            return r;
        }
        const bool valid = bytes.isValidUtf8();
        r.encoding = bom || valid ? ReadResult::Encoding::Utf8 : ReadResult::Encoding::Cp932;
        Joined joined{r, bytes, {bom || valid, !valid, captions}};
        joined.readUpTo(bytes.size());
        return r;
    }

    // The stretches are read first as UTF-8 that needs no check of its items, each thread
    // checking the bytes of its stretch meanwhile. Bytes that turn out not to be UTF-8 make the
    // stretches be read again as they must be: as code page 932, or, after a byte order mark,
    // as UTF-8 whose items are each made valid.
    std::vector<Part> parts;
    std::atomic<bool> invalid{false};
    const auto readStretch = [&](const TextForm& form, bool check, std::size_t k) {
        Part& part = parts[k];
        const qsizetype nominal = qsizetype(k) * chunk;
        part.stop = std::min(bytes.size(), nominal + chunk);
        // A row may run past the stretch by as much as a stretch; one that runs further is
        // left to the sequential reader.
        const QByteArrayView view = bytes.first(std::min(bytes.size(), part.stop + chunk));
        Feed feed{nullptr, load, std::max<qsizetype>(0, nominal - 1)};
        if (load) {
            const qsizetype next = std::min(view.size(), nominal + Feed::Step);
            if (!load->ensure(bytes.data() + feed.loaded, bytes.data() + next)) {
                part.cut = true;
                return;
            }
            feed.loaded = next;
        }
        Utf8Check utf8{bytes, k == 0 ? 0 : utf8Cut(bytes, nominal), part.stop, &invalid, load};
        if (check)
            feed.check = &utf8;
        part.firstBefore = k == 0;
        if (k == 0) {
            part.begin = 0;
        } else {
            // Looked for in the bytes at hand first.
            const qsizetype there = load ? std::min(part.stop, feed.loaded) : part.stop;
            part.begin = lineStartFrom(bytes, nominal, there);
            if (part.begin < 0 && there < part.stop) {
                if (!load->ensure(bytes.data() + there, bytes.data() + part.stop)) {
                    part.cut = true;
                    return;
                }
                feed.loaded = std::max(feed.loaded, part.stop);
                part.begin = lineStartFrom(bytes, nominal, part.stop);
            }
        }
        if (part.begin >= 0) {
            LedgerStoreInternals::of(part.entries)
                .expectTexts(std::size_t(part.stop - part.begin));
            readRows(view, bytes.size(), form, part, check || load ? &feed : nullptr);
        }
        // The check covers the whole stretch, however far the rows went.
        while (check && !feed.failed && (utf8.to < 0 || utf8.done < utf8.to)) {
            if (!utf8.ahead(utf8.done))
                feed.failed = part.cut = true;
        }
    };
    // Each stretch is taken when one of its rows begins where the rows joined so far ended;
    // the rows up to it are read on this thread.
    std::optional<Joined> joined;
    const auto joinStretch = [&](std::size_t k) {
        Part& part = parts[k];
        if (joined->stopped)
            return false;
        if (part.begin >= 0) {
            if (joined->pos < part.begin)
                joined->readUpTo(part.begin);
            if (!joined->stopped)
                joined->tryTake(part);
        }
        part = Part(); // its memory is given back as soon as it was joined
        return true;
    };
    const auto readStretches = [&](const TextForm& form, bool check, auto&& join) {
        parts = std::vector<Part>(static_cast<std::size_t>(count));
        StretchReader::readAndJoin(
            parts.size(), threads, StretchReader::Join::AfterAll,
            [&](std::size_t k) { readStretch(form, check, k); }, join);
    };
    // Once every stretch was read, whether the whole is UTF-8 is known: when it is, the
    // stretches are joined as they are.
    bool invalidOrUnread = false;
    readStretches({true, false, captions}, true, [&](std::size_t k) {
        if (k == 0) {
            if ((load && !load->ensureAll()) || invalid.load()) {
                invalidOrUnread = true;
                return false;
            }
            r.encoding = ReadResult::Encoding::Utf8;
            joined.emplace(Joined{r, bytes, {true, false, captions}});
        }
        return joinStretch(k);
    });
    if (load && !load->ensureAll()) {
        loaded = false;
        return r;
    }
    if (invalidOrUnread) {
        r.encoding = bom ? ReadResult::Encoding::Utf8 : ReadResult::Encoding::Cp932;
        joined.emplace(Joined{r, bytes, {bom, true, captions}});
        readStretches({bom, true, captions}, false, joinStretch);
    }
    if (!joined->stopped && joined->pos < bytes.size())
        joined->readUpTo(bytes.size());
    return r;
}

} // namespace

ReadResult internal::parse(QByteArrayView bytes, const ParseOptions& options)
{
    bool loaded = true;
    return parseBytes(bytes, options, nullptr, loaded);
}

ReadResult internal::parseSequential(QByteArrayView bytes)
{
    return parse(bytes, {1, std::numeric_limits<qsizetype>::max()});
}

ReadResult parse(QByteArrayView bytes)
{
    return internal::parse(bytes, {});
}

ReadResult internal::read(const QString& path, const ReadOptions& options)
{
    const auto cannotOpen = [&] {
        ReadResult r;
        r.error = u"ファイルを開けませんでした（%1）。"_s.arg(path);
        return r;
    };
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return cannotOpen();
    const qint64 size = file.size();
    if (size < options.largeFrom || threadsFor(options.parse) < 2 || file.handle() < 0) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return cannotOpen();
        return internal::parse(bytes, options.parse);
    }
    LargeBytes large{std::size_t(size)};
    FileLoad load(file.handle(), large.get(), qsizetype(size), options.unit);
    bool loaded = true;
    ReadResult r =
        parseBytes(QByteArrayView(large.get(), qsizetype(size)), options.parse, &load, loaded);
    if (!loaded)
        return cannotOpen();
    // A file that grew meanwhile is read to its end as it is now, and its rows read again.
    if (!file.seek(size))
        return cannotOpen();
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return cannotOpen();
    if (rest.isEmpty())
        return r;
    r = ReadResult();
    large.grow(std::size_t(size + rest.size()), std::size_t(size));
    std::memcpy(large.get() + size, rest.constData(), std::size_t(rest.size()));
    return internal::parse(QByteArrayView(large.get(), qsizetype(size + rest.size())),
                           options.parse);
}

ReadResult read(const QString& path)
{
    return internal::read(path, {});
}

QStringList namesAt(const LedgerStore& store, const std::vector<qsizetype>& rows, int which)
{
    // The store numbers each block of texts' names (LedgerStore::keptName): a name is read
    // only where its block's number was not met yet, or where the block kept no number.
    const int field = LedgerStoreInternals::KeptNameFields[std::size_t(which)];
    const std::vector<LedgerSlots::ConstSpan> spans = LedgerStoreInternals::of(store).readSpans();
    std::vector<std::bitset<256>> met(LedgerStoreInternals::of(store).textBlocks());
    QStringList names;
    std::size_t span = 0;
    qsizetype start = 0;
    for (const qsizetype row : rows) {
        while (row - start >= spans[span].size)
            start += spans[span++].size;
        const LedgerSlot& slot = spans[span].slots[row - start];
        const quint8 number = slot.names[which];
        if (number != LedgerStoreInternals::NoName) {
            if (met[slot.chunk][number])
                continue;
            met[slot.chunk][number] = true;
        }
        const QString name = store.field(row, field);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace rokutama::CsvFile
