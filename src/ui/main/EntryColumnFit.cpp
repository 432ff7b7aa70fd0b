#include "EntryColumnFit.h"

#include "ledger/LedgerStore.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cstring>

namespace rokutama {

EntryColumnFit::EntryColumnFit(const QFont& font) : m_font(font)
{
    const QFontMetricsF metrics(font);
    for (int c = 0; c < 128; ++c)
        m_ascii[std::size_t(c)] = c < 0x20 ? 0 : metrics.horizontalAdvance(QChar(c));
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, m_ascii[std::size_t(c)]);
    for (char c = '0'; c <= '9'; ++c)
        m_ascii[std::size_t(c)] = digit;
}

bool EntryColumnFit::measures(int column, Part part)
{
    switch (column) {
    case Ymd:
    case Toshi:
    case Kokan:
    case Syusi:
    case Ruikei:
        return part == Part::Amounts;
    case Tenmei:
    case Kishu:
    case Memo:
        return part == Part::Names;
    default:
        return false;
    }
}

void EntryColumnFit::clear()
{
    m_widest.fill(0);
    m_anyRuikei = false;
    m_leastRuikei = m_mostRuikei = 0;
}

qreal EntryColumnFit::advance(char32_t c) const
{
    if (c < 128)
        return m_ascii[c];
    auto found = m_others.constFind(c);
    if (found != m_others.constEnd())
        return *found;
    const char32_t one[1] = {c};
    const qreal width = QFontMetricsF(m_font).horizontalAdvance(QString::fromUcs4(one, 1));
    m_others.insert(c, width);
    return width;
}

qreal EntryColumnFit::measure(QByteArrayView utf8) const
{
    qreal width = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end && width <= MostMeasured) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            width += m_ascii[lead];
            ++p;
            continue;
        }
        // The store holds valid UTF-8: a lead byte and its continuation bytes.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (0x3F >> (length - 1));
        for (int i = 1; i < length && p + i < end; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        width += advance(c);
        p += length;
    }
    return width;
}

namespace {

// What one thread found among the dates and amounts.
struct AmountsFound {
    std::array<qreal, FieldCount> widest{};
    bool anyRuikei = false;
    qint64 leastRuikei = 0;
    qint64 mostRuikei = 0;
    std::vector<qsizetype> beyondAscii; // rows with a text beyond ASCII, measured afterwards
};

// The dates and amounts of rows [from, to) of a span whose first row is `spanRow`: the first
// six fields of an entry in one pass, as ASCII as they nearly always are.
void findAmounts(const LedgerStore& entries, const LedgerSlots::ConstSpan& span, qsizetype spanRow,
                 qsizetype from, qsizetype to, const std::array<qreal, 128>& ascii,
                 bool runningTotalsOnly, AmountsFound& found)
{
    for (qsizetype i = from; i < to; ++i) {
        const LedgerSlot& slot = span.slots[i];
        const bool rewritten = LedgerStore::hasRewrittenRuikei(span.flags[i]);
        if (rewritten) {
            const qint64 value = slot.ruikei;
            found.leastRuikei = found.anyRuikei ? std::min(found.leastRuikei, value) : value;
            found.mostRuikei = found.anyRuikei ? std::max(found.mostRuikei, value) : value;
            found.anyRuikei = true;
        }
        if (runningTotalsOnly)
            continue;
        const QByteArrayView entry = entries.utf8Entry(slot);
        const char* p = entry.data();
        const char* const end = p + entry.size();
        int field = 0;
        qreal width = 0;
        for (; p <= end; ++p) {
            const auto byte = p < end ? static_cast<unsigned char>(*p) : 0xFFu;
            if (byte == 0xFFu) { // the separator, or the end of the entry
                if (field != Tenmei && !(field == Ruikei && rewritten))
                    found.widest[std::size_t(field)] =
                        std::max(found.widest[std::size_t(field)], width);
                width = 0;
                if (++field > Ruikei)
                    break;
            } else if (field == Tenmei) {
                continue;
            } else if (byte < 0x80) {
                width += ascii[byte];
            } else {
                found.beyondAscii.push_back(spanRow + i);
                break;
            }
        }
    }
}

} // namespace

