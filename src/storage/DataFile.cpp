#include "DataFile.h"

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

constexpr qint64 ProgressStep = 4 << 20;

QByteArray headerBytes()
{
    static const QByteArray bytes = *Cp932::encode(headerText());
    return bytes;
}

QString fieldName(int field)
{
    static const char16_t* const names[FieldCount] = {
        u"日付", u"店名",    u"投資",    u"交換",    u"収支",    u"累計",    u"台番",
        u"機種", u"優良台1", u"優良台2", u"優良台3", u"優良台4", u"優良台5", u"メモ"};
    return QString::fromUtf16(names[field]);
}

WriteResult unstorable(const LedgerStore& entries, qsizetype row, int field)
{
    const QString text = entries.field(row, field);
    const qsizetype at = Cp932::firstUnstorable(text);
    WriteResult r;
    r.status = WriteResult::Status::Unstorable;
    r.row = row;
    r.field = field;
    r.error = u"%1件目の%2には、ファイルに保存できない文字（%3）があります。"_s.arg(
        QString::number(row + 1), fieldName(field),
        at < 0 ? QString() : text.mid(at, text[at].isHighSurrogate() ? 2 : 1));
    return r;
}

} // namespace

QString headerText()
{
    return u"ロクタマデータファイル"_s;
}

ReadResult read(const QString& path, const Progress& progress)
{
    // Only a regular file: a folder cannot be read, and a named pipe or a device would
    // block the program or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readDevice(file, file.size(), progress);
}

namespace {

// The 1-based physical line on which byte `pos` of the device stands (CR LF, a lone CR, a lone
// LF: one line end each), read again from the start. Only asked for when something is wrong,
// so one more pass is fine; the device is left where it was.
qsizetype lineAt(QIODevice& device, qint64 pos)
{
    const qint64 was = device.pos();
    qsizetype line = 1;
    if (device.seek(0)) {
        bool lastWasCR = false;
        // The byte at `pos` itself is looked at only to tell a lone CR before it from CR LF.
        for (qint64 i = 0; i <= pos;) {
            const QByteArray block = device.read(std::min<qint64>(1 << 16, pos + 1 - i));
            if (block.isEmpty())
                break;
            for (const char c : block) {
                if (lastWasCR && c != '\n')
                    ++line;
                lastWasCR = false;
                if (i < pos) {
                    if (c == '\n')
                        ++line;
                    else if (c == '\r')
                        lastWasCR = true;
                }
                ++i;
            }
        }
        if (lastWasCR)
            ++line;
    }
    device.seek(was);
    return line;
}

// The bytes of a device, a block at a time, with the items of the current block handed out
// by a RecordReader. A group of items that may go on past the end of the block is read again
// from its start once the next block is in; a group longer than the whole block makes the
// block larger. So the items come out exactly as if the whole file were read at once.
class BlockReader {
public:
    BlockReader(QIODevice& device, qsizetype blockSize)
        : m_device(device), m_buffer(std::max<qsizetype>(blockSize, 16), Qt::Uninitialized)
    {
        refill(0);
    }

    enum class Group {
        Whole, // `items` holds all the items asked for
        Cut,   // the bytes ended first; `count` items were read, the last status is `status`
    };

    // Reads the next `wanted` items (at most FieldCount) into `items`.
    Group next(int wanted, std::array<QByteArrayView, FieldCount>& items, int& count,
               RecordReader::Status& status)
    {
        for (;;) {
            const qsizetype start = m_reader.position();
            for (count = 0; count < wanted; ++count) {
                status = m_reader.next(items[std::size_t(count)]);
                if (!m_atEnd && m_reader.position() >= m_filled)
                    break; // this item, or the group, may go on in the next block
                if (status != RecordReader::Status::Item)
                    return Group::Cut;
            }
            if (count == wanted)
                return Group::Whole;
            refill(start);
        }
    }

    // The next record when it stands as the program writes it, all within this block: an item
    // in quotes, then a comma, thirteen times, then the fourteenth item in quotes and CR LF,
    // no longer than LargestWrittenRecord bytes. Its fields are decoded into `to` (room for
    // WrittenRecordRoom bytes), separated by LedgerStore::FieldSeparator, and the end of what
    // was written is returned; `undecodable` is the first item holding bytes that do not
    // decode, or nullptr. For a record in any other form nothing is read and nullptr is
    // returned: next() reads it. Either way the items come out the same.
    char* nextWritten(char* to, const char*& undecodable)
    {
        const QByteArrayView bytes = m_reader.bytes();
        const char* const p = bytes.data();
        qsizetype i = m_reader.position();
        const qsizetype end = std::min(bytes.size(), i + LargestWrittenRecord);
        undecodable = nullptr;
        for (int f = 0; f < FieldCount; ++f) {
            if (i >= end || p[i] != '"')
                return nullptr;
            ++i;
            bool ok = true;
            const qsizetype close =
                i + Cp932::decodeToUtf8UntilQuote(QByteArrayView(p + i, end - i), to, ok);
            if (close >= end)
                return nullptr;
            if (!ok && !undecodable)
                undecodable = p + i;
            i = close + 1;
            if (f + 1 < FieldCount) {
                if (i >= end || p[i] != ',')
                    return nullptr;
                ++i;
                *to++ = LedgerStore::FieldSeparator;
            }
        }
        if (i + 1 >= end || p[i] != '\r' || p[i + 1] != '\n')
            return nullptr;
        m_reader.setPosition(i + 2);
        return to;
    }
    static constexpr qsizetype LargestWrittenRecord = 1 << 14;
    static constexpr qsizetype WrittenRecordRoom =
        Cp932::decodedRoom(LargestWrittenRecord) + 4 * FieldCount;

