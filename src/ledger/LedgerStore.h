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
    // these are the texts as added: once the totals rewrote it, the field's text is the
    // number they wrote (Money::grouped); field() gives that.
    QByteArrayView utf8Field(qsizetype row, int field) const;
    // All fourteen of utf8Field at once, in one pass over the entry.
    std::array<QByteArrayView, FieldCount> utf8Fields(qsizetype row) const;
    PlayRecord record(qsizetype row) const;
    quint32 dateKey(qsizetype row) const;

    // Appends after the last entry, keeping the order given.
    void append(const PlayRecord& record);
    // The views must hold UTF-8; bytes that are not are made valid (U+FFFD) first.
    void appendUtf8(const std::array<QByteArrayView, FieldCount>& fields);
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
    void clear();
    void reserve(qsizetype entries);

    // Field Ruikei becomes Money::grouped(value).
    void setRuikei(qsizetype row, qint32 value);

    bool isSortedByDate() const;
    void sortByDate(); // stable; does nothing when already sorted

private:
    // What the readers, the writer, the totals and the figures use to go fast, through
    // LedgerStoreInternals (see there).
    friend class LedgerStoreInternals;
    QByteArrayView utf8Entry(qsizetype row) const;
    std::optional<qint32> countedBalance(qsizetype row) const;
    bool isRuikeiRewritten(qsizetype row) const;
    qint32 ruikeiValue(qsizetype row) const;
    char* appendRoom(std::size_t maxLength);
    void appendWritten(std::size_t length);
    void appendStore(LedgerStore&& other);
    void expectTexts(std::size_t bytes);
    void rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                      const QList<qint32>& which);
    std::vector<LedgerSlots::ConstSpan> readSpans() const;
    QByteArrayView utf8Entry(const LedgerSlot& slot) const;
    std::size_t textBlocks() const;
    const char* textBlock(quint32 chunk) const;
    std::size_t keptNames(quint32 chunk, int which) const;
    QByteArrayView keptName(quint32 chunk, int which, quint8 number) const;
    std::size_t textSize() const;
    std::size_t memoryUsed() const;
    LedgerSlots& slotsForTotals();

    // The flags of an entry besides its slot.
    static constexpr quint8 RuikeiFlag = 2;     // field Ruikei is the number in the slot
    static constexpr quint8 BalanceFlag = 4;    // the slot holds the balance counted from the texts
    static constexpr quint8 InvestedFlag = 8;   // the slot holds the investment (keptAmounts)
    static constexpr quint8 HundredsFlag = 16;  // ... in hundreds of yen
    static constexpr quint8 UncountedFlag = 32; // the investment or the exchange does not read
    static constexpr quint8 StoredFlags = RuikeiFlag | BalanceFlag | InvestedFlag | HundredsFlag |
                                          UncountedFlag; // what a copy of the entry keeps

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rokutama
