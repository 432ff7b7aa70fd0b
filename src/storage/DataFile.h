#pragma once

#include "SafeFile.h"
#include "ledger/LedgerStore.h"

#include <QIODevice>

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
    LedgerStore entries; // in the order of the file
    // Field Ruikei of the last entry as a number; 0 when there was no entry; nothing when it
    // did not read as a number.
    std::optional<qint32> lastRuikei;
    bool complete = true; // false: the file ended inside a record, or bytes did not decode
    QString problem;      // what was wrong when not complete, for the user
};

// Reports progress while a large file is read or written: bytes done of bytes in all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Reads a data file whole. The header must be the first item, exactly; then every 14 items
// make an entry, wherever the line ends fall.
// - A file without any item (zero bytes) is read as a year without entries: Read, no entry,
//   lastRuikei 0.
// - A last record cut short (fewer than 14 items, or an unterminated quote) is dropped; a blank
//   line after the last record is such a record of one empty item.
// - Bytes that do not decode leave U+FFFD in the field that held them; the entry is kept.
// In either case `complete` is false and `problem` names the line. The entries keep the order
// of the file.
ReadResult read(const QString& path, const Progress& progress = {});

// What read() does once the file is open: the bytes of `device` (`total` in all, for the
// progress), taken `blockSize` bytes at a time. A record longer than a block is read whole all
// the same, and the result does not depend on the block size. Records that stand as the
// program writes them are split and decoded in one pass; `quickRecords` false reads every
// record the general way, which gives the same result (for the tests).
constexpr qsizetype ReadBlockSize = 1 << 20;
ReadResult readDevice(QIODevice& device, qint64 total, const Progress& progress = {},
                      qsizetype blockSize = ReadBlockSize, bool quickRecords = true);

// The bytes of a data file holding `entries`; Unstorable when a text cannot be held.
WriteResult encode(const LedgerStore& entries, QByteArray& out);

// Saves `entries` to `path` atomically. With keepBackup the file found at `path` is first
// copied to path + ".bak" (atomically too; when that fails, nothing is saved), unless it
// already holds exactly the new bytes, so that retrying a save keeps the first backup.
WriteResult write(const QString& path, const LedgerStore& entries, bool keepBackup = false,
                  FileOps* ops = nullptr, const Progress& progress = {});

} // namespace rokutama::DataFile