    // The position in the file of a byte of the current block, or of the read position.
    qint64 filePosition(const char* p) const { return m_base + (p - m_buffer.constData()); }
    qint64 filePosition() const { return m_base + m_reader.position(); }

    bool failed() const { return m_failed; }
    const QString& error() const { return m_error; }
    QIODevice& device() const { return m_device; }

private:
    // Keeps the bytes from `from` on, moved to the front, and reads as many more as fit.
    void refill(qsizetype from)
    {
        const qsizetype kept = m_filled - from;
        if (kept != 0 && from != 0)
            std::memmove(m_buffer.data(), m_buffer.constData() + from, std::size_t(kept));
        m_base += from;
        m_filled = kept;
        if (m_filled == m_buffer.size())
            m_buffer.resize(2 * m_buffer.size());
        while (!m_atEnd && m_filled < m_buffer.size()) {
            const qint64 got =
                m_device.read(m_buffer.data() + m_filled, m_buffer.size() - m_filled);
            if (got < 0) {
                m_failed = true;
                m_error = m_device.errorString();
            }
            if (got <= 0)
                m_atEnd = true;
            else
                m_filled += got;
        }
        m_reader = RecordReader(QByteArrayView(m_buffer.constData(), m_filled), m_atEnd);
    }

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_filled = 0;
    qint64 m_base = 0; // the position in the file of m_buffer[0]
    bool m_atEnd = false;
    bool m_failed = false;
    QString m_error;
    RecordReader m_reader{QByteArrayView()};
};

// Records whose texts could take more than this are decoded apart and then copied, so that
// the store is never asked for far more room than a text takes.
constexpr qsizetype LargestDirectRecord = 1 << 16;

} // namespace

