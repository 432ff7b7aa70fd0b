#include "EntryTextScan.h"

#include "LedgerStoreInternals.h"

#include <algorithm>
#include <cstring>

namespace rokutama {

EntryTextScan::EntryTextScan(const LedgerStore& entries, qsizetype first, qsizetype last)
    : m_entries(entries)
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, entries.size() - 1);
    if (last < first)
        return;
    m_spans = LedgerStoreInternals::of(entries).readSpans();
    // The spans that hold rows first..last, with their first rows.
    qsizetype row = 0;
    for (std::size_t s = 0; s < m_spans.size() && row <= last; ++s) {
        const qsizetype size = m_spans[s].size;
        if (row + size > first)
            m_pieces.push_back(
                {s, row, std::max<qsizetype>(0, first - row), std::min(size, last - row + 1)});
        row += size;
    }
}

void EntryTextScan::scanAmounts(std::size_t p, const std::array<qreal, 128>& ascii,
                                bool runningTotalsOnly, Amounts& found) const
{
    const Piece& piece = m_pieces[p];
    const LedgerSlots::ConstSpan& span = m_spans[piece.span];
    const LedgerStoreInternals store = LedgerStoreInternals::of(m_entries);
    for (qsizetype i = piece.from; i < piece.to; ++i) {
        const LedgerSlot& slot = span.slots[i];
        const bool rewritten = LedgerStoreInternals::hasRewrittenRuikei(span.flags[i]);
        if (rewritten) {
            const qint64 value = slot.ruikei;
            found.leastRuikei = found.anyRuikei ? std::min(found.leastRuikei, value) : value;
            found.mostRuikei = found.anyRuikei ? std::max(found.mostRuikei, value) : value;
            found.anyRuikei = true;
        }
        if (runningTotalsOnly)
            continue;
        const QByteArrayView entry = store.utf8Entry(slot);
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
                found.beyondAscii.emplace_back(piece.row + i, rewritten);
                break;
            }
        }
    }
}

void EntryTextScan::forEachName(
    const std::function<void(int field, QByteArrayView bytes)>& text) const
{
    const LedgerStoreInternals store = LedgerStoreInternals::of(m_entries);
    for (const Piece& piece : m_pieces) {
        const LedgerSlots::ConstSpan& span = m_spans[piece.span];
        for (qsizetype i = piece.from; i < piece.to; ++i) {
            const QByteArrayView entry = store.utf8Entry(span.slots[i]);
            const char* p = entry.data();
            const char* const end = p + entry.size();
            for (int field = 0; field <= Memo && p <= end; ++field) {
                const char* stop = static_cast<const char*>(
                    std::memchr(p, LedgerStoreInternals::FieldSeparator, std::size_t(end - p)));
                if (!stop)
                    stop = end;
                if (field == Tenmei || field == Kishu || field == Memo)
                    text(field, QByteArrayView(p, stop - p));
                p = stop + 1;
            }
        }
    }
}

} // namespace rokutama
