#include "TextRecords.h"

#include "ledger/ByteScan.h"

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
    m_endedLine = true;
    if (m_pos >= size)
        return;
    const char c = m_bytes[m_pos++];
    m_endedLine = c != ',';
    if (c == '\r' && m_pos < size && m_bytes[m_pos] == '\n')
        ++m_pos;
}

namespace {

// The position of the next quote from `from`, or -1.
qsizetype findQuote(const char* p, qsizetype from, qsizetype size)
{
    const char* found = ByteScan::find(p + from, p + size, Quote);
    return found == p + size ? -1 : found - p;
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
        m_endedLine = true;
        return Status::End;
    }
    if (p[m_pos] == Quote) {
        const qsizetype start = m_pos + 1;
        const qsizetype close =
            findQuote(p, start == m_quoteFreeFrom ? std::max(start, m_quoteFreeTo) : start, size);
        if (close < 0) {
            item = m_bytes.sliced(start);
            m_pos = size;
            m_endedLine = true;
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
