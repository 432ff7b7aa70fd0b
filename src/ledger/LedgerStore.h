#pragma once

#include "LedgerSlots.h"
#include "PlayRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace rokutama {

// One text field (the shop, Tenmei, or the model, Kishu) of many entries changed in place, the
// entries keeping their rows: each row of `rows` (ascending) carries names[before[i]] before the
// change and names[after[i]] after it. Each distinct text is held once.
struct FieldRewrite {
    int field = Tenmei;
    QList<qsizetype> rows;
    QStringList names;
    QList<qint32> before;
    QList<qint32> after;
    bool isEmpty() const { return rows.isEmpty(); }
    bool operator==(const FieldRewrite&) const = default;
};

// The entries of a diary in a compact form: the texts of all entries live as UTF-8 in large
// blocks, and each entry is a small fixed-size slot that points at its texts. A million
// entries therefore cost little more than their texts. The slots are kept in blocks of a
// bounded size, so an insert or a removal costs about the same at any row and any size of
// diary. Rows are counted from 0 here; the program's own numbering from 1 is row + 1.
//
// Texts are immutable once stored, with one exception: the running total (field Ruikei),
// which the totals rewrite on every run and which is kept as a number once rewritten. That
// is why a copy of entries (appendCopy, appendMonth) shares the blocks of texts of the store
// it copies from and copies only the slots: it still behaves exactly as a copy, whatever the
// other store does next, and keeps those blocks alive as long as it needs them.
//
// A store is used from one thread only: even reading it is not thread-safe, since finding a
// row remembers where it was found.
class LedgerStore {
public:
    LedgerStore();
    ~LedgerStore();
    LedgerStore(LedgerStore&&) noexcept;
    LedgerStore& operator=(LedgerStore&&) noexcept;
    LedgerStore(const LedgerStore&) = delete;
    LedgerStore& operator=(const LedgerStore&) = delete;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    QString field(qsizetype row, int field) const;
    // The stored UTF-8 bytes of a field, valid until the store is next changed. For Ruikei
    // these are the texts as added: once the totals rewrote it (isRuikeiRewritten), the
    // field's text is Money::grouped(ruikeiValue(row)); field() gives that.
    QByteArrayView utf8Field(qsizetype row, int field) const;
    // The stored bytes of the whole entry: its fourteen fields separated by FieldSeparator.
    // The views stay valid while the store is not changed, and may be read on any thread
    // then (the store itself is not thread-safe; its texts never change).
    QByteArrayView utf8Entry(qsizetype row) const;
    // All fourteen of utf8Field at once, in one pass over the entry.
    std::array<QByteArrayView, FieldCount> utf8Fields(qsizetype row) const;
    // Money::countedBalanceUtf8 of the entry's exchange and investment, as the totals count
    // it; worked out when the entry was stored.
    std::optional<qint32> countedBalance(qsizetype row) const;
    bool isRuikeiRewritten(qsizetype row) const;
    qint32 ruikeiValue(qsizetype row) const;
    PlayRecord record(qsizetype row) const;

    // Appends after the last entry, keeping the order given.
    void append(const PlayRecord& record);
    // The views must hold UTF-8; bytes that are not are made valid (U+FFFD) first.
    void appendUtf8(const std::array<QByteArrayView, FieldCount>& fields);
    // For readers that decode straight into the store: room for one entry of up to
    // `maxLength` bytes after the last, valid until the store next changes. appendWritten then
    // appends the entry written there: `length` bytes holding its fourteen fields, each valid
    // UTF-8, separated by FieldSeparator (a byte that UTF-8 never holds).
    static constexpr char FieldSeparator = '\xFF';
    char* appendRoom(std::size_t maxLength);
    void appendWritten(std::size_t length);
    // Moves every entry of `other` after the last, texts and all, without copying a text;
    // `other` is left empty. For readers that read parts of a file apart and join them.
    void appendStore(LedgerStore&& other);
    // The texts about to be appended come to about `bytes` in all: the first block of texts is
    // made that large at once (up to the usual size of a block) instead of growing to it.
    void expectTexts(std::size_t bytes);
    // Copies entry `row` of another store to the end of this one, as it stands (sharing its
    // texts).
    void appendCopy(const LedgerStore& other, qsizetype row);
    // Copies the entries of `month` of another store in its order, stopping at the first entry
    // of a later month and passing over entries whose date cannot be read. Returns the entries
    // looked at.
    qsizetype appendMonth(const LedgerStore& other, int month);

    // The row at which insertSorted would put an entry with this date text.
    qsizetype sortedPosition(QStringView dateText) const;
    // Inserts so that the entries stay in ascending date order (by the date rule), after the
    // entries of the same date; entries whose date cannot be read stay after all others.
    qsizetype insertSorted(const PlayRecord& record);
    // Inserts at `row` (an entry put back where it was; the caller keeps the date order).
    void insertAt(qsizetype row, const PlayRecord& record);

