#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QSaveFile;

namespace rokutama {

// The outcome of writing a file.
struct WriteResult {
    enum class Status {
        Written,    // the file holds exactly the new bytes
        DiskFull,   // no space left; the old file is untouched
        Unstorable, // a text cannot be held by the file; nothing was written
        Failed,     // any other error; the old file is untouched
    };
    Status status = Status::Failed;
    QString error;      // why, in words for the user, when not Written
    qsizetype row = -1; // Unstorable: the entry (0-based) and field that hold the text
    int field = -1;
    bool ok() const { return status == Status::Written; }
};

// The steps of an atomic write, as a seam: tests fail any of them with an errno of their
// choice. Each returns false (with errno set) on failure.
class FileOps {
public:
    virtual ~FileOps();
    virtual bool write(QSaveFile& file, const char* data, qint64 size);
    virtual bool flush(QSaveFile& file);
    virtual bool sync(int fd);
    virtual bool commit(QSaveFile& file);
    virtual bool syncFolder(const QString& folder);
};

// Writes `bytes` to `path` so that the file holds either its old contents or exactly the new
// ones, whatever fails: a temporary file beside it is written, flushed and synced, renamed over
// the old file, the folder is synced and the file read back and compared. A symbolic link
// keeps pointing where it did; its target is written.
//
// The system is asked to start writing each few MiB to the disk as soon as they are written,
// so that the sync at the end has little left to wait for. A large old file is let go aside
// (Parallel::runAside) once the new one is in place, since freeing its space takes a while.
//
// The rename is QSaveFile's, so a crash in the middle leaves at most a temporary
// "NAME.XXXXXX" beside the file, which nothing reads; removing such leftovers is not done here.
// A failure before the rename keeps the old file byte for byte; a failure after it (syncing the
// folder, reading back) is reported although the new bytes are already in place.
// Disk full is told from errno (ENOSPC, EDQUOT) at the step that failed, since Qt reports a
// partial write as a plain write error.
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes,
                                FileOps* ops = nullptr);

// The same, reporting bytes written of bytes in all as the writing goes on.
using WriteProgress = std::function<void(qint64 done, qint64 total)>;
WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops,
                                const WriteProgress& progress);

// A 128-bit hash of a block of bytes, for telling that a file read back is not what was
// written. Not for an adversary.
struct BlockHash {
    quint64 a = 0;
    quint64 b = 0;
    friend bool operator==(const BlockHash&, const BlockHash&) = default;
};
BlockHash hashBlock(QByteArrayView bytes);

// The bytes of a file made a block at a time while it is written, so that they are never all
// in memory at once. A source gives them one at a time as they are asked for (next()), or
// all in turn to whoever takes them (giveBlocks(), for a source that makes them ahead on
// other threads).
class BlockSource {
public:
    virtual ~BlockSource();
    // The next block, valid until the next call; empty once every byte was given, or when the
    // bytes could not be made (then failure() says why). A source that gives its blocks only
    // through giveBlocks() gives none here.
    virtual QByteArrayView next() { return {}; }
    // Gives every block in turn to take(block, hash), on the calling thread, each block valid
    // while take runs, with hashBlock() of it when the source took it already (on the threads
    // that made it, say); take returns false to stop. Returns false when stopped, or when the
    // bytes could not be made (then failure() says why). By default the blocks of next().
    using TakeBlock = std::function<bool(QByteArrayView block, std::optional<BlockHash> hash)>;
    virtual bool giveBlocks(const TakeBlock& take);
    virtual std::optional<WriteResult> failure() const { return std::nullopt; }
    // The bytes in all when known beforehand (for the progress), else -1.
    virtual qint64 total() const { return -1; }
    // Starts again from the first byte, for reading the file back and comparing it byte for
    // byte through next(); false when the source cannot (the file is then compared block by
    // block with hashBlock() of the bytes given, taken while they were written, and read back
    // on several threads when it is large).
    virtual bool restart() { return false; }
};

// The same steps, with the bytes taken from `source` as they are written. When the source
// fails, the temporary file is removed and the old file is untouched: the source's failure is
// returned.
WriteResult writeFileAtomically(const QString& path, BlockSource& source, FileOps* ops,
                                const WriteProgress& progress = {});

} // namespace rokutama
