#pragma once

// The store's machinery for the code that must go fast over many entries: the readers and the
// writer of files, the totals, the year's figures, the journal. Only those files of the core
// include this header; no window does (a test checks that nothing under src/ui includes it),
// so that what the store keeps for them can change without a window noticing.

#include "LedgerStore.h"

#include <optional>
#include <vector>

namespace rokutama {

class Ledger;

// Used as LedgerStoreInternals::of(store).readSpans(). A const store gives a const view, on
// which only what reads is called.
class LedgerStoreInternals {
public:
    static LedgerStoreInternals of(LedgerStore& store) { return LedgerStoreInternals(store); }
    static const LedgerStoreInternals of(const LedgerStore& store)
    {
        return LedgerStoreInternals(const_cast<LedgerStore&>(store));
    }
    // The diary's own store, for the totals, which write into it (Ledger::ruikeiRewritten
    // then tells the views).
    static LedgerStoreInternals of(Ledger& ledger);

    // Between the fields of an entry's stored bytes: a byte that UTF-8 never holds.
    static constexpr char FieldSeparator = '\xFF';

    // The stored bytes of the whole entry: its fourteen fields separated by FieldSeparator.
    // The views stay valid while the store is not changed, and may be read on any thread
    // then (the store itself is not thread-safe; its texts never change).
    QByteArrayView utf8Entry(qsizetype row) const { return m_store->utf8Entry(row); }
    // Money::countedBalanceUtf8 of the entry's exchange and investment, as the totals count
    // it; worked out when the entry was stored.
    std::optional<qint32> countedBalance(qsizetype row) const
    {
        return m_store->countedBalance(row);
    }
    // Whether the totals rewrote the entry's running total, and the number they wrote.
    bool isRuikeiRewritten(qsizetype row) const { return m_store->isRuikeiRewritten(row); }
    qint32 ruikeiValue(qsizetype row) const { return m_store->ruikeiValue(row); }

    // For readers that decode straight into the store: room for one entry of up to
    // `maxLength` bytes after the last, valid until the store next changes. appendWritten then
    // appends the entry written there: `length` bytes holding its fourteen fields, each valid
    // UTF-8, separated by FieldSeparator.
    char* appendRoom(std::size_t maxLength) { return m_store->appendRoom(maxLength); }
    void appendWritten(std::size_t length) { m_store->appendWritten(length); }
    // Moves every entry of `other` after the last, texts and all, without copying a text;
    // `other` is left empty. For readers that read parts of a file apart and join them.
    void appendStore(LedgerStore&& other) { m_store->appendStore(std::move(other)); }
    // The texts about to be appended come to about `bytes` in all: the first block of texts is
    // made that large at once (up to the usual size of a block) instead of growing to it.
    void expectTexts(std::size_t bytes) { m_store->expectTexts(bytes); }

    // Field `field` (Tenmei or Kishu) of each row of `rows` becomes names[which[i]]: the new
    // texts of those entries are written after the last, their slots pointed at them; no row
    // moves and nothing the totals or the figures' amounts read changes.
    void rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                      const QList<qint32>& which)
    {
        m_store->rewriteField(field, rows, names, which);
    }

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
        m_store->slotsForTotals().forEachWhile([&](LedgerSlot& slot, quint8& flags) {
            const TotalsStep next =
                step(flags & LedgerStore::BalanceFlag ? std::optional<qint32>(slot.balance)
                                                      : std::nullopt,
                     slot.dateKey);
            if (!next.ruikei)
                return false;
            // Mostly the running total is what it was; what is unchanged is not written again.
            if (slot.ruikei != *next.ruikei)
                slot.ruikei = *next.ruikei;
            if (!(flags & LedgerStore::RuikeiFlag))
                flags |= LedgerStore::RuikeiFlag;
            ++last;
            return next.goOn;
        });
        return last;
    }

    // The same walk over every entry, for totals that are worked out on several threads: the
    // slots in blocks (see LedgerSlots::spans), valid until the store next changes. An
    // entry's slot holds its counted balance when hasCountedBalance(flags); a walk that writes
    // the running total into slot.ruikei marks it with markRuikeiRewritten(flags).
    std::vector<LedgerSlots::Span> slotSpansForTotals()
    {
        return m_store->slotsForTotals().spans();
    }
    static bool hasCountedBalance(quint8 flags) { return flags & LedgerStore::BalanceFlag; }
    static void markRuikeiRewritten(quint8& flags) { flags |= LedgerStore::RuikeiFlag; }
    // Whether an entry's slot holds its running total as rewritten by the totals.
    static bool hasRewrittenRuikei(quint8 flags) { return flags & LedgerStore::RuikeiFlag; }

    // For work shared out among threads that only read: the slots in blocks of consecutive
    // rows, and the stored bytes of an entry given its slot (as utf8Entry). Both are valid
    // until the store next changes and may be used on several threads at once, since neither
    // remembers anything. An entry's slot holds its date key, and its counted balance when
    // hasCountedBalance(flags).
    std::vector<LedgerSlots::ConstSpan> readSpans() const { return m_store->readSpans(); }
    QByteArrayView utf8Entry(const LedgerSlot& slot) const { return m_store->utf8Entry(slot); }
    // For walks over many entries: the bytes of the block of texts `chunk` (slot.chunk), at
    // which an entry's texts lie from slot.offset on; valid as readSpans.
    std::size_t textBlocks() const { return m_store->textBlocks(); }
    const char* textBlock(quint32 chunk) const { return m_store->textBlock(chunk); }

    // What the year's figures read of an entry, worked out once when it was stored: its
    // investment and its exchange as whole yen (FigureAmounts::wholeYen), when both read.
    enum class Amounts : quint8 {
        NotNumbers, // no counted balance, or the investment or the exchange does not read
        Kept,       // `invested` is the investment, and the exchange is the balance plus it
        InTexts,    // they read, but only from the texts
    };
    static Amounts keptAmounts(const LedgerSlot& slot, quint8 flags, qint32& invested)
    {
        constexpr quint8 balance = LedgerStore::BalanceFlag;
        if ((flags & (balance | LedgerStore::UncountedFlag)) != balance)
            return Amounts::NotNumbers;
        if (!(flags & LedgerStore::InvestedFlag))
            return Amounts::InTexts;
        invested =
            flags & LedgerStore::HundredsFlag ? qint32(slot.invested) * 100 : qint32(slot.invested);
        return Amounts::Kept;
    }
    // The names of the shop (which = 0, field Tenmei) and of the model (1, Kishu) are kept
    // with the block of texts an entry lies in, each distinct text once, numbered in the order
    // met: slot.names[which] is the number, and entries of one block with the same number
    // have the same text. NoName when the block held too many names already.
    static constexpr quint8 NoName = 0xFF;
    static constexpr std::array<int, 2> KeptNameFields = {Tenmei, Kishu};
    std::size_t keptNames(quint32 chunk, int which) const
    {
        return m_store->keptNames(chunk, which);
    }
    QByteArrayView keptName(quint32 chunk, int which, quint8 number) const
    {
        return m_store->keptName(chunk, which, number);
    }

    // The bytes of all entries' texts as stored (separators included).
    std::size_t textSize() const { return m_store->textSize(); }
    // Bytes held by the store in all (texts, slots, bookkeeping). Blocks of texts shared with
    // another store count in full in each.
    std::size_t memoryUsed() const { return m_store->memoryUsed(); }

private:
    explicit LedgerStoreInternals(LedgerStore& store) : m_store(&store) {}
    LedgerStore* m_store;
};

} // namespace rokutama
