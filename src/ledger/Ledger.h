#pragma once

#include "EntryTableModel.h"

namespace rokutama {

// The diary of one year as the list of all entries shows it: a table model over a LedgerStore,
// one row per entry, column k showing field k. No row is copied into a widget.
class Ledger : public EntryTableModel {
    Q_OBJECT
public:
    explicit Ledger(QObject* parent = nullptr);

    const LedgerStore& store() const { return m_store; }

    // Replaces every entry (a file was read) / removes every entry (a new year).
    void replace(LedgerStore&& entries);
    void clear();

    // Inserts in date order (see LedgerStore::insertSorted) and returns the row.
    qsizetype insertEntry(const PlayRecord& record);

    // Puts an entry back at a row of its own (an undone change); the row must keep the entries
    // in date order, as the row it had before does.
    void insertAt(qsizetype row, const PlayRecord& record);
    void removeAt(qsizetype row);
    // Changes one name field of many entries in place (LedgerStore::rewriteField); views learn
    // of it through one dataChanged per run of consecutive rows, or, when the runs are more
    // than ManyRuns, through one from the first row to the last.
    static constexpr qsizetype ManyRuns = 64;
    void rewriteField(int field, const QList<qsizetype>& rows, const QStringList& names,
                      const QList<qint32>& which);
    // A FieldRewrite done (its texts after) or undone (before).
    void applyRewrite(const FieldRewrite& rewrite, bool undo);

    // Removes the entries at `rows` (ascending, each once, numbered as before the removal):
    // each run of consecutive rows at once, from the last run to the first, so that views
    // learn of one removal per run. Returns whether any entry was removed.
    bool removeEntries(const QList<qsizetype>& rows);

    // Rewrites the running total of one entry; views learn of it through ruikeiRewritten().
    // (The totals write many at once through LedgerStoreInternals::of(ledger).)
    void setRuikei(qsizetype row, qint32 value) { m_store.setRuikei(row, value); }
    // Tells the views that the running totals of rows first..last changed.
    void ruikeiRewritten(qsizetype first, qsizetype last);

protected:
    const LedgerStore& entries() const override { return m_store; }

private:
    friend class LedgerStoreInternals;
    LedgerStore m_store;
};

} // namespace rokutama
