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

// Reads what it can; a missing or broken file gives what was read before the fault.
Contents read(const QString& path);

WriteResult write(const QString& path, const QString& dataFile, const QStringList& shops,
                  const QStringList& models, FileOps* ops = nullptr);

} // namespace rokutama::NameListFile
