#include "Journal.h"

#include "ledger/DateText.h"

#include "ledger/Ledger.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rokutama {

// The file: the magic bytes "RKTMJRNL", the format number (4 bytes, little-endian), then
// records. A record is its length (4 bytes), the CRC-32 of its payload (4 bytes) and the
// payload, whose first byte is its kind: 'H' the header (base file, save file, program version,
// pid, start time), 'C' one change (time, removed rows as ranges, inserted entries), 'N' one
// change of names in place (time, then per field changed: the field, its texts, the number of
// rows, and per row its distance from the row after the one before and the numbers of its
// texts before and after, each in 7-bit groups). Numbers are little-endian; a
// text is its UTF-8 length (4 bytes) and bytes.

namespace {

constexpr char Magic[8] = {'R', 'K', 'T', 'M', 'J', 'R', 'N', 'L'};
constexpr qsizetype PrefixSize = 12;
constexpr qsizetype RecordHead = 8;
constexpr char HeaderKind = 'H';
constexpr char ChangeKind = 'C';
constexpr char RenameKind = 'N';
// start builds names from this prefix and suffix and findLeftOver matches on them, so both must
// change together.
const QString JournalPrefix = u"rokutama-"_s;
const QString JournalSuffix = u".journal"_s;

// The CRC-32 (the polynomial of zip and PNG) eight bytes at a time ("slicing by 8"): table k
// gives the CRC of a byte followed by k zero bytes. Byte by byte, the journal of a million
// imported entries took a third of a second to check.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

const CrcTables& crcTables()
{
    static const CrcTables tables = [] {
        CrcTables t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (quint32 i = 0; i < 256; ++i)
            for (std::size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

quint32 crc32(QByteArrayView bytes)
{
    const CrcTables& t = crcTables();
    quint32 c = 0xFFFFFFFFu;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const quint32 lo =
            c ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(QByteArray& out, quint32 v)
{
    // Shifting by hand fixes the byte order whatever the machine: 0x0102 is written as 02 01 00
    // 00.
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

void putU64(QByteArray& out, quint64 v)
{
    putU32(out, quint32(v));
    putU32(out, quint32(v >> 32));
}

void putText(QByteArray& out, const QString& text)
{
    // The stored length counts UTF-8 bytes, not characters: 日付 is two characters but is written
    // with length 6.
    const QByteArray utf8 = text.toUtf8();
    putU32(out, quint32(utf8.size()));
    out.append(utf8);
}

void putRecord(QByteArray& out, const QByteArray& payload)
{
    putU32(out, quint32(payload.size()));
    putU32(out, crc32(payload));
    out.append(payload);
}

quint32 getU32(const char* p)
{
    // The cast to uchar matters where char is signed: a byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the higher bytes.
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 |
           quint32(uchar(p[3])) << 24;
}

// Reads a payload; any read past its end makes it bad.
struct PayloadReader {
    QByteArrayView bytes;
    qsizetype pos = 0;
    // Stays set once set. Later reads then give 0 or an empty text, so a caller can read several
    // fields and test once at the end.
    bool bad = false;

    bool has(qsizetype n)
    {
        if (bad || n < 0 || bytes.size() - pos < n)
            bad = true;
        return !bad;
    }
    quint32 u32()
    {
        if (!has(4))
            return 0;
        const quint32 v = getU32(bytes.data() + pos);
        pos += 4;
        return v;
    }
    // putVar's numbers, up to 2^63; a longer one makes the payload bad.
    quint64 var()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 63; shift += 7) {
            if (!has(1))
                return 0;
            const uchar b = uchar(bytes[pos++]);
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        bad = true;
        return 0;
    }
    quint64 u64()
    {
        const quint64 lo = u32();
        const quint64 hi = u32();
        return lo | hi << 32;
    }
    QString text()
    {
        const quint32 n = u32();
        if (!has(qsizetype(n)))
            return {};
        const QString s = QString::fromUtf8(bytes.sliced(pos, n));
        pos += n;
        return s;
    }
    bool atEnd() const { return !bad && pos == bytes.size(); }
};

// Removed rows as runs of consecutive rows: (first, count) pairs.
void putRows(QByteArray& out, const QList<qsizetype>& rows)
{
    // Expects the rows ascending and without duplicates: 3, 4, 5, 9 become (3, 3) and (9, 1). Rows
    // out of order would still be written, but getRows would refuse the record.
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (const qsizetype r : rows) {
        if (!runs.isEmpty() && runs.back().first + runs.back().second == r)
            ++runs.back().second;
        else
            runs.append({r, 1});
    }
    putU32(out, quint32(runs.size()));
    for (const auto& [first, count] : runs) {
        putU64(out, quint64(first));
        putU64(out, quint64(count));
    }
}

// A number in 7-bit groups, the lowest first, each byte but the last with its top bit set.
// Written at `out`, which has room for ten bytes; returns the end of what it wrote.
char* putVar(char* out, quint64 v)
{
    for (; v > 0x7F; v >>= 7)
        *out++ = char((v & 0x7F) | 0x80);
    *out++ = char(v);
    return out;
}

// Rows must lie below 2^40, which keeps the later conversions to signed types in range.
constexpr quint64 MaxRow = quint64(1) << 40;
// More rows than any diary holds: a record asking for more is broken.
constexpr quint64 MaxRemovedRows = quint64(1) << 24;

bool getRows(PayloadReader& in, QList<qsizetype>& rows)
{
    const quint32 runs = in.u32();
    // The lowest row the next run may start at. After the run (3, 3) it is 6, so a run starting at
    // 5 is refused and one at 6 is accepted.
    qint64 next = 0;
    for (quint32 i = 0; i < runs && !in.bad; ++i) {
        const quint64 first = in.u64();
        const quint64 count = in.u64();
        // Testing count against MaxRow - first avoids a sum that could wrap around; first is
        // already known to be below MaxRow here.
        if (in.bad || first >= MaxRow || count == 0 || count > MaxRow - first ||
            qint64(first) < next)
            return false;
        // Tested before the rows are appended, so a few bytes claiming an enormous run cannot use
        // up memory.
        if (quint64(rows.size()) + count > MaxRemovedRows)
            return false;
        for (quint64 k = 0; k < count; ++k)
            rows.append(qsizetype(first + k));
        next = qint64(first + count);
    }
    return !in.bad;
}

// The SHA-1 of a file's bytes (only to tell whether two files hold the same bytes: 1.2 ms a
// MB); empty when it cannot be read.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

QDateTime fromMs(quint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

bool parseChange(QByteArrayView payload, JournalChange& change)
{
    // Reading starts at 1 because byte 0 is the kind, which parse has already looked at.
    PayloadReader in{payload, 1};
    change.time = fromMs(in.u64());
    if (!getRows(in, change.removedRows))
        return false;
    const quint32 inserts = in.u32();
    // The count comes from the file. Testing in.bad ends the loop soon after the bytes run out,
    // however large the count is.
    for (quint32 i = 0; i < inserts && !in.bad; ++i) {
        JournalInsert insert;
        const quint64 row = in.u64();
        if (row >= MaxRow)
            return false;
        insert.row = qsizetype(row);
        for (QString& f : insert.record.fields)
            f = in.text();
        change.inserted.append(std::move(insert));
    }
    return in.atEnd();
}

bool parseRenames(QByteArrayView payload, JournalChange& change)
{
    PayloadReader in{payload, 1};
    change.time = fromMs(in.u64());
    const quint32 fields = in.u32();
    if (fields == 0 || fields > 2)
        return false;
    for (quint32 i = 0; i < fields && !in.bad; ++i) {
        FieldRewrite rewrite;
        rewrite.field = int(in.u32());
        if ((rewrite.field != Tenmei && rewrite.field != Kishu) ||
            (i == 1 && change.rewrites[0].field == rewrite.field))
            return false;
        const quint32 names = in.u32();
        if (!in.has(qsizetype(names) * 4)) // each text takes its length at least
            return false;
        for (quint32 k = 0; k < names; ++k)
            rewrite.names.append(in.text());
        const quint32 rows = in.u32();
        if (rows == 0 || rows > MaxRemovedRows || !in.has(qsizetype(rows) * 3))
            return false;
        quint64 next = 0;
        for (quint32 k = 0; k < rows; ++k) {
            const quint64 row = next + in.var();
            const quint64 before = in.var();
            const quint64 after = in.var();
            if (in.bad || row >= MaxRow || before >= names || after >= names)
                return false;
            rewrite.rows.append(qsizetype(row));
            rewrite.before.append(qint32(before));
            rewrite.after.append(qint32(after));
            next = row + 1;
        }
        change.rewrites.append(std::move(rewrite));
    }
    return in.atEnd();
}

bool allZero(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// write(2) may take only part of the data, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, errno still holds the reason.
bool JournalOps::append(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

FileIdentity FileIdentity::of(const QString& path)
{
    // The modification time is cut to milliseconds: 5 s and 250999999 ns give 5250. An empty path
    // or a failed stat gives a default identity.
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000};
}

QByteArray Journal::encodeHeader(const QString& baseFile, const QString& saveFile,
                                 const QString& programVersion, qint64 pid, QDateTime started,
                                 quint32 formatVersion, const FileIdentity& baseIdentity,
                                 const QByteArray& baseHash)
{
    QByteArray out(Magic, sizeof Magic);
    putU32(out, formatVersion);
    QByteArray payload(1, HeaderKind);
    putText(payload, baseFile);
    putText(payload, saveFile);
    putText(payload, programVersion);
    putU64(payload, quint64(pid));
    putU64(payload, quint64(started.toMSecsSinceEpoch()));
    putU64(payload, baseIdentity.inode);
    putU64(payload, quint64(baseIdentity.size));
    putU64(payload, quint64(baseIdentity.modifiedMs));
    // Added later: a header without it is read as one whose base's bytes are unknown.
    putU32(payload, quint32(baseHash.size()));
    payload.append(baseHash);
    putRecord(out, payload);
    return out;
}

QByteArray Journal::encodeChange(const JournalChange& change)
{
    if (!change.rewrites.isEmpty()) {
        Q_ASSERT(change.removedRows.isEmpty() && change.inserted.isEmpty());
        QByteArray payload(1, RenameKind);
        putU64(payload, quint64(change.time.toMSecsSinceEpoch()));
        putU32(payload, quint32(change.rewrites.size()));
        for (const FieldRewrite& rewrite : change.rewrites) {
            putU32(payload, quint32(rewrite.field));
            putU32(payload, quint32(rewrite.names.size()));
            for (const QString& name : rewrite.names)
                putText(payload, name);
            putU32(payload, quint32(rewrite.rows.size()));
            // Three numbers of at most ten bytes each per row, written in place: appending
            // them one by one would cost more than the rename itself.
            const qsizetype at = payload.size();
            payload.resize(at + 30 * rewrite.rows.size());
            char* const first = payload.data() + at;
            char* out = first;
            qsizetype next = 0;
            for (qsizetype k = 0; k < rewrite.rows.size(); ++k) {
                out = putVar(out, quint64(rewrite.rows[k] - next));
                out = putVar(out, quint64(rewrite.before[k]));
                out = putVar(out, quint64(rewrite.after[k]));
                next = rewrite.rows[k] + 1;
            }
            payload.truncate(at + (out - first));
        }
        QByteArray out;
        putRecord(out, payload);
        return out;
    }
    QByteArray payload(1, ChangeKind);
    putU64(payload, quint64(change.time.toMSecsSinceEpoch()));
    putRows(payload, change.removedRows);
    putU32(payload, quint32(change.inserted.size()));
    for (const JournalInsert& insert : change.inserted) {
        putU64(payload, quint64(insert.row));
        for (const QString& f : insert.record.fields)
            putText(payload, f);
    }
    QByteArray out;
    putRecord(out, payload);
    return out;
}

namespace {

// The stored bytes of the entries at ascending rows of a store, walked through its blocks of
// slots (LedgerStore::readSpans), which remember nothing: several threads may walk one store.
class RowWalk {
public:
    RowWalk(const std::vector<LedgerSlots::ConstSpan>& spans) : m_spans(spans) {}
    // Row `row`, at or after the last row asked for (the blocks are walked: they hold a few
    // hundred rows each).
    void seek(qsizetype row)
    {
        while (row - m_start >= m_spans[m_span].size) {
            m_start += m_spans[m_span].size;
            ++m_span;
        }
        m_at = row - m_start;
    }
    const LedgerSlot& slot() const { return m_spans[m_span].slots[m_at]; }
    quint8 flags() const { return m_spans[m_span].flags[m_at]; }

private:
    const std::vector<LedgerSlots::ConstSpan>& m_spans;
    std::size_t m_span = 0;
    qsizetype m_start = 0;
    qsizetype m_at = 0;
};

} // namespace

QByteArray Journal::encodeInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                                  const LedgerStore& entries, qsizetype first, qsizetype end)
{
    QByteArray payload(1, ChangeKind);
    putU64(payload, quint64(time.toMSecsSinceEpoch()));
    putRows(payload, {});
    putU32(payload, quint32(end - first));
    for (qsizetype k = first; k < end; ++k) {
        putU64(payload, quint64(rows[std::size_t(k)]));
        const std::array<QByteArrayView, FieldCount> fields = entries.utf8Fields(k);
        for (int f = 0; f < FieldCount; ++f) {
            const QByteArray rewritten =
                f == Ruikei && LedgerStoreInternals::of(entries).isRuikeiRewritten(k)
                    ? entries.field(k, Ruikei).toUtf8()
                    : QByteArray();
            const QByteArrayView bytes = rewritten.isNull() ? fields[std::size_t(f)] : rewritten;
            putU32(payload, quint32(bytes.size()));
            payload.append(bytes);
        }
    }
    QByteArray out;
    putRecord(out, payload);
    return out;
}

QByteArray Journal::encodeInsertsAtRows(const QDateTime& time, const std::vector<qsizetype>& rows,
                                        const std::vector<LedgerSlots::ConstSpan>& spans,
                                        const LedgerStore& diary, qsizetype first, qsizetype end)
{
    QByteArray out;
    encodeInsertsAtRows(out, time, rows, spans, diary, first, end);
    return out;
}

void Journal::encodeInsertsAtRows(QByteArray& out, const QDateTime& time,
                                  const std::vector<qsizetype>& rows,
                                  const std::vector<LedgerSlots::ConstSpan>& spans,
                                  const LedgerStore& diary, qsizetype first, qsizetype end)
{
    // The record's head (length and CRC) is filled in last, so that the payload is written
    // once, in place.
    out.resize(RecordHead);
    out.fill('\0');
    out.append(ChangeKind);
    putU64(out, quint64(time.toMSecsSinceEpoch()));
    putRows(out, {});
    putU32(out, quint32(end - first));
    // Room for every entry at once: its texts, a length each, its row and a running total.
    qsizetype room = out.size();
    RowWalk walk(spans);
    for (qsizetype k = first; k < end; ++k) {
        walk.seek(rows[std::size_t(k)]);
        room += qsizetype(walk.slot().length) + 4 * FieldCount + 8 + qsizetype(Money::GroupedRoom);
    }
    qsizetype at = out.size();
    out.resize(room);
    char* const data = out.data();
    const auto put32 = [&](quint32 v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        std::memcpy(data + at, b, 4);
        at += 4;
    };
    RowWalk again(spans);
    for (qsizetype k = first; k < end; ++k) {
        const quint64 row = quint64(rows[std::size_t(k)]);
        again.seek(qsizetype(row));
        put32(quint32(row));
        put32(quint32(row >> 32));
        const QByteArrayView entry = LedgerStoreInternals::of(diary).utf8Entry(again.slot());
        const char* p = entry.data();
        const char* const stop = p + entry.size();
        for (int f = 0; f < FieldCount; ++f) {
            // Every entry holds all its separators; the last field runs to the end.
            const char* sep =
                f + 1 < FieldCount
                    ? static_cast<const char*>(std::memchr(p, LedgerStoreInternals::FieldSeparator,
                                                           std::size_t(stop - p)))
                    : stop;
            if (f == Ruikei && LedgerStoreInternals::hasRewrittenRuikei(again.flags())) {
                char* const lengthAt = data + at;
                at += 4;
                char* const to = Money::grouped(again.slot().ruikei, data + at);
                const quint32 n = quint32(to - (data + at));
                at += n;
                const char b[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
                std::memcpy(lengthAt, b, 4);
            } else {
                put32(quint32(sep - p));
                if (sep > p)
                    std::memcpy(data + at, p, std::size_t(sep - p));
                at += sep - p;
            }
            p = sep + 1;
        }
    }
    out.truncate(at);
    const QByteArrayView payload(out.constData() + RecordHead, at - RecordHead);
    const quint32 head[2] = {quint32(payload.size()), crc32(payload)};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = char(head[i] >> (8 * b));
}

Journal::Loaded Journal::parse(QByteArrayView bytes)
{
    Loaded r;
    const qsizetype magicBytes = std::min<qsizetype>(bytes.size(), sizeof Magic);
    const bool magicSoFar =
        magicBytes == 0 || std::memcmp(bytes.data(), Magic, size_t(magicBytes)) == 0;
    if (bytes.size() < PrefixSize || !magicSoFar) {
        // A journal cut short before its first record was written holds nothing.
        if (bytes.size() < PrefixSize && magicSoFar) {
            r.status = Loaded::Status::Read;
            r.tornTail = true;
            r.error = u"復元用の記録は書きかけで終わっていました（変更はありません）。"_s;
            return r;
        }
        r.status = Loaded::Status::NotAJournal;
        r.error = u"このファイルは復元用の記録ではありません。"_s;
        return r;
    }
    r.formatVersion = getU32(bytes.data() + 8);
    if (r.formatVersion != FormatVersion) {
        r.status = Loaded::Status::OtherVersion;
        r.error =
            u"復元用の記録の形式（第%1版）がこのプログラム（第%2版）と違うため、読めません。"_s
                .arg(r.formatVersion)
                .arg(FormatVersion);
        return r;
    }
    r.status = Loaded::Status::Read;
    bool header = false;
    qsizetype pos = PrefixSize;
    while (pos < bytes.size()) {
        const QByteArrayView rest = bytes.sliced(pos);
        const qint64 length = rest.size() >= 4 ? qint64(getU32(rest.data())) : -1;
        const bool shortRecord = length < 0 || rest.size() - RecordHead < length;
        bool good = !shortRecord && length > 0;
        QByteArrayView payload;
        if (good) {
            payload = rest.sliced(RecordHead, qsizetype(length));
            good = crc32(payload) == getU32(rest.data() + 4);
        }
        const bool last = shortRecord || RecordHead + length >= rest.size();
        if (good) {
            const char kind = payload[0];
            if (!header && kind == HeaderKind) {
                PayloadReader in{payload, 1};
                r.baseFile = in.text();
                r.saveFile = in.text();
                r.programVersion = in.text();
                r.pid = qint64(in.u64());
                r.started = fromMs(in.u64());
                r.baseIdentity.inode = in.u64();
                r.baseIdentity.size = qint64(in.u64());
                r.baseIdentity.modifiedMs = qint64(in.u64());
                if (!in.atEnd()) {
                    const quint32 n = in.u32();
                    if (in.has(qsizetype(n))) {
                        r.baseHash = payload.sliced(in.pos, n).toByteArray();
                        in.pos += n;
                    }
                }
                good = in.atEnd();
                header = good;
            } else if (header && kind == ChangeKind) {
                JournalChange change;
                good = parseChange(payload, change);
                if (good)
                    r.changes.append(std::move(change));
            } else if (header && kind == RenameKind) {
                JournalChange change;
                good = parseRenames(payload, change);
                if (good)
                    r.changes.append(std::move(change));
            } else {
                good = false;
            }
            if (good) {
                pos += RecordHead + qsizetype(length);
                continue;
            }
        }
        // What a crash mid-write leaves: a record cut short, or (on some file systems) zeros
        // where its bytes were to be.
        if (last || allZero(rest)) {
            r.tornTail = true;
            r.error = u"最後の変更は書きかけで終わっていたため、除きました。"_s;
        } else {
            r.damaged = true;
            r.error = u"復元用の記録の途中が壊れていたため、そこまでの変更だけを読みました。"_s;
        }
        break;
    }
    if (!header) {
        r.changes.clear();
        if (!r.tornTail && !r.damaged) {
            r.tornTail = true;
            r.error = u"復元用の記録は書きかけで終わっていました（変更はありません）。"_s;
        }
    }
    if (!r.changes.isEmpty())
        r.lastChangeTime = r.changes.back().time;
    return r;
}

bool Journal::baseReplaced(const Loaded& loaded)
{
    if (loaded.baseFile.isEmpty() || !loaded.baseIdentity.known() ||
        FileIdentity::of(loaded.baseFile) == loaded.baseIdentity)
        return false;
    return loaded.baseHash.isEmpty() || hashOf(loaded.baseFile) != loaded.baseHash;
}

Journal::Loaded Journal::load(const QString& path)
{
    // When the file cannot be opened, status keeps its default and only error is filled in.
    Loaded r;
    const QFileInfo info(path);
    QFile file(path);
    if (path.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        r.error = u"復元用の記録を開けませんでした（%1）。"_s.arg(path);
        return r;
    }
    return parse(file.readAll());
}

struct Journal::Impl {
    JournalOps plainOps;
    JournalOps* ops = &plainOps;
    QString folder, path, programVersion;
    // Held from start until discard, the next start or destruction. While it is held, findLeftOver
    // in other runs passes this journal over.
    std::unique_ptr<QLockFile> lock;
    QDateTime started;
    QString baseFile, saveFile;
    FileIdentity baseIdentity;
    // -1 until the first write after start or setBase, so a session without changes leaves no
    // journal behind.
    int fd = -1;
    bool failed = false;
    QString error;
    // Size of the current journal including its header; removeFile sets it back to 0.
    qint64 written = 0;
    SyncMode mode = SyncMode::Background;

    // The syncing thread: it syncs `fd` whenever `syncWanted`, and leaves a failure in
    // `syncErrno` for the next write to report.
    std::thread syncer;
    std::mutex mutex;
    std::condition_variable wake, idle;
    // Guarded by mutex, like syncErrno. syncWanted is a flag and not a count, so several writes
    // made during one sync share the next.
    bool syncWanted = false, syncing = false, stopping = false;
    int syncErrno = 0;

    ~Impl()
    {
        stopSyncer();
        closeFile();
    }
    void startSyncer()
    {
        if (syncer.joinable())
            return;
        stopping = false;
        syncer = std::thread([this] {
            std::unique_lock<std::mutex> guard(mutex);
            for (;;) {
                wake.wait(guard, [this] { return syncWanted || stopping; });
                if (!syncWanted && stopping)
                    return;
                syncWanted = false;
                syncing = true;
                const int target = fd;
                guard.unlock();
                errno = 0;
                const bool ok = ops->sync(target);
                const int error = errno ? errno : EIO;
                guard.lock();
                syncing = false;
                if (!ok && syncErrno == 0)
                    syncErrno = error;
                idle.notify_all();
            }
        });
    }
    void stopSyncer()
    {
        if (!syncer.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(mutex);
            stopping = true;
        }
        wake.notify_all();
        syncer.join();
    }
    // Waits for the syncs asked for; the errno of one that failed, or 0.
    int drain()
    {
        std::unique_lock<std::mutex> guard(mutex);
        idle.wait(guard, [this] { return !syncWanted && !syncing; });
        const int error = syncErrno;
        syncErrno = 0;
        return error;
    }
    void closeFile()
    {
        if (fd >= 0) {
            drain();
            ::close(fd);
        }
        fd = -1;
    }
    bool fail(const QString& what, int errorNumber)
    {
        failed = true;
        error =
            u"復元用の記録を書けなくなりました（%1: %2）。これからの変更は、保存するまで復元できません。"_s
                .arg(what, systemReason(errorNumber));
        closeFile();
        return false;
    }
    bool checkSynced()
    {
        if (fd < 0 || failed)
            return !failed;
        if (const int e = mode == SyncMode::Background ? pendingError() : 0)
            return fail(path + u"（同期）"_s, e);
        return true;
    }
    int pendingError()
    {
        std::lock_guard<std::mutex> guard(mutex);
        const int e = syncErrno;
        syncErrno = 0;
        return e;
    }
    bool write(const QByteArray& bytes)
    {
        if (path.isEmpty() || !lock)
            return false;
        if (failed || !checkSynced())
            return false;
        QByteArray out;
        const bool fresh = fd < 0;
        if (fresh) {
            errno = 0;
            fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0)
                return fail(path, errno);
            // The base's bytes, while the file is still the one the diary was read from.
            const QByteArray hash =
                FileIdentity::of(baseFile) == baseIdentity ? hashOf(baseFile) : QByteArray();
            out =
                encodeHeader(baseFile, saveFile, programVersion, QCoreApplication::applicationPid(),
                             started, FormatVersion, baseIdentity, hash);
        }
        out.append(bytes);
        errno = 0;
        if (!ops->append(fd, out.constData(), out.size()))
            return fail(path + u"（書き込み）"_s, errno ? errno : EIO);
        written += out.size();
        if (mode == SyncMode::Background && !fresh) {
            startSyncer();
            {
                std::lock_guard<std::mutex> guard(mutex);
                syncWanted = true;
            }
            wake.notify_one();
            return true;
        }
        // A new file is synced with its folder at once, so that it is found after a power cut.
        if (fresh && mode == SyncMode::Background)
            drain();
        errno = 0;
        if (!ops->sync(fd))
            return fail(path + u"（同期）"_s, errno ? errno : EIO);
        if (fresh && !ops->syncFolder(folder))
            return fail(folder + u"（フォルダの同期）"_s, errno ? errno : EIO);
        return true;
    }
    void removeFile()
    {
        closeFile();
        if (!path.isEmpty())
            QFile::remove(path);
        written = 0;
    }
};

Journal::Journal() : d(std::make_unique<Impl>()) {}

Journal::~Journal() = default;

void Journal::setSyncMode(SyncMode mode)
{
    // Outstanding syncs are settled before the switch, because checkSynced looks for their errors
    // in Background mode only.
    if (d->fd >= 0 && !d->failed && d->drain() != 0)
        d->fail(d->path + u"（同期）"_s, EIO);
    d->mode = mode;
}

bool Journal::waitForSync()
{
    if (d->failed)
        return false;
    if (d->fd >= 0) {
        if (const int e = d->drain())
            return d->fail(d->path + u"（同期）"_s, e);
    }
    // With nothing written yet there is nothing to wait for, and a started journal gives true.
    return isStarted();
}

bool Journal::start(const QString& folder, const QString& programVersion, JournalOps* ops)
{
    // The old journal goes while its path and lock are still set: freeing the lock first would let
    // another run take the file for a leftover.
    d->removeFile();
    d->lock.reset();
    // Borrowed, not owned: ops must outlive this journal or last until the next start.
    d->ops = ops ? ops : &d->plainOps;
    d->programVersion = programVersion;
    d->failed = false;
    d->error.clear();
    d->folder = QDir(folder).absolutePath();
    d->started = QDateTime::currentDateTimeUtc();
    if (!QDir().mkpath(d->folder) || !QFileInfo(d->folder).isDir()) {
        d->failed = true;
        d->error =
            u"復元用の記録のフォルダを作れませんでした（%1）。変更は保存するまで復元できません。"_s
                .arg(d->folder);
        d->path.clear();
        return false;
    }
    const QString name = u"%1%2-%3%4"_s.arg(JournalPrefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(d->started.toString(u"yyyyMMddhhmmsszzz"_s), JournalSuffix);
    d->path = QDir(d->folder).filePath(name);
    auto lock = std::make_unique<QLockFile>(d->path + u".lock"_s);
    // In Qt, 0 means that age alone never makes a lock stale, so a long session keeps its lock;
    // one left by a process that has ended can still be taken.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        d->failed = true;
        d->error =
            u"復元用の記録を用意できませんでした（%1）。変更は保存するまで復元できません。"_s.arg(
                d->path);
        d->path.clear();
        return false;
    }
    d->lock = std::move(lock);
    return true;
}

bool Journal::setBase(const QString& baseFile, const QString& saveFile)
{
    // Changes logged so far refer to rows of the previous base, so their journal is deleted and
    // the next write begins a new one.
    d->removeFile();
    d->baseFile = baseFile.isEmpty() ? QString() : QFileInfo(baseFile).absoluteFilePath();
    d->saveFile = saveFile.isEmpty() ? d->baseFile : QFileInfo(saveFile).absoluteFilePath();
    // Taken at the time of this call, so a base file being rewritten must be in place before it.
    d->baseIdentity = FileIdentity::of(d->baseFile);
    // A new base lifts an earlier write failure. Without a lock, start has not succeeded and its
    // error is kept.
    if (d->lock) {
        d->failed = false;
        d->error.clear();
    }
    return isStarted();
}

bool Journal::appendChange(const JournalChange& change)
{
    return d->write(encodeChange(change));
}

bool Journal::appendInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                            const LedgerStore& entries, qsizetype first, qsizetype end)
{
    return d->write(encodeInserts(time, rows, entries, first, end));
}

bool Journal::appendBulkInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                                const LedgerStore& diary, qsizetype part)
{
    const qsizetype total = qsizetype(rows.size());
    if (total == 0 || part < 1)
        return !d->failed && isStarted();
    const qsizetype parts = (total + part - 1) / part;
    // A round of parts is encoded at once, one part on each thread, then written in order: the
    // journal's bytes in memory stay a round's, whatever the size of the change. Each part's
    // buffer serves every round: made and freed again each time, on the helpers, they kept
    // the allocator from returning their memory, and the import's peak rose by a third.
    const int threads = int(std::clamp<qsizetype>(Parallel::threads(), 1, parts));
    std::vector<QByteArray> encoded(static_cast<std::size_t>(threads));
    const std::vector<LedgerSlots::ConstSpan> spans = LedgerStoreInternals::of(diary).readSpans();
    // A new journal file is synced at once with its first record: the header alone, so that
    // the window does not wait for a part of the import to reach the disk as well (the journal's
    // thread syncs the parts).
    if (d->fd < 0 && !d->write({}))
        return false;
    for (qsizetype first = 0; first < parts; first += threads) {
        const qsizetype inRound = std::min<qsizetype>(threads, parts - first);
        Parallel::forEach(std::size_t(inRound), int(inRound), [&](std::size_t i) {
            const qsizetype from = (first + qsizetype(i)) * part;
            encodeInsertsAtRows(encoded[i], time, rows, spans, diary, from,
                                std::min(total, from + part));
        });
        for (qsizetype i = 0; i < inRound; ++i) {
            if (!d->write(encoded[std::size_t(i)]))
                return false;
        }
    }
    return true;
}

bool Journal::appendChanges(const QList<JournalChange>& changes)
{
    // One append and one sync serve the whole list. Each change is still its own record, so a
    // write cut short keeps the whole records before the cut.
    QByteArray bytes;
    for (const JournalChange& change : changes)
        bytes.append(encodeChange(change));
    return d->write(bytes);
}

void Journal::discard()
{
    // File first, lock second, as in start, so that no other run sees the journal unlocked.
    d->removeFile();
    d->lock.reset();
}

bool Journal::isStarted() const
{
    // Stays true after a write failure; hasFailed tells that apart.
    return d->lock != nullptr;
}

bool Journal::hasFailed() const
{
    return d->failed;
}

QString Journal::error() const
{
    return d->error;
}

QString Journal::path() const
{
    return d->path;
}

qint64 Journal::bytesWritten() const
{
    return d->written;
}

namespace {

// Whether the lock that could not be taken is held by a process that is still running: its
// owner, as the lock file names it, is alive on this computer. Taking a stale lock needs room
// for a file of its own, so a lock left by a killed run cannot be taken on a full disk.
bool heldByLiveRun(const QLockFile& lock)
{
    if (lock.error() != QLockFile::LockFailedError)
        return false; // no lock file could be made: nobody holds one
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return false; // gone meanwhile, or not a lock a run left
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // another computer's run, which cannot be asked
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QStringList Journal::findLeftOver(const QString& folder)
{
    const QDir dir(folder);
    QFileInfoList found;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (!name.startsWith(JournalPrefix) || !name.endsWith(JournalSuffix))
            continue;
        QLockFile lock(info.absoluteFilePath() + u".lock"_s);
        lock.setStaleLockTime(0);
        if (lock.tryLock(0))
            lock.unlock();
        else if (heldByLiveRun(lock))
            continue; // a run that is still going
        // Else the lock could not be taken for another reason (a full disk, a read-only file
        // system, no right to write the folder): the run that wrote the journal is gone all the
        // same.
        found.append(info);
    }
    QStringList paths;
    for (const QFileInfo& info : found)
        paths.append(info.absoluteFilePath());
    return paths;
}

// Moves a journal to a free recovery name in its own folder and returns the new path, or an empty
// string on failure. A taken name leads to the next number, -2, -3 and so on. If linking fails for
// another reason, QFile::rename is tried, which does not overwrite an existing file either.
QString Journal::keepAside(const QString& path)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? u"recovery-%1.journal"_s.arg(stamp)
                                    : u"recovery-%1-%2.journal"_s.arg(stamp).arg(n);
        const QString target = dir.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // rename(2) would replace a file that appeared meanwhile; link + unlink does not.
        if (::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) ==
            0) {
            QFile::remove(path);
        } else if (errno == EEXIST) {
            continue;
        } else if (!QFile::rename(path, target)) {
            return {};
        }
        QFile::remove(path + u".lock"_s);
        return target;
    }
    return {};
}

bool Journal::remove(const QString& path)
{
    // Only the journal's removal decides the result; its lock file may well be absent.
    const bool removed = QFile::remove(path);
    QFile::remove(path + u".lock"_s);
    return removed;
}

Journal::ReplayResult Journal::replay(const QList<JournalChange>& changes, Ledger& ledger)
{
    ReplayResult r;
    for (const JournalChange& change : changes) {
        const qsizetype size = ledger.store().size();
        if (!change.removedRows.isEmpty() && change.removedRows.back() >= size) {
            r.error =
                u"%1番目の変更は、記録された%2行目がファイルにないため、元に戻せませんでした。"_s
                    .arg(r.applied + 1)
                    .arg(change.removedRows.back() + 1);
            return r;
        }
        // Each entry renamed must carry the name it had then (the fields differ, so each is
        // looked at before any changes).
        bool fits = true;
        for (const FieldRewrite& rewrite : change.rewrites) {
            fits = fits && (rewrite.rows.isEmpty() || rewrite.rows.back() < size);
            for (qsizetype k = 0; fits && k < rewrite.rows.size(); ++k)
                fits = ledger.store().field(rewrite.rows[k], rewrite.field) ==
                       rewrite.names[rewrite.before[k]];
        }
        if (!fits) {
            r.error =
                u"%1番目の変更は、ファイルが記録のときと違うため、元に戻せませんでした。"_s.arg(
                    r.applied + 1);
            return r;
        }
        for (const FieldRewrite& rewrite : change.rewrites)
            ledger.applyRewrite(rewrite, false);
        ledger.removeEntries(change.removedRows);
        for (const JournalInsert& insert : change.inserted) {
            // The entry goes back to the very row it had: among the entries of its day, that
            // is where registration put it or where it stood before it was deleted and undone.
            const LedgerStore& store = ledger.store();
            const quint32 key = DateText::sortKey(insert.record.field(Ymd));
            const qsizetype row = insert.row;
            const bool fits = row >= 0 && row <= store.size() &&
                              (row == 0 || store.dateKey(row - 1) <= key) &&
                              (row == store.size() || key <= store.dateKey(row));
            if (!fits) {
                r.error =
                    u"%1番目の変更は、ファイルが記録のときと違うため、元に戻せませんでした。"_s.arg(
                        r.applied + 1);
                return r;
            }
            ledger.insertAt(row, insert.record);
        }
        ++r.applied;
    }
    r.ok = true;
    return r;
}

} // namespace rokutama
