#pragma once

#include "SafeFile.h"
#include "ledger/LedgerStore.h"
#include "ledger/PlayRecord.h"

#include <QDateTime>
#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace rokutama {

class Ledger;
class LedgerStore;

// The recovery journal: every change to the diary since it was last the same as a file (read,
// saved, or a new empty year) is appended to a small file at once, flushed and synced, so that
// a run that ends without saving (a crash, a power cut, a killed desktop) loses nothing.
//
// How the window uses it:
//   Journal journal;                                  // one per run
//   journal.start(stateFolder, version);              // takes this run's lock; no file yet
//   journal.setBase(path);   // after every read, new year (""), successful save or
//                            // deliberate discard: the diary now is exactly `path` on disk,
//                            // so the journal file is removed; the next change starts it anew
//   journal.appendChange(change);   // after each 登録 / modification / 削除 / undo / redo
//   journal.discard();       // at a clean end of the run (after a save or いいえ at exit)
// A false from appendChange means recovery is off from then on (error() says why, in words for
// the user; tell the user once). The diary in memory is never touched by the journal. After a
// failure, setBase() (a save, a read) tries again.
//
// A change is what one command did to the diary, in the order it did it: first the rows it
// removed (numbered as they were before the change), then the entries it inserted, each with the
// row Ledger::insertEntry gave it. So
//   登録            = inserted {row, record}
//   modification    = removed {selected rows} + inserted {row, record}   (one change)
//   削除            = removed {selected rows}
//   undo of 登録    = removed {row};  undo of 削除 = inserted {each entry put back, in order}
// A change is one record in the file, so it is recovered whole or not at all. The running totals
// are not recorded: the window recomputes them after replay().
//
// At start-up: findLeftOver(folder) lists the journals of runs that did not end (no running
// process holds their lock, even where the lock cannot be taken: a full disk), newest first. load()
// reads one; replay() applies its changes on top of the file it names (read that file first);
// keepAside() renames a journal the user declined to a file of its own ("recovery-<time>.journal",
// in the same folder), which findLeftOver never offers again. A journal holding no change
// (Loaded::changes empty, no problem) can be removed silently.

// One inserted entry: the row it was put at (by Ledger::insertEntry, or back where it was by an
// undo), and the entry as it was inserted.
struct JournalInsert {
    qsizetype row = -1;
    PlayRecord record;
    bool operator==(const JournalInsert&) const = default;
};

struct JournalChange {
    QDateTime time;                // when it was made (the journal keeps milliseconds, UTC)
    QList<qsizetype> removedRows;  // ascending, rows before the change
    QList<JournalInsert> inserted; // after the removal, in order
    // Names changed in place, in order (a change of its own: nothing removed or inserted).
    QList<FieldRewrite> rewrites = {};
    bool operator==(const JournalChange& o) const
    {
        return time.toMSecsSinceEpoch() == o.time.toMSecsSinceEpoch() &&
               removedRows == o.removedRows && inserted == o.inserted && rewrites == o.rewrites;
    }
};

// The steps of appending, as a seam for tests: append() writes the bytes at the end of the
// open file (false with errno set when not all were written); sync() is FileOps's.
// Which file a path named when the journal began: a save replaces the file by a new one (a
// new inode), so a journal whose base file is no longer the same may describe changes the file
// already holds (the run ended between the save and the removal of its journal).
struct FileIdentity {
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool known() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
    static FileIdentity of(const QString& path); // unknown when there is no such file
};

class JournalOps : public FileOps {
public:
    virtual bool append(int fd, const char* data, qint64 size);
};

class Journal {
public:
    // The journal's own format number, in its first bytes. A journal of another number is
    // refused (OtherVersion) with a reason, never guessed at.
    static constexpr quint32 FormatVersion = 1;

