#include "EntryColumnFit.h"

#include "ledger/EntryTextScan.h"
#include "ledger/LedgerStore.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QFontMetricsF>

#include <algorithm>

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


} // namespace

void EntryColumnFit::include(const LedgerStore& entries, qsizetype first, qsizetype last, Part part,
                             bool runningTotalsOnly)
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, entries.size() - 1);
    if (last < first)
        return;
    const EntryTextScan scan(entries, first, last);

    if (part == Part::Names) {
        scan.forEachName([this](int field, QByteArrayView text) {
            qreal& widest = m_widest[std::size_t(field)];
            widest = std::max(widest, measure(text));
        });
        return;
    }

    // A list of ParallelSizes::ColumnWidthsFrom entries or more is measured on several threads.
    const bool parallel = !runningTotalsOnly && last - first + 1 >= ParallelSizes::ColumnWidthsFrom;
    const int threads = parallel ? Parallel::shares(scan.pieces(), Parallel::threads()) : 1;
    std::vector<EntryTextScan::Amounts> found(static_cast<std::size_t>(threads));
    Parallel::forEach(scan.pieces(), threads, [&](std::size_t p, std::size_t t) {
        scan.scanAmounts(p, m_ascii, runningTotalsOnly, found[t]);
    });
    for (const EntryTextScan::Amounts& f : found) {
        for (std::size_t c = 0; c < f.widest.size(); ++c)
            m_widest[c] = std::max(m_widest[c], f.widest[c]);
        if (f.anyRuikei) {
            m_leastRuikei = m_anyRuikei ? std::min(m_leastRuikei, f.leastRuikei) : f.leastRuikei;
            m_mostRuikei = m_anyRuikei ? std::max(m_mostRuikei, f.mostRuikei) : f.mostRuikei;
            m_anyRuikei = true;
        }
        // The few entries with other characters among their dates and amounts, here, where
        // the font can be asked.
        for (const auto& [r, rewritten] : f.beyondAscii) {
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
