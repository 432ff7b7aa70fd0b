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

RecordReader::RecordReader(QByteArrayView bytes, bool endsText, RecordSyntax syntax)
    : m_bytes(bytes), m_syntax(syntax)
{
    // A file written by an old DOS or Windows tool may end in the end-of-file byte; it is no
    // part of the text. Only the very last byte counts: 0x1A elsewhere is kept.
    if (syntax.dosEndMark && endsText && !m_bytes.isEmpty() && m_bytes.back() == DosEndOfFile)
        m_bytes.chop(1);
}

inline void RecordReader::skipSeparator()
{
    const qsizetype size = m_bytes.size();
    m_endedLine = true;
    m_endedBytes = m_pos >= size;
    if (m_endedBytes)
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

// The line ends in [from, to) of p[0, size): LF, and CR not followed by LF. Eight bytes at a
// time, as most quoted texts hold none.
qsizetype lineEndsIn(const char* p, qsizetype from, qsizetype to, qsizetype size)
{
    const auto isEnd = [p, size](qsizetype j) {
        return p[j] == '\n' || (p[j] == '\r' && (j + 1 >= size || p[j + 1] != '\n'));
    };
    qsizetype ends = 0;
    qsizetype k = from;
    for (; to - k >= 8; k += 8) {
        const quint64 w = ByteScan::word(p + k);
        if (!ByteScan::holds(w, '\n') && !ByteScan::holds(w, '\r'))
            continue;
        for (qsizetype j = k; j < k + 8; ++j)
            ends += isEnd(j);
    }
    for (; k < to; ++k)
        ends += isEnd(k);
    return ends;
}

} // namespace

// The quote that closes the quoted item whose text begins at `start`, or -1. A doubled quote,
// where the syntax has them, is one quote of the text, which is then built into `built`.
qsizetype RecordReader::closingQuote(qsizetype start, QByteArray* built, bool& isBuilt)
{
    const char* p = m_bytes.data();
    const qsizetype size = m_bytes.size();
    qsizetype from = start == m_quoteFreeFrom ? std::max(start, m_quoteFreeTo) : start;
    for (;;) {
        const qsizetype at = findQuote(p, from, size);
        if (m_syntax.countLines)
            m_linesInItem += lineEndsIn(p, from, at < 0 ? size : at, size);
        if (at < 0 || !m_syntax.doubledQuotes || at + 1 >= size || p[at + 1] != Quote) {
            if (isBuilt && at >= 0)
                built->append(p + from, at - from);
            return at;
        }
        if (!isBuilt) {
            *built = QByteArray(p + start, at + 1 - start);
            isBuilt = true;
        } else {
            built->append(p + from, at + 1 - from);
        }
        from = at + 2;
    }
}

RecordReader::Status RecordReader::next(QByteArrayView& item, QByteArray* built)
{
    const qsizetype size = m_bytes.size();
    const char* p = m_bytes.data();
    m_linesInItem = 0;
    if (m_syntax.skipBlanks) {
        while (m_pos < size && isBlank(p[m_pos]))
            ++m_pos;
    }
    if (m_pos >= size) {
        item = {};
        m_endedLine = m_endedBytes = true;
        return Status::End;
    }
    if (p[m_pos] == Quote) {
        const qsizetype start = m_pos + 1;
        bool isBuilt = false;
        const qsizetype close = closingQuote(start, built, isBuilt);
        if (close < 0) {
            item = m_bytes.sliced(start);
            m_pos = size;
            m_endedLine = m_endedBytes = true;
            return Status::Unterminated;
        }
        // Whatever stands between the closing quote and the separator is passed over, or kept.
        m_pos = close + 1;
        const qsizetype after = m_pos;
        while (m_pos < size && p[m_pos] != ',' && !isLineEnd(p[m_pos]))
            ++m_pos;
        if (m_syntax.keepAfterQuote && m_pos > after) {
            if (!isBuilt) {
                *built = QByteArray(p + start, close - start);
                isBuilt = true;
            }
            built->append(p + after, m_pos - after);
        }
        item = isBuilt ? QByteArrayView(*built) : m_bytes.sliced(start, close - start);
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
