#pragma once

#include "SafeFile.h"

#include <QStringList>

namespace rokutama::NameListFile {

// The name-list file beside the program: the path of the data file, then the shop names
// after "店名ファイル" and the model names after "機種ファイル", one item per line.
struct Contents {
    enum class Status {
        Read,       // read (up to a fault in a broken file: what was read before it)
        Missing,    // no such file (the first run): nothing read
        NotAFile,   // a folder, a named pipe, a device: not read
        TooLarge,   // larger than MaxBytes: not read
        CannotRead, // there, but it could not be opened or read to its end: nothing read
    };
    Status status = Status::Missing;
    QString lastFile;
    QStringList shops;
    QStringList models;
    // The places where bytes did not decode, as DataFile::ReadResult::undecodable; they are kept
    // in the names and written back unchanged.
    qsizetype undecodable = 0;
};

// No list of names a person keeps comes near this; a larger file is not read.
constexpr qint64 MaxBytes = qint64(64) << 20;

// Where the file lives: the program's folder joined with "parafile".
QString path();

// Reads what it can; a missing or broken file gives what was read before the fault. The
// markers switch the section wherever and however often they come; names before the first
// marker are dropped; empty items are names. An item cut off by the end of the file is not
// taken; bytes that do not decode are kept in the name that holds them (Cp932::isKeptByte).
// Only a regular file of at most MaxBytes is read (a symbolic link is followed), and opening it
// never blocks: a named pipe, a device or a link to one gives NotAFile and nothing else.
Contents read(const QString& path);

// Writes the file whole and atomically, one quoted item per line, kept bytes as they were read.
// A text the file cannot hold (a double quote, a character without a code) gives Unstorable with
// `row` the 0-based line of that item and `field` 0; nothing is written then.
WriteResult write(const QString& path, const QString& dataFile, const QStringList& shops,
                  const QStringList& models, FileOps* ops = nullptr);

} // namespace rokutama::NameListFile