    void removeAt(qsizetype row);
    void removeRows(qsizetype row, qsizetype count);
    // Field `field` (Tenmei or Kishu) of each row of `rows` becomes names[which[i]]: the new
    // texts of those entries are written after the last, their slots pointed at them; no row
    // moves and nothing the totals or the figures' amounts read changes.
    void rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                      const QList<qint32>& which);
    void clear();
    void reserve(qsizetype entries);

    // Field Ruikei becomes Money::grouped(value).
    void setRuikei(qsizetype row, qint32 value);

    // One step of the totals over an entry: given its counted balance (nothing when its texts
    // are not numbers) and its date key, the running total to write into it (nothing: none),
    // and whether to go on with the next entry.
    struct TotalsStep {
        std::optional<qint32> ruikei;
        bool goOn = false;
    };
    // Walks the entries from the first, as far as `step` goes on, writing the running totals
    // it gives (as setRuikei does): `step` is called as TotalsStep(std::optional<qint32>
    // balance, quint32 dateKey). Returns the last row written, or -1. One pass over the
    // entries as they lie, for the totals read every entry after every change.
    template <typename Step> qsizetype rewriteRunningTotals(Step&& step)
    {
        qsizetype last = -1;
        slotsForTotals().forEachWhile([&](LedgerSlot& slot, quint8& flags) {
            const TotalsStep next =
                step(flags & BalanceFlag ? std::optional<qint32>(slot.balance) : std::nullopt,
                     slot.dateKey);
            if (!next.ruikei)
                return false;
            // Mostly the running total is what it was; what is unchanged is not written again.
            if (slot.ruikei != *next.ruikei)
                slot.ruikei = *next.ruikei;
            if (!(flags & RuikeiFlag))
                flags |= RuikeiFlag;
            ++last;
            return next.goOn;
        });
        return last;
    }

    // The same walk over every entry, for totals that are worked out on several threads: the
    // slots in blocks (see LedgerSlots::spans), valid until the store next changes. An
    // entry's slot holds its counted balance when hasCountedBalance(flags); a walk that writes
    // the running total into slot.ruikei marks it with markRuikeiRewritten(flags).
    std::vector<LedgerSlots::Span> slotSpansForTotals() { return slotsForTotals().spans(); }
    static bool hasCountedBalance(quint8 flags) { return flags & BalanceFlag; }
    static void markRuikeiRewritten(quint8& flags) { flags |= RuikeiFlag; }
    // Whether an entry's slot holds its running total as rewritten by the totals.
    static bool hasRewrittenRuikei(quint8 flags) { return flags & RuikeiFlag; }

    // For work shared out among threads that only read: the slots in blocks of consecutive
    // rows, and the stored bytes of an entry given its slot (as utf8Entry). Both are valid
    // until the store next changes and may be used on several threads at once, since neither
    // remembers anything. An entry's slot holds its date key, and its counted balance when
    // hasCountedBalance(flags).
    std::vector<LedgerSlots::ConstSpan> readSpans() const;
    QByteArrayView utf8Entry(const LedgerSlot& slot) const;
    // For walks over many entries: the bytes of the block of texts `chunk` (slot.chunk), at
    // which an entry's texts lie from slot.offset on; valid as readSpans.
    std::size_t textBlocks() const;
    const char* textBlock(quint32 chunk) const;

    // What the year's figures read of an entry, worked out once when it was stored: its
    // investment and its exchange as whole yen (FigureAmounts::wholeYen), when both read.
    enum class Amounts : quint8 {
        NotNumbers, // no counted balance, or the investment or the exchange does not read
        Kept,       // `invested` is the investment, and the exchange is the balance plus it
        InTexts,    // they read, but only from the texts
    };
    static Amounts keptAmounts(const LedgerSlot& slot, quint8 flags, qint32& invested)
    {
        if ((flags & (BalanceFlag | UncountedFlag)) != BalanceFlag)
            return Amounts::NotNumbers;
        if (!(flags & InvestedFlag))
            return Amounts::InTexts;
        invested = flags & HundredsFlag ? qint32(slot.invested) * 100 : qint32(slot.invested);
        return Amounts::Kept;
    }
    // The names of the shop (which = 0, field Tenmei) and of the model (1, Kishu) are kept
    // with the block of texts an entry lies in, each distinct text once, numbered in the order
    // met: slot.names[which] is the number, and entries of one block with the same number
    // have the same text. NoName when the block held too many names already.
    static constexpr quint8 NoName = 0xFF;
    static constexpr std::array<int, 2> KeptNameFields = {Tenmei, Kishu};
    std::size_t keptNames(quint32 chunk, int which) const;
    QByteArrayView keptName(quint32 chunk, int which, quint8 number) const;

    quint32 dateKey(qsizetype row) const;
    bool isSortedByDate() const;
    void sortByDate(); // stable; does nothing when already sorted

    // The bytes of all entries' texts as stored (separators included).
    std::size_t textSize() const;
    // Bytes held by the store in all (texts, slots, bookkeeping). Blocks of texts shared with
    // another store count in full in each.
    std::size_t memoryUsed() const;

private:
    // The flags of an entry besides its slot.
    static constexpr quint8 RuikeiFlag = 2;     // field Ruikei is the number in the slot
    static constexpr quint8 BalanceFlag = 4;    // the slot holds the balance counted from the texts
    static constexpr quint8 InvestedFlag = 8;   // the slot holds the investment (keptAmounts)
    static constexpr quint8 HundredsFlag = 16;  // ... in hundreds of yen
    static constexpr quint8 UncountedFlag = 32; // the investment or the exchange does not read
    static constexpr quint8 StoredFlags = RuikeiFlag | BalanceFlag | InvestedFlag | HundredsFlag |
                                          UncountedFlag; // what a copy of the entry keeps
    LedgerSlots& slotsForTotals();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rokutama
