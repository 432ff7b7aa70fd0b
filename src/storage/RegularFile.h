#pragma once

#include <QFile>
#include <QString>

namespace rokutama::RegularFile {

enum class Status {
    Opened,     // `file` is open for reading
    Missing,    // nothing by that name (or an empty path)
    NotAFile,   // a folder, a named pipe, a device, a socket
    TooLarge,   // larger than the limit asked for
    CannotOpen, // there, but it cannot be opened (no permission, for instance)
};

// Opens `path` for reading only when it is a regular file (a symbolic link is followed) of at
// most `maxBytes` bytes (no limit when negative). The open itself does not block, so a named
// pipe or a device put there cannot stall the program, and what was opened is checked once
// more, so that a file swapped for a pipe between the look and the open is refused as well.
// When `why` is given and the file is not opened, it is told why, in words for the user (one
// sentence: what the path is, or what stopped the open).
Status open(const QString& path, QFile& file, qint64 maxBytes = -1, QString* why = nullptr);

} // namespace rokutama::RegularFile
