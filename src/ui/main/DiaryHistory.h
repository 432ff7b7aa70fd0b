#pragma once

#include "ledger/LedgerStore.h"
#include "ledger/PlayRecord.h"
#include "storage/Journal.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QUndoStack;

namespace rokutama {

class Ledger;

// What a command did to the diary, for undoing it and for the recovery journal: the rows it
// removed (ascending, numbered as before the change) with their entries (entry i of `removed`
// stood at removedRows[i]; copies that share the diary's texts, so that keeping a million
// costs little), then the entries it inserted with their rows.
struct DiaryChange {
    QList<qsizetype> removedRows;
    std::shared_ptr<const LedgerStore> removed;
    QList<JournalInsert> inserted;
    // Many entries put in at once (an import), nothing else changed: they stand at `bulkRows`
    // (ascending) once the change is done, and are journalled from there a part at a time.
    // While the change is done they are only in the diary; an undo takes them out into `bulk`
    // (sharing the diary's texts), from which a redo puts them back.
    std::shared_ptr<const LedgerStore> bulk;
    std::vector<qsizetype> bulkRows;
    // Names changed in place (a rename of shops or models), nothing else: the entries keep
    // their rows.
    QList<FieldRewrite> rewrites;
    bool isEmpty() const
    {
        return removedRows.isEmpty() && inserted.isEmpty() && bulkRows.empty() &&
               rewrites.isEmpty();
    }
};

// The history of the diary's changes: 元に戻す and やり直し of 登録, modification and 削除
// (QUndoStack), and the recovery journal, to which every change, undone and redone ones too,
// is appended at once.
class DiaryHistory : public QObject {
    Q_OBJECT
public:
    DiaryHistory(Ledger& ledger, QObject* parent = nullptr);
    ~DiaryHistory() override;

    QUndoStack* stack() const { return m_stack; }
    // The journal, started first when its start was put off.
    Journal& journal();

    // Starts the journal in `folder` (the user's state folder; see journalFolder()).
    void startJournal(const QString& folder);
    // The same, put off until startPendingJournal() or until the first change is journalled:
    // the start takes a lock file, which a sync makes slow on a busy disk, and at start-up
    // nothing can change before the window has been shown.
    void startJournalLater(const QString& folder);
    void startPendingJournal();
    // A clean end: nothing to recover; a journal not started yet never starts.
    void discardJournal();
    // A command has changed the diary as `change` says: it can now be undone, and it is
    // journalled.
    void done(DiaryChange change, const QString& text);
    // The diary is now exactly `file` on disk (read, saved, a new year ""): nothing to undo
    // (unless `keepUndo`: after a save the history stays), and the journal starts anew.
    // `saveFile`: where the diary is to be saved when that is not `file` (a restored version).
    void setBase(const QString& file, bool keepUndo = false, const QString& saveFile = {});

    // Where journals live: the user's state folder, or where the tests point it.
    static QString journalFolder();
    static void overrideJournalFolder(const QString& folder);

Q_SIGNALS:
    // An undo or a redo changed the diary: the totals and the month list are due.
    void stepped();
    // The journal could not be written; recovery is off until the next save or read.
    void journalFailed(const QString& why);

private:
    friend class DiaryChangeCommand;
    void apply(const QList<qsizetype>& removeRows, const QList<JournalInsert>& insert);
    // A bulk change redone (`insert`) or undone (nullptr): the diary made again in one pass.
    // An undo returns the entries it took out.
    std::shared_ptr<const LedgerStore> applyBulk(const std::vector<qsizetype>& rows,
                                                 const LedgerStore* insert);
    // The bulk change at `rows` done (the entries stand there in the diary) or undone.
    void journalBulk(const std::vector<qsizetype>& rows, bool done);
    void journal(const JournalChange& change);
    // Names changed in place done or undone, and journalled.
    void applyRewrites(const QList<FieldRewrite>& rewrites, bool undo);
    void journalRewrites(const QList<FieldRewrite>& rewrites, bool undo);

    Ledger& m_ledger;
    QUndoStack* m_stack;
    Journal m_journal;
    QString m_pendingFolder; // where the journal is to start, while its start is put off
    bool m_journalPending = false;
    bool m_failureTold = false;
};

} // namespace rokutama
