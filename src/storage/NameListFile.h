#pragma once

#include "SafeFile.h"

#include <QStringList>

namespace rokutama::NameListFile {

// The name-list file beside the program: the path of the data file, then the shop names
// after "店名ファイル" and the model names after "機種ファイル", one item per line.
struct Contents {
    QString lastFile;
    QStringList shops;
    QStringList models;
};

// Where the file lives: the program's folder joined with "parafile".
QString path();

// Reads what it can; a missing or broken file gives what was read before the fault. The
// markers switch the section wherever and however often they come; names before the first
// marker are dropped; empty items are names. An item cut off by the end of the file is not
// taken; bytes that do not decode are kept as U+FFFD in the name that holds them (the user
// edits this file by hand and may fix it, and nothing else is lost).
Contents read(const QString& path);

// Writes the file whole and atomically, one quoted item per line. A text the file cannot hold
// (a double quote, a character without a code) gives Unstorable with `row` the 0-based line
// of that item and `field` 0; nothing is written then.
WriteResult write(const QString& path, const QString& dataFile, const QStringList& shops,
                  const QStringList& models, FileOps* ops = nullptr);

} // namespace rokutama::NameListFile