    struct Loaded {
        enum class Status {
            Read,         // header and changes read; see tornTail and damaged
            CannotOpen,   // missing, unreadable, not a regular file
            NotAJournal,  // does not begin as a journal does (garbage)
            OtherVersion, // a journal of an older or newer program (formatVersion)
        };
        Status status = Status::CannotOpen;
        quint32 formatVersion = 0;
        QString baseFile;          // the file the changes were made to; empty: a new year
        QString saveFile;          // where the diary was to be saved (usually baseFile)
        QString programVersion;    // of the run that wrote it
        FileIdentity baseIdentity; // of baseFile when the journal began (unknown: none)
        QByteArray baseHash;       // of baseFile's bytes then (empty: unknown)
        qint64 pid = 0;
        QDateTime started;
        QList<JournalChange> changes;
        QDateTime lastChangeTime; // of the last change; invalid when there is none
        bool tornTail = false;    // the last record was cut short (a crash mid-write): ignored
        bool damaged = false;     // a record in the middle is broken: the changes before it only
        QString error; // Not Read, or tornTail/damaged: in words for the user; else empty
        bool ok() const { return status == Status::Read; }
    };

    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Chooses this run's journal in `folder` (made when missing) and takes its lock; false with
    // error() when the folder or the lock cannot be had (recovery is then off). `ops` (kept,
    // not owned) replaces the real appending and syncing.
    bool start(const QString& folder, const QString& programVersion, JournalOps* ops = nullptr);
    // The diary is now exactly `baseFile` as on disk (empty: a new year) and will be saved to
    // `saveFile` (empty: the same): removes the journal file. Clears a failure.
    bool setBase(const QString& baseFile, const QString& saveFile = {});
    // Appends one change; the file (with its header) is made at the first. False when
    // recovery is off or writing or syncing failed (error()); later calls then return false at
    // once until setBase().
    bool appendChange(const JournalChange& change);
    // Several changes in one write and one sync (a restored journal carried into this run's).
    bool appendChanges(const QList<JournalChange>& changes);
    // The change that inserts entries first..end-1 of `entries` at rows[first..end-1] (nothing
    // removed), encoded straight from the stored texts: the very record appendChange writes for
    // it, without making the records first. For a bulk insertion, a part at a time.
    bool appendInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                       const LedgerStore& entries, qsizetype first, qsizetype end);
    // A bulk insertion whole: the entries stand in `diary` (the diary after the change) at
    // `rows`, ascending. Journalled as changes of `part` entries each, one after the other,
    // encoded on several threads a round of parts at a time and written in order.
    bool appendBulkInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                           const LedgerStore& diary, qsizetype part);
    // Removes the journal file and gives up the lock (a clean end of the run).
    void discard();

    bool isStarted() const;
    bool hasFailed() const;
    QString error() const;
    QString path() const; // this run's journal file (it exists once a change was appended)
    qint64 bytesWritten() const;

    // How a change reaches the disk. Immediate: appendChange returns once the record is
    // written and synced. Background (the default): the record is written before appendChange
    // returns, so a killed or crashed program loses nothing, and a thread of the journal syncs
    // it right after, so that a power cut loses at most the last few milliseconds; a failed
    // sync is reported by the next appendChange (or by waitForSync). A sync costs a few
    // milliseconds on many disks, which a registration should not wait for.
    enum class SyncMode { Background, Immediate };
    void setSyncMode(SyncMode mode);
    // Waits until every change appended so far is synced; false when recovery is off.
    bool waitForSync();

    static Loaded load(const QString& path);
    // Whether the file the changes were made to has been replaced since by one that holds
    // other bytes (a save: most likely this journal's own, just before the run ended), so that
    // its changes may be in the file already. A file saved again unchanged (by a later run
    // that did not see the journal) still takes them.
    static bool baseReplaced(const Loaded& loaded);
    // The journals in `folder` of runs that did not end, newest first.
    static QStringList findLeftOver(const QString& folder);
    // Renames a left-over journal to "recovery-yyyyMMdd-hhmmss.journal" (a number added when
    // taken) in its folder; the new path, or empty when it could not be renamed.
    static QString keepAside(const QString& path);
    // Removes a left-over journal (and its lock).
    static bool remove(const QString& path);

    struct ReplayResult {
        qsizetype applied = 0; // changes applied, from the first
        bool ok = false;       // all applied
        QString error;         // when not: which change did not fit the diary, for the user
    };
    // Applies the changes to `ledger` (the base file's entries, as read): removals by their
    // rows (Ledger::removeEntries), inserts at their recorded rows (Ledger::insertAt), each
    // checked against the row recorded. Stops at the first change that does not fit (a row out of
    // range, an insert landing elsewhere: the file changed since) with the changes before it
    // applied. The totals are the caller's next step.
    static ReplayResult replay(const QList<JournalChange>& changes, Ledger& ledger);

    // The bytes of one record of `change` (for the benchmarks and the fuzzer's seeds).
    static QByteArray encodeChange(const JournalChange& change);
    static QByteArray encodeInserts(const QDateTime& time, const std::vector<qsizetype>& rows,
                                    const LedgerStore& entries, qsizetype first, qsizetype end);
    // The same record for entries that stand at rows[first..end-1] of `diary` (the diary after
    // the change), read through its blocks of slots `spans` (its readSpans, LedgerStoreInternals):
    // safe on several threads at once.
    static QByteArray encodeInsertsAtRows(const QDateTime& time, const std::vector<qsizetype>& rows,
                                          const std::vector<LedgerSlots::ConstSpan>& spans,
                                          const LedgerStore& diary, qsizetype first, qsizetype end);
    // The same into `out`, whose room is kept for the next record.
    static void encodeInsertsAtRows(QByteArray& out, const QDateTime& time,
                                    const std::vector<qsizetype>& rows,
                                    const std::vector<LedgerSlots::ConstSpan>& spans,
                                    const LedgerStore& diary, qsizetype first, qsizetype end);
    // The bytes a journal begins with, header record included.
    static QByteArray encodeHeader(const QString& baseFile, const QString& saveFile,
                                   const QString& programVersion, qint64 pid, QDateTime started,
                                   quint32 formatVersion = FormatVersion,
                                   const FileIdentity& baseIdentity = {},
                                   const QByteArray& baseHash = {});
    // Reads journal bytes as load() does a file.
    static Loaded parse(QByteArrayView bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace rokutama
