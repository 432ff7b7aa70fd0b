#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace rokutama::ProgramFolder {

namespace {

QString& overridden()
{
    static QString folder;
    return folder;
}

std::optional<bool>& writableOverride()
{
    static std::optional<bool> writable;
    return writable;
}

bool programFolderIsWritable(const QString& folder)
{
    if (writableOverride())
        return *writableOverride();
    // A test that points the folder somewhere wants the files there, even where it cannot
    // write them.
    if (!overridden().isEmpty())
        return true;
    return canWrite(folder);
}

} // namespace

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    return QCoreApplication::applicationDirPath();
}

QString settingsPath()
{
    const QString own = path();
    if (programFolderIsWritable(own))
        return own;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // When it cannot be made, saving the names fails and says so, as in any folder.
    QDir().mkpath(config);
    return config;
}

bool canWrite(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

void overridePath(const QString& folder)
{
    overridden() = folder;
}

void overrideWritable(std::optional<bool> writable)
{
    writableOverride() = writable;
}

} // namespace rokutama::ProgramFolder