void EntryColumnFit::include(const LedgerStore& entries, qsizetype first, qsizetype last, Part part,
                             bool runningTotalsOnly)
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, entries.size() - 1);
    if (last < first)
        return;
    const std::vector<LedgerSlots::ConstSpan> spans = entries.readSpans();
    // The spans that hold rows first..last, with their first rows.
    struct Piece {
        std::size_t span;
        qsizetype row, from, to;
    };
    std::vector<Piece> pieces;
    qsizetype row = 0;
    for (std::size_t s = 0; s < spans.size() && row <= last; ++s) {
        const qsizetype size = spans[s].size;
        if (row + size > first)
            pieces.push_back(
                {s, row, std::max<qsizetype>(0, first - row), std::min(size, last - row + 1)});
        row += size;
    }

    if (part == Part::Names) {
        for (const Piece& piece : pieces) {
            const LedgerSlots::ConstSpan& span = spans[piece.span];
            for (qsizetype i = piece.from; i < piece.to; ++i) {
                const QByteArrayView entry = entries.utf8Entry(span.slots[i]);
                const char* p = entry.data();
                const char* const end = p + entry.size();
                for (int field = 0; field <= Memo && p <= end; ++field) {
                    const char* stop = static_cast<const char*>(
                        std::memchr(p, LedgerStore::FieldSeparator, std::size_t(end - p)));
                    if (!stop)
                        stop = end;
                    if (measures(field, Part::Names)) {
                        qreal& widest = m_widest[std::size_t(field)];
                        widest = std::max(widest, measure(QByteArrayView(p, stop - p)));
                    }
                    p = stop + 1;
                }
            }
        }
        return;
    }

    // A list of ParallelSizes::ColumnWidthsFrom entries or more is measured on several threads.
    const bool parallel = !runningTotalsOnly && last - first + 1 >= ParallelSizes::ColumnWidthsFrom;
    const int threads = parallel ? Parallel::shares(pieces.size(), Parallel::threads()) : 1;
    std::vector<AmountsFound> found(static_cast<std::size_t>(threads));
    Parallel::forEach(pieces.size(), threads, [&](std::size_t p, std::size_t t) {
        const Piece& piece = pieces[p];
        findAmounts(entries, spans[piece.span], piece.row, piece.from, piece.to, m_ascii,
                    runningTotalsOnly, found[t]);
    });
    for (const AmountsFound& f : found) {
        for (std::size_t c = 0; c < f.widest.size(); ++c)
            m_widest[c] = std::max(m_widest[c], f.widest[c]);
        if (f.anyRuikei) {
            m_leastRuikei = m_anyRuikei ? std::min(m_leastRuikei, f.leastRuikei) : f.leastRuikei;
            m_mostRuikei = m_anyRuikei ? std::max(m_mostRuikei, f.mostRuikei) : f.mostRuikei;
            m_anyRuikei = true;
        }
        // The few entries with other characters among their dates and amounts, here, where
        // the font can be asked.
        for (const qsizetype r : f.beyondAscii) {
            const bool rewritten = entries.isRuikeiRewritten(r);
            for (const int column : {Ymd, Toshi, Kokan, Syusi, Ruikei}) {
                if (column == Ruikei && rewritten)
                    continue;
                qreal& widest = m_widest[std::size_t(column)];
                widest = std::max(widest, measure(entries.utf8Field(r, column)));
            }
        }
    }
}

qreal EntryColumnFit::widest(int column) const
{
    if (column < 0 || column >= FieldCount)
        return 0;
    qreal widest = m_widest[std::size_t(column)];
    if (column == Ruikei && m_anyRuikei) {
        // The widest grouped total is that of the largest magnitude of either sign.
        char text[Money::GroupedRoom];
        for (const qint64 value : {m_leastRuikei, m_mostRuikei}) {
            const char* end = Money::grouped(value, text);
            widest = std::max(widest, measure(QByteArrayView(text, end - text)));
        }
    }
    return widest;
}

} // namespace rokutama