ReadResult readDevice(QIODevice& device, qint64 total, const Progress& progress,
                      qsizetype blockSize, bool quickRecords)
{
    ReadResult r;
    // A file smaller than a block is read into a buffer of its own size.
    BlockReader reader(device, total >= 0 && total < blockSize ? qsizetype(total) + 16 : blockSize);
    std::array<QByteArrayView, FieldCount> items;
    int count = 0;
    RecordReader::Status status = RecordReader::Status::Item;
    const BlockReader::Group first = reader.next(1, items, count, status);
    if (first == BlockReader::Group::Cut && reader.failed() && reader.filePosition() == 0)
        return r; // nothing could be read at all
    if (first == BlockReader::Group::Cut && status == RecordReader::Status::End) {
        // No item at all (a file of zero bytes): a year without entries.
        r.status = ReadResult::Status::Read;
        r.lastRuikei = 0;
        return r;
    }
    if (first != BlockReader::Group::Whole || items[0] != headerBytes()) {
        r.status = ReadResult::Status::NotADataFile;
        return r;
    }
    r.status = ReadResult::Status::Read;

    // Only the first problem is told, so its line is counted once: a file with a broken byte in
    // every line costs no more than one pass for it.
    auto note = [&](auto problem) {
        if (r.complete)
            r.problem = problem();
        r.complete = false;
    };
    auto noteUndecodable = [&](const char* at) {
        note([&] {
            return u"%1行目に文字として読めないバイトがありました（「\uFFFD」に置き換えました）。"_s
                .arg(lineAt(device, reader.filePosition(at)));
        });
    };

    LedgerStore& entries = r.entries;
    QByteArray large; // the texts of a record too large to be decoded straight into the store
    QByteArray written(BlockReader::WrittenRecordRoom, Qt::Uninitialized);
    qint64 nextReport = ProgressStep;
    auto reportProgress = [&] {
        if (progress && reader.filePosition() >= nextReport) {
            progress(reader.filePosition(), total);
            nextReport = reader.filePosition() + ProgressStep;
        }
    };
    for (;;) {
        // Most records stand as the program wrote them and are decoded as they are split.
        const char* undecodable = nullptr;
        if (char* const end =
                quickRecords ? reader.nextWritten(written.data(), undecodable) : nullptr) {
            const auto length = std::size_t(end - written.constData());
            std::memcpy(entries.appendRoom(length), written.constData(), length);
            entries.appendWritten(length);
            if (undecodable)
                noteUndecodable(undecodable);
            reportProgress();
            continue;
        }
        if (reader.next(FieldCount, items, count, status) != BlockReader::Group::Whole)
            break;
        qsizetype room = FieldCount - 1;
        for (const QByteArrayView item : items)
            room += Cp932::decodedRoom(item.size());
        if (room <= LargestDirectRecord) {
            char* const begin = entries.appendRoom(std::size_t(room));
            char* to = begin;
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (f != 0)
                    *to++ = LedgerStore::FieldSeparator;
                bool ok = true;
                to = Cp932::decodeToUtf8(items[f], to, ok);
                if (!ok)
                    noteUndecodable(items[f].data());
            }
            entries.appendWritten(std::size_t(to - begin));
        } else {
            std::array<qsizetype, FieldCount + 1> ends{};
            large.clear();
            for (std::size_t f = 0; f < FieldCount; ++f) {
                if (!Cp932::decodeToUtf8(items[f], large))
                    noteUndecodable(items[f].data());
                ends[f + 1] = large.size();
            }
            std::array<QByteArrayView, FieldCount> fields;
            for (std::size_t f = 0; f < FieldCount; ++f)
                fields[f] = QByteArrayView(large).sliced(ends[f], ends[f + 1] - ends[f]);
            entries.appendUtf8(fields);
        }
        reportProgress();
    }
    if (reader.failed())
        note([&] {
            return u"ファイルを最後まで読み込めませんでした（%1）。"_s.arg(reader.error());
        });
    if (count > 0 || status == RecordReader::Status::Unterminated) {
        // The record's first item, or the unterminated item that is all there is of it.
        const qint64 at = reader.filePosition(items[0].data());
        note([&] {
            return u"%1行目からの最後の記録が途中で終わっているため、読み込みませんでした。"_s.arg(
                lineAt(device, at));
        });
    }
    if (progress)
        progress(total, total);

    if (entries.isEmpty())
        r.lastRuikei = 0;
    else
        r.lastRuikei = Money::toInt32(entries.field(entries.size() - 1, Ruikei));
    return r;
}

WriteResult encode(const LedgerStore& entries, QByteArray& out)
{
    out.clear();
    out.reserve(28 + entries.size() * 100);
    appendRecordLine(out, {headerBytes()});
    char ruikei[Money::GroupedRoom];
    for (qsizetype row = 0; row < entries.size(); ++row) {
        std::array<QByteArrayView, FieldCount> fields = entries.utf8Fields(row);
        if (entries.isRuikeiRewritten(row))
            fields[Ruikei] =
                QByteArrayView(ruikei, Money::grouped(entries.ruikeiValue(row), ruikei));
        // Room for the record: its texts (never longer in code page 932), three quotes or
        // commas per item and the line end.
        qsizetype room = 3 * FieldCount + 2;
        for (const QByteArrayView f : fields)
            room += f.size();
        const qsizetype base = out.size();
        out.resize(base + room);
        char* d = out.data() + base;
        for (int f = 0; f < FieldCount; ++f) {
            if (f != 0)
                *d++ = ',';
            *d++ = '"';
            d = Cp932::encodeStorableUtf8(fields[f], d);
            if (!d) {
                out.clear();
                return unstorable(entries, row, f);
            }
            *d++ = '"';
        }
        *d++ = '\r';
        *d++ = '\n';
        out.resize(d - out.constData());
    }
    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

WriteResult write(const QString& path, const LedgerStore& entries, bool keepBackup, FileOps* ops,
                  const Progress& progress)
{
    QByteArray bytes;
    WriteResult r = encode(entries, bytes);
    if (!r.ok())
        return r;
    if (keepBackup && QFileInfo::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            r.status = WriteResult::Status::Failed;
            r.error = u"元のファイルを控えとして残せませんでした（%1）"_s.arg(old.errorString());
            return r;
        }
        const QByteArray oldBytes = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            r.status = WriteResult::Status::Failed;
            r.error = u"元のファイルを控えとして残せませんでした（%1）"_s.arg(old.errorString());
            return r;
        }
        old.close();
        // A file that already holds the new bytes (a retry after a save that failed once the
        // file was in place) is no original: the backup made before it is kept.
        if (oldBytes != bytes) {
            r = writeFileAtomically(path + u".bak"_s, oldBytes, ops);
            if (!r.ok()) {
                r.error = u"元のファイルを控えとして残せませんでした：%1"_s.arg(r.error);
                return r;
            }
        }
    }
    return writeFileAtomically(path, bytes, ops, progress);
}

} // namespace rokutama::DataFile
