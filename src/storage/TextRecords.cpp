#include "TextRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace rokutama {

namespace {

constexpr char Quote = '"';
constexpr char DosEndOfFile = 0x1A;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

RecordReader::RecordReader(QByteArrayView bytes, bool endsText) : m_bytes(bytes)
{
    // A file written by an old DOS or Windows tool may end in the end-of-file byte; it is no
    // part of the text. Only the very last byte counts: 0x1A elsewhere is kept.
    if (endsText && !m_bytes.isEmpty() && m_bytes.back() == DosEndOfFile)
        m_bytes.chop(1);
}

inline void RecordReader::skipSeparator()
{
    const qsizetype size = m_bytes.size();
    if (m_pos >= size)
        return;
    const char c = m_bytes[m_pos++];
    if (c == '\r' && m_pos < size && m_bytes[m_pos] == '\n')
        ++m_pos;
}

namespace {

// The position of the next quote from `from`, or -1. Most items are short: they are looked
// at eight bytes at a time before memchr takes over for a long one.
qsizetype findQuote(const char* p, qsizetype from, qsizetype size)
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Quotes = Ones * quint8(Quote);
    const qsizetype near = std::min(size, from + 32);
    qsizetype i = from;
    for (; i + 8 <= near; i += 8) {
        // The first byte in memory is the lowest; a zero byte where the quote is. The lowest
        // byte flagged is the first zero byte (bytes above it may be flagged wrongly).
        const quint64 x = qFromLittleEndian<quint64>(p + i) ^ Quotes;
        if (const quint64 zero = (x - Ones) & ~x & (Ones << 7))
            return i + qsizetype(qCountTrailingZeroBits(zero) / 8);
    }
    for (; i < near; ++i) {
        if (p[i] == Quote)
            return i;
    }
    if (near == size)
        return -1;
    const void* found = std::memchr(p + near, Quote, std::size_t(size - near));
    return found ? static_cast<const char*>(found) - p : -1;
}

} // namespace

RecordReader::Status RecordReader::next(QByteArrayView& item)
{
    const qsizetype size = m_bytes.size();
    const char* p = m_bytes.data();
    while (m_pos < size && isBlank(p[m_pos]))
        ++m_pos;
    if (m_pos >= size) {
        item = {};
        return Status::End;
    }
    if (p[m_pos] == Quote) {
        const qsizetype start = m_pos + 1;
        const qsizetype close = findQuote(p, start, size);
        if (close < 0) {
            item = m_bytes.sliced(start);
            m_pos = size;
            return Status::Unterminated;
        }
        item = m_bytes.sliced(start, close - start);
        // Whatever stands between the closing quote and the separator is passed over.
        m_pos = close + 1;
        while (m_pos < size && p[m_pos] != ',' && !isLineEnd(p[m_pos]))
            ++m_pos;
        skipSeparator();
        return Status::Item;
    }
    const qsizetype start = m_pos;
    while (m_pos < size && p[m_pos] != ',' && !isLineEnd(p[m_pos]))
        ++m_pos;
    item = m_bytes.sliced(start, m_pos - start);
    skipSeparator();
    return Status::Item;
}

void appendRecordLine(QByteArray& out, const QList<QByteArrayView>& items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.append(',');
        out.append(Quote);
        out.append(items[i]);
        out.append(Quote);
    }
    out.append("\r\n", 2);
}

} // namespace rokutama
