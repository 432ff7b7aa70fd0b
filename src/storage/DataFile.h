#pragma once

#include "SafeFile.h"
#include "ledger/LedgerStore.h"

#include <QIODevice>
#include <QList>

#include <functional>
#include <optional>

namespace rokutama::DataFile {

// The first item of every data file.
QString headerText(); // "ロクタマデータファイル"

struct ReadResult {
    enum class Status {
        Read,         // the header was accepted; `entries` holds what was read
        CannotOpen,   // missing, unreadable, a folder, an empty path: nothing changes
        NotADataFile, // the first item is not the header: nothing changes
    };
    Status status = Status::CannotOpen;
    // When CannotOpen: why, in words for the user (a folder, a named pipe, a device, no
    // permission to read, missing).
    QString reason;
    LedgerStore entries; // in the order of the file
    // Field Ruikei of the last entry as a number; 0 when there was no entry; nothing when it
    // did not read as a number.
    std::optional<qint32> lastRuikei;
    // False when the file was not taken whole as it stands: it ended inside a record, it could
    // not be read to its end, lines made no entry (strayLines), or bytes did not decode
    // (undecodable). Saving over such a file first keeps it as NAME.bak.
    bool complete = true;
    // When not complete: all that was wrong, in words for the user (one sentence a line), or
    // empty when complete.
    QString problem;
    // The places in the texts where bytes did not decode (each run of such bytes in a row within
    // one item counts once). The bytes are kept as Cp932 kept-byte characters and saved back
    // exactly as they were.
    qsizetype undecodable = 0;
    // The first physical line (1-based) of each group of lines that made no entry and was
    // passed over: a line of more than fourteen items, or lines of fewer items followed by a
    // line that takes them past fourteen. The lines after it are read as their own entries.
    QList<qsizetype> strayLines;
};

// Reports progress while a large file is read or written: bytes done of bytes in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Reads a data file whole. The header must be the first item, exactly; empty items after it on
// its line (a spreadsheet writes the header row with as many columns as the others) are passed
// over. Then whole lines make an entry when their items come to fourteen: one line of fourteen
// items as the program writes it (a line break inside quotes is part of a text), or several
// lines of fewer items that together hold fourteen. A line of other than fourteen items that
// does not add up so is passed over and reported in strayLines, and the lines after it read as
// their own entries.
// - A file without any item (zero bytes) is read as a year without entries: Read, no entry,
//   lastRuikei 0.
// - A last record cut short (fewer than 14 items, or an unterminated quote) is dropped. Blank
//   lines after the last record hold nothing and are passed over silently.
// - Bytes that do not decode are kept in the field that held them (Cp932::isKeptByte); the
//   entry is kept.
// In each case `complete` is false and `problem` says what and on which line. The entries keep
// the order of the file. Only a regular file is read (a symbolic link is followed): a folder,
// a named pipe or a device is CannotOpen, without blocking.
ReadResult read(const QString& path, const Progress& progress = {});

// The bytes of a data file holding `entries`; Unstorable when a text cannot be held.
WriteResult encode(const LedgerStore& entries, QByteArray& out);

// Saves `entries` to `path` atomically. With keepBackup the file found at `path` is first
// copied to path + ".bak" (atomically too; when that fails, nothing is saved), unless it
// already holds exactly the new bytes, so that retrying a save keeps the first backup.
WriteResult write(const QString& path, const LedgerStore& entries, bool keepBackup = false,
                  FileOps* ops = nullptr, const Progress& progress = {});

} // namespace rokutama::DataFile
