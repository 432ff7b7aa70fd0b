#pragma once

#include "SafeFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace rokutama::Backups {

// Generations of a data file: before a save replaces a data file, the file it replaces is kept
// as "NAME.yyyyMMdd-hhmmss" (the time of the save; "-2", "-3"… added when two saves fall in one
// second) in the folder ".ロクタマ-backup" beside it, or, when that folder cannot be made or
// written, or is not the user's own (another user's, one that others may write, a symbolic
// link: where the data file's folder is shared, as the system's temporary folder is, anyone
// may make it first), in `fallbackFolder` (the window passes a folder in the user's data
// folder), under a folder named after the data file's folder so that files of one name in
// different folders do not mix. The newest KeptGenerations generations of each file are kept,
// older ones removed; a file not the user's own is never taken for a generation, so it is
// neither listed nor removed. A backup folder is made 0700 and a generation is 0600 once it is
// no longer the data file itself, whatever the umask.
//
// Keeping one costs no copy where the file system allows: a hard link to the old file is made
// before the atomic rename of the save replaces it, so the generation is the old file itself.
// Where a link cannot be made (another file system, a file system without links) the file is
// copied (atomically). Keeping a generation never stops the save; a failure is a result that
// the window tells once.
//
//   const Backups::KeepResult kept = Backups::keep(dataFile, fallback);   // then the save
//   if (kept.status == Backups::KeepResult::Status::Failed) tell kept.error once
//
// The restore window: list() gives the generations newest first; summarize() the entries and
// the year total of one; DataFile::read() reads the chosen one as an unsaved diary.
// The ".bak" kept when a file read only in part is saved over is DataFile::write's and is not a
// generation.
inline constexpr int KeptGenerations = 10;

// The folder beside the data file: <folder of the file>/.ロクタマ-backup
QString folderBeside(const QString& dataFilePath);
// The folder in `fallbackFolder` for the data file's generations.
QString fallbackFolderFor(const QString& dataFilePath, const QString& fallbackFolder);

struct KeepResult {
    enum class Status {
        Kept,          // `path` is the new generation
        NothingToKeep, // there is no file to replace yet, or its newest generation is it already
        Failed,        // no generation could be kept (`error`, in words for the user)
    };
    Status status = Status::Failed;
    QString path;
    QString error;
    bool linked = false; // the generation is a hard link to the old file (no copy made)
    bool inFallback = false;
    bool ok() const { return status != Status::Failed; }
};

// The steps of keeping, as a seam for tests: link() as link(2), false with errno set; the copy
// goes through writeFileAtomically with these ops (so tests can fill the disk).
class BackupOps : public FileOps {
public:
    virtual bool link(const QString& from, const QString& to);
};

// Keeps the file now at `dataFilePath` (a symbolic link is followed) as a generation, named
// by `when` (local time), and removes generations beyond KeptGenerations in the folder used.
KeepResult keep(const QString& dataFilePath, const QString& fallbackFolder,
                const QDateTime& when = QDateTime::currentDateTime(), BackupOps* ops = nullptr);

struct Generation {
    QString path;
    QDateTime time; // local time, from the name
};
// The generations of the file in both folders, newest first.
QList<Generation> list(const QString& dataFilePath, const QString& fallbackFolder);

struct Summary {
    bool read = false;     // DataFile::read accepted it
    bool complete = false; // read whole (see DataFile::ReadResult::complete)
    qsizetype entries = 0;
    QString yearTotal; // the year total as the totals panel shows it
    QString problem;   // when not read or not complete
};
// What the restore window shows of a generation: it is read and totalled as the window does.
Summary summarize(const QString& generationPath);

} // namespace rokutama::Backups
