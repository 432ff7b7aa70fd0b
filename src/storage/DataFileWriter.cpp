// Writing a data file: the entries encoded to code page 932 in the program's own form, then
// saved atomically (SafeFile.h), with the old file kept as NAME.bak when asked.

#include "DataFile.h"
#include "DataFileInternal.h"

#include "Cp932.h"
#include "TextRecords.h"
#include "ledger/Money.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace rokutama::DataFile {

namespace {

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
    const qsizetype at = Cp932::firstUnwritable(text);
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

namespace {

// An entry's texts as the writer needs them, taken from the store on the thread that owns it.
struct RowText {
    QByteArrayView entry; // LedgerStore::utf8Entry
    bool ruikeiRewritten;
    qint32 ruikei;
};

RowText rowText(const LedgerStore& entries, qsizetype row)
{
    const bool rewritten = entries.isRuikeiRewritten(row);
    return {entries.utf8Entry(row), rewritten, rewritten ? entries.ruikeiValue(row) : 0};
}

// Appends the records of `rows` to `out` in the program's own form. When a text cannot be
// held, `out` is left as it was before that record, and false is returned with the index
// (into `rows`) and the field that hold it.
bool encodeRows(const RowText* rows, qsizetype count, QByteArray& out, qsizetype& badRow,
                int& badField)
{
    constexpr char Separator = LedgerStore::FieldSeparator;
    char ruikei[Money::GroupedRoom];
    for (qsizetype i = 0; i < count; ++i) {
        const RowText& row = rows[i];
        // The record is written in one pass over its stored bytes, each separator becoming
        // ",", with the running total put in its place when the totals rewrote it.
        QByteArrayView before = row.entry;
        QByteArrayView after;
        QByteArrayView total;
        if (row.ruikeiRewritten) {
            const char* p = row.entry.data();
            const char* const end = p + row.entry.size();
            for (int f = 0; f < Ruikei; ++f)
                p = static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p))) + 1;
            const auto* stop =
                static_cast<const char*>(std::memchr(p, Separator, std::size_t(end - p)));
            before = QByteArrayView(row.entry.data(), p);
            after = QByteArrayView(stop, end);
            total = QByteArrayView(ruikei, Money::grouped(row.ruikei, ruikei));
        }
        // Room for the record: its texts (never longer in code page 932), three quotes or
        // commas per item and the line end.
        const qsizetype room = row.entry.size() + total.size() + 2 * FieldCount + 2;
        const qsizetype base = out.size();
        if (out.capacity() < base + room)
            out.reserve(std::max(base + room, 2 * out.capacity()));
        out.resize(base + room);
        char* d = out.data() + base;
        *d++ = '"';
        int separators = 0;
        d = Cp932::encodeStorableFieldsUtf8(before, Separator, d, separators);
        if (d && row.ruikeiRewritten) {
            std::memcpy(d, total.data(), std::size_t(total.size()));
            d += total.size();
            d = Cp932::encodeStorableFieldsUtf8(after, Separator, d, separators);
            separators += Ruikei;
        }
        if (!d) {
            out.resize(base);
            badRow = i;
            badField = separators;
            return false;
        }
        *d++ = '"';
        *d++ = '\r';
        *d++ = '\n';
        out.resize(d - out.constData());
    }
    return true;
}

QByteArray headerLine()
{
    QByteArray line;
    appendRecordLine(line, {internal::headerBytes()});
    return line;
}

// The bytes of a data file a block of entries at a time. A large diary's blocks are encoded on
// several threads, a few blocks ahead of the writer, and handed out in order; a small one's on
// the calling thread. The store is read only on the calling thread: the threads are given the
// views of the texts, which do not change while the file is written.
class EncodedEntries : public BlockSource {
public:
    static constexpr qsizetype RowsPerBlock = 8192; // about 1 MiB of a usual diary

    EncodedEntries(const LedgerStore& entries, int threads = 0)
        : m_entries(entries), m_blocks((entries.size() + RowsPerBlock - 1) / RowsPerBlock)
    {
        if (threads <= 0)
            threads = QThread::idealThreadCount();
        threads = int(std::min<qsizetype>(threads, m_blocks));
        if (threads < 2 || m_blocks < 3)
            return;
        m_slots.resize(std::size_t(threads + 2));
        for (qsizetype b = 0; b < qsizetype(m_slots.size()) && b < m_blocks; ++b)
            prepare(b);
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { encodeBlocks(); });
    }
    ~EncodedEntries() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    QByteArrayView next() override
    {
        m_lastHash.reset();
        if (!m_headerGiven) {
            m_headerGiven = true;
            m_own = headerLine();
            return m_own;
        }
        if (m_failure || m_next >= m_blocks)
            return {};
        const qsizetype b = m_next++;
        const qsizetype first = b * RowsPerBlock;
        if (m_threads.empty()) {
            const qsizetype count = std::min(RowsPerBlock, m_entries.size() - first);
            m_rows.clear();
            for (qsizetype row = first; row < first + count; ++row)
                m_rows.push_back(rowText(m_entries, row));
            m_own.resize(0);
            qsizetype bad = -1;
            int field = -1;
            if (!encodeRows(m_rows.data(), count, m_own, bad, field)) {
                fail(first + bad, field);
                return {};
            }
            return m_own;
        }
        // The slot given out last is free again: it takes the next block but one round on.
        if (b > 0 && b - 1 + qsizetype(m_slots.size()) < m_blocks)
            prepare(b - 1 + qsizetype(m_slots.size()));
        Slot& slot = m_slots[std::size_t(b) % m_slots.size()];
        {
            std::unique_lock lock(m_mutex);
            m_done.wait(lock, [&] { return slot.ready; });
        }
        if (slot.badRow >= 0) {
            fail(first + slot.badRow, slot.badField);
            return {};
        }
        m_lastHash = slot.hash;
        return slot.bytes;
    }
    std::optional<WriteResult> failure() const override { return m_failure; }
    std::optional<BlockHash> lastBlockHash() const override { return m_lastHash; }
    qint64 total() const override
    {
        // Code page 932 never takes more bytes than UTF-8; each separator becomes ",", the
        // quotes and the line end come with each record.
        return qint64(headerLine().size()) + qint64(m_entries.textSize()) +
               m_entries.size() * (2 * (FieldCount - 1) + 4);
    }

