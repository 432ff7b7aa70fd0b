// Writing a data file: the entries encoded to code page 932 in the program's own form, then
// saved atomically (SafeFile.h), with the old file kept as NAME.bak when asked.

#include "DataFile.h"
#include "DataFileInternal.h"

#include "Cp932.h"
#include "OrderedBlocks.h"
#include "TextRecords.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Parallel.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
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

// An entry's texts as the writer needs them.
struct RowText {
    QByteArrayView entry; // LedgerStore::utf8Entry
    bool ruikeiRewritten;
    qint32 ruikei;
};

// Appends the records of `rows` to `out` in the program's own form. When a text cannot be
// held, `out` is left as it was before that record, and false is returned with the index
// (into `rows`) and the field that hold it.
bool encodeRows(const RowText* rows, qsizetype count, QByteArray& out, qsizetype& badRow,
                int& badField)
{
    constexpr char Separator = LedgerStoreInternals::FieldSeparator;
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

// The bytes of a data file a block of entries at a time (OrderedBlocks.h): the helpers read the
// store's slots and texts, which do not change while the file is written.
class EncodedEntries : public BlockSource {
public:
    static constexpr qsizetype RowsPerBlock = 8192; // about 1 MiB of a usual diary

    EncodedEntries(const LedgerStore& entries, int threads = 0)
        : m_entries(entries), m_spans(LedgerStoreInternals::of(entries).readSpans()),
          m_units(entryUnits(m_spans, RowsPerBlock)),
          m_threads(threads > 0 ? threads : Parallel::threads())
    {
    }

    // The header line, then the blocks of entries.
    bool giveBlocks(const TakeBlock& take) override
    {
        m_failure.reset();
        if (!take(headerLine(), std::nullopt))
            return false;
        OrderedBlocks::Made failed;
        const bool given = OrderedBlocks::give(
            m_units.size(), m_threads,
            [this](std::size_t unit, QByteArray& out) { return encodeUnit(unit, out); }, take,
            failed);
        if (!failed.ok)
            m_failure = unstorable(m_entries, failed.row, failed.field);
        return given;
    }
    std::optional<WriteResult> failure() const override { return m_failure; }
    qint64 total() const override
    {
        // Code page 932 never takes more bytes than UTF-8; each separator becomes ",", the
        // quotes and the line end come with each record.
        return qint64(headerLine().size()) +
               qint64(LedgerStoreInternals::of(m_entries).textSize()) +
               m_entries.size() * (2 * (FieldCount - 1) + 4);
    }

private:
    OrderedBlocks::Made encodeUnit(std::size_t u, QByteArray& out) const
    {
        const EntryUnit& unit = m_units[u];
        std::vector<RowText> rows;
        rows.reserve(std::size_t(RowsPerBlock));
        qsizetype room = 0;
        for (std::size_t s = unit.firstSpan; s < unit.firstSpan + unit.spans; ++s) {
            const LedgerSlots::ConstSpan& span = m_spans[s];
            for (qsizetype i = 0; i < span.size; ++i) {
                const LedgerSlot& slot = span.slots[i];
                const bool rewritten = LedgerStoreInternals::hasRewrittenRuikei(span.flags[i]);
                rows.push_back({LedgerStoreInternals::of(m_entries).utf8Entry(slot), rewritten,
                                rewritten ? slot.ruikei : 0});
                room += rows.back().entry.size() + Money::GroupedRoom + 2 * FieldCount + 2;
            }
        }
        out.resize(0);
        out.reserve(room);
        OrderedBlocks::Made made;
        qsizetype bad = -1;
        if (!encodeRows(rows.data(), qsizetype(rows.size()), out, bad, made.field)) {
            made.ok = false;
            made.row = unit.firstRow + bad;
        }
        return made;
    }

    const LedgerStore& m_entries;
    const std::vector<LedgerSlots::ConstSpan> m_spans;
    const std::vector<EntryUnit> m_units;
    const int m_threads;
    std::optional<WriteResult> m_failure;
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
    blocks.giveBlocks([&out](QByteArrayView block, std::optional<BlockHash>) {
        out += block;
        return true;
    });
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
        blocks.giveBlocks([&](QByteArrayView block, std::optional<BlockHash>) {
            same = same && at + block.size() <= oldBytes.size() &&
                   std::memcmp(oldBytes.constData() + at, block.data(),
                               std::size_t(block.size())) == 0;
            at += block.size();
            return true;
        });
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
