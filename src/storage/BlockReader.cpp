#include "BlockReader.h"

#include "Cp932.h"
#include "ledger/LedgerStore.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Parallel.h"

#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace rokutama {

BlockReader::BlockReader(QIODevice& device, qsizetype blockSize, qint64 base)
    : m_device(device), m_buffer(std::size_t(std::max<qsizetype>(blockSize, 16))), m_base(base),
      m_groupStart(base)
{
    refill(0);
}

bool BlockReader::first(QByteArrayView& item, RecordReader::Status& status)
{
    for (;;) {
        status = m_reader.next(item);
        if (m_atEnd || m_reader.position() < m_filled)
            return status == RecordReader::Status::Item;
        refill(0);
    }
}

void BlockReader::passOverEmptyRestOfLine()
{
    if (m_reader.endedLine())
        return;
    for (;;) {
        const qsizetype start = m_reader.position();
        bool again = false;
        bool empty = true;
        for (;;) {
            QByteArrayView item;
            const RecordReader::Status status = m_reader.next(item);
            if (!m_atEnd && m_reader.position() >= m_filled) {
                again = true;
                break;
            }
            if (status != RecordReader::Status::Item || !item.isEmpty()) {
                empty = status == RecordReader::Status::End;
                break;
            }
            if (m_reader.endedLine())
                break;
        }
        if (again) {
            refill(start);
            continue;
        }
        if (!empty)
            m_reader.setPosition(start);
        return;
    }
}

BlockReader::Group BlockReader::nextGroup(std::array<QByteArrayView, FieldCount>& items, int& count,
                                          RecordReader::Status& status)
{
    if (m_entriesLeftOnLine > 0) {
        // The next entry of a line that holds several: the line is in the block whole.
        --m_entriesLeftOnLine;
        m_groupStart = filePosition();
        for (count = 0; count < FieldCount; ++count) {
            status = m_reader.next(items[std::size_t(count)]);
            if (status != RecordReader::Status::Item)
                return Group::Cut;
        }
        return Group::Entry;
    }
    for (;;) {
        const qsizetype start = m_reader.position();
        m_groupStart = m_base + start;
        qsizetype lineStart = start;
        qsizetype total = 0;
        qsizetype openItem = -1; // a quoted item without its closing quote in the block
        for (;;) {
            QByteArrayView item;
            status = m_reader.next(item);
            if (!m_atEnd && m_reader.position() >= m_filled) {
                // This item, or the group, may go on in the next block.
                if (status == RecordReader::Status::Unterminated)
                    openItem = item.data() - m_buffer.get();
                break;
            }
            if (status != RecordReader::Status::Item) {
                if (total < FieldCount)
                    items[std::size_t(total)] = item;
                count = int(std::min<qsizetype>(total, FieldCount));
                return Group::Cut;
            }
            if (total < FieldCount)
                items[std::size_t(total)] = item;
            ++total;
            if (!m_reader.endedLine())
                continue;
            if (total == FieldCount) {
                count = FieldCount;
                return Group::Entry;
            }
            if (total < FieldCount) {
                lineStart = m_reader.position();
                continue;
            }
            if (lineStart == start && total % FieldCount == 0) {
                m_reader.setPosition(start);
                m_entriesLeftOnLine = total / FieldCount;
                return nextGroup(items, count, status);
            }
            if (lineStart != start)
                m_reader.setPosition(lineStart);
            count = FieldCount;
            return Group::Stray;
        }
        const qsizetype filled = m_filled;
        refill(start);
        // Read again from the group's start, but a long text is not searched twice for its
        // closing quote.
        if (openItem >= 0)
            m_reader.noQuoteBetween(openItem - start, filled - start);
    }
}

