#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace rokutama::ProgramFolder {

using namespace Qt::StringLiterals;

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
    if (!isSystemFolder(own) && programFolderIsWritable(own))
        return own;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // When it cannot be made, saving the names fails and says so, as in any folder.
    QDir().mkpath(config);
    return config;
}

bool isSystemFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The folder as it really is: a link such as /bin to /usr/bin is seen through.
    const QFileInfo info(folder);
    QString real = info.canonicalFilePath();
    if (real.isEmpty())
        real = QDir::cleanPath(info.absoluteFilePath());
    QStringList prefixes{u"/usr"_s, u"/opt"_s};
#ifdef ROKUTAMA_INSTALL_PREFIX
    prefixes.append(QDir::cleanPath(QStringLiteral(ROKUTAMA_INSTALL_PREFIX)));
#endif
    for (const QString& prefix : std::as_const(prefixes)) {
        if (prefix.isEmpty() || prefix == u"/"_s)
            continue; // a prefix of / would take every folder for the system's
        if (real == prefix || real.startsWith(prefix + u'/'))
            return true;
    }
    return false;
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