private:
    struct Slot {
        std::vector<RowText> rows;
        qsizetype room = 0; // what the block's records can take at most
        QByteArray bytes;
        BlockHash hash; // of the bytes, taken on the thread that made them
        bool ready = false;
        qsizetype badRow = -1;
        int badField = -1;
    };

    // Hands block `b` to the threads (on the calling thread, which owns the store).
    void prepare(qsizetype b)
    {
        Slot& slot = m_slots[std::size_t(b) % m_slots.size()];
        const qsizetype first = b * RowsPerBlock;
        const qsizetype count = std::min(RowsPerBlock, m_entries.size() - first);
        slot.rows.clear();
        slot.rows.reserve(std::size_t(count));
        slot.room = 0;
        for (qsizetype row = first; row < first + count; ++row) {
            slot.rows.push_back(rowText(m_entries, row));
            slot.room += slot.rows.back().entry.size() + Money::GroupedRoom + 2 * FieldCount + 2;
        }
        {
            std::lock_guard lock(m_mutex);
            slot.ready = false;
            m_prepared = b + 1;
        }
        m_work.notify_one();
    }

    void encodeBlocks()
    {
        for (;;) {
            qsizetype b;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_stop || m_taken < m_prepared; });
                if (m_stop)
                    return;
                b = m_taken++;
            }
            Slot& slot = m_slots[std::size_t(b) % m_slots.size()];
            // The room for the whole block at once, kept for the blocks after: growing it
            // bit by bit would map and unmap memory, which stalls every thread.
            slot.bytes.resize(0);
            slot.bytes.reserve(slot.room);
            slot.badRow = -1;
            if (encodeRows(slot.rows.data(), qsizetype(slot.rows.size()), slot.bytes, slot.badRow,
                           slot.badField))
                slot.hash = hashBlock(slot.bytes);
            {
                std::lock_guard lock(m_mutex);
                slot.ready = true;
            }
            m_done.notify_all();
        }
    }

    void fail(qsizetype row, int field) { m_failure = unstorable(m_entries, row, field); }

    const LedgerStore& m_entries;
    const qsizetype m_blocks;
    qsizetype m_next = 0;
    bool m_headerGiven = false;
    QByteArray m_own; // the block given out when there are no threads
    std::vector<RowText> m_rows;
    std::optional<WriteResult> m_failure;
    std::optional<BlockHash> m_lastHash; // of the block given out last, when a thread took it

    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    qsizetype m_prepared = 0; // blocks handed to the threads
    qsizetype m_taken = 0;    // blocks a thread has taken
    bool m_stop = false;
};

WriteResult cannotKeepBackup(const QString& why)
{
    WriteResult r;
    r.status = WriteResult::Status::Failed;
    r.error = u"元のファイルを控えとして残せませんでした（%1）"_s.arg(why);
    return r;
}

} // namespace

WriteResult encode(const LedgerStore& entries, QByteArray& out)
{
    out.clear();
    EncodedEntries blocks(entries, 1);
    for (QByteArrayView block = blocks.next(); !block.isEmpty(); block = blocks.next())
        out += block;
    if (const std::optional<WriteResult> failed = blocks.failure()) {
        out.clear();
        return *failed;
    }
    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

WriteResult write(const QString& path, const LedgerStore& entries, bool keepBackup, FileOps* ops,
                  const Progress& progress)
{
    if (keepBackup && QFileInfo::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return cannotKeepBackup(old.errorString());
        const QByteArray oldBytes = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return cannotKeepBackup(old.errorString());
        old.close();
        // A file that already holds the new bytes (a retry after a save that failed once the
        // file was in place) is no original: the backup made before it is kept. The new bytes
        // are compared as they are made; a text the file cannot hold stops the save here,
        // before the backup is written.
        EncodedEntries blocks(entries);
        qsizetype at = 0;
        bool same = true;
        for (QByteArrayView block = blocks.next(); !block.isEmpty(); block = blocks.next()) {
            same = same && at + block.size() <= oldBytes.size() &&
                   std::memcmp(oldBytes.constData() + at, block.data(),
                               std::size_t(block.size())) == 0;
            at += block.size();
        }
        if (const std::optional<WriteResult> failed = blocks.failure())
            return *failed;
        if (!same || at != oldBytes.size()) {
            WriteResult r = writeFileAtomically(path + u".bak"_s, oldBytes, ops);
            if (!r.ok()) {
                r.error = u"元のファイルを控えとして残せませんでした：%1"_s.arg(r.error);
                return r;
            }
        }
    }
    EncodedEntries blocks(entries);
    return writeFileAtomically(path, blocks, ops, progress);
}

} // namespace rokutama::DataFile