char* BlockReader::nextWritten(char* to, qsizetype& undecodable, const char*& firstUndecodable)
{
    if (m_entriesLeftOnLine > 0)
        return nullptr;
    const QByteArrayView bytes = m_reader.bytes();
    const char* const p = bytes.data();
    qsizetype i = m_reader.position();
    const qsizetype end = std::min(bytes.size(), i + LargestWrittenRecord);
    qsizetype places = 0;
    const char* first = nullptr;
    for (int f = 0; f < FieldCount; ++f) {
        if (i >= end || p[i] != '"')
            return nullptr;
        ++i;
        const qsizetype before = places;
        const qsizetype close =
            i + Cp932::decodeToUtf8UntilQuote(QByteArrayView(p + i, end - i), to, places);
        if (close >= end)
            return nullptr;
        if (places != before && !first)
            first = p + i;
        i = close + 1;
        if (f + 1 < FieldCount) {
            if (i >= end || p[i] != ',')
                return nullptr;
            ++i;
            *to++ = LedgerStoreInternals::FieldSeparator;
        }
    }
    if (i + 1 >= end || p[i] != '\r' || p[i + 1] != '\n')
        return nullptr;
    m_reader.setPosition(i + 2);
    undecodable += places;
    firstUndecodable = first;
    return to;
}

qint64 BlockReader::firstNonBlank(qint64 position) const
{
    for (qsizetype i = std::max<qsizetype>(0, qsizetype(position - m_base)); i < m_filled; ++i) {
        const char c = m_buffer.get()[i];
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            return m_base + i;
    }
    return -1;
}

// Keeps the bytes from `from` on, moved to the front, and reads as many more as fit.
void BlockReader::refill(qsizetype from)
{
    const qsizetype kept = m_filled - from;
    if (kept != 0 && from != 0)
        std::memmove(m_buffer.get(), m_buffer.get() + from, std::size_t(kept));
    m_base += from;
    m_filled = kept;
    // A group longer than the buffer is read again from its start once the buffer is larger:
    // past a few MiB (one long text) the buffer grows fourfold, so that such a text is looked
    // through about once and a third in all instead of twice.
    if (m_filled == bufferSize())
        m_buffer.grow((m_buffer.size() >= LargeBytes::MappedFrom ? 4 : 2) * m_buffer.size(),
                      std::size_t(m_filled));
    if (!m_atEnd && m_base + m_filled >= m_readLimit) {
        m_failed = true;
        m_atEnd = true;
        m_error = QStringLiteral("read limit");
    }
    if (!m_atEnd)
        readAhead();
    while (!m_atEnd && m_filled < bufferSize()) {
        const qint64 got = m_device.read(m_buffer.get() + m_filled, bufferSize() - m_filled);
        if (got < 0) {
            m_failed = true;
            m_error = m_device.errorString();
        }
        if (got <= 0)
            m_atEnd = true;
        else
            m_filled += got;
    }
    m_reader = RecordReader(QByteArrayView(m_buffer.get(), m_filled), m_atEnd);
}

// A buffer grown for a group of many MiB (one long text) is filled from a file on several
// threads at once, each reading its own stretch with pread: the copying and the fresh pages
// are then shared out. The device's own position moves past what was read, as if it had read
// it; whatever this could not read (a short file, an error) is left to the device's reads.
void BlockReader::readAhead()
{
    constexpr qsizetype ParallelFrom = ParallelSizes::ReadAheadFrom;
    constexpr qsizetype Part = ParallelSizes::ReadAheadPart;
    const qsizetype wanted = bufferSize() - m_filled;
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    const int threads = Parallel::threads();
    if (wanted < ParallelFrom || threads < 2 || !file || file->handle() < 0 ||
        file->isSequential() || file->bytesAvailable() <= 0)
        return;
    const qint64 start = file->pos();
    const qint64 length =
        std::min<qint64>({qint64(wanted), file->size() - start, m_readLimit - (m_base + m_filled)});
    if (length < ParallelFrom)
        return;
    const int fd = file->handle();
    const auto parts = std::size_t((length + Part - 1) / Part);
    std::vector<qint64> got(parts, 0);
    char* const to = m_buffer.get() + m_filled;
    Parallel::forEach(parts, threads, [&](std::size_t k) {
        const qint64 at = qint64(k) * Part;
        const qint64 n = std::min<qint64>(Part, length - at);
        while (got[k] < n) {
            const ssize_t r =
                ::pread(fd, to + at + got[k], std::size_t(n - got[k]), start + at + got[k]);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got[k] += r;
        }
    });
    // Only what was read without a gap counts.
    qint64 read = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        read += got[k];
        if (got[k] < std::min<qint64>(Part, length - qint64(k) * Part))
            break;
    }
    if (read > 0 && file->seek(start + read))
        m_filled += qsizetype(read);
}

} // namespace rokutama
