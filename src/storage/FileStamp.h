#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace rokutama {

// What a data file was when the program read or last wrote it: its size, its modification time
// and a hash of its bytes. Before a save replaces the file, the stamp is compared with the file
// as it is then, so that what another program (or a folder that another computer synchronises)
// wrote into it meanwhile is not replaced unasked.
struct FileStamp {
    QString path;     // empty: nothing was stamped
    qint64 size = -1; // -1: no regular file could be read there
    qint64 modifiedNs = 0;
    // The safe writer's hashBlock of each MiB of the bytes, and of those hashes: it tells a
    // change, which is all it is for (whoever may write the file can change it in any way
    // anyway), at several GB/s, where SHA-1 took twice as long as reading a large file.
    QByteArray hash;

    bool known() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;

    // The stamp of the file at `path` as it is now; unknown when it is not a regular file
    // that can be read (a named pipe is never waited for).
    static FileStamp of(const QString& path);
};

// How the file of a stamp stands now.
struct FileChange {
    enum class Kind {
        Unchanged, // as stamped, or nothing was stamped for it
        Changed,   // there, but not what was read or written
        Gone,      // no longer there (or no longer readable): saving loses nothing of it
    };
    Kind kind = Kind::Unchanged;
    FileStamp now;
    // What changed, in words for the user: the size and the modification time, then and now.
    QString description;
};

// Compares the file at `stamp.path` with `stamp`.
FileChange changeSince(const FileStamp& stamp);

} // namespace rokutama
