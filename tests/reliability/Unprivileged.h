#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

// Permission checks do not apply to root, so tests that need them run a child as user nobody.
namespace rokutama::testing {

// Runs this program as user nobody when it is root. Empty when that cannot be done.
inline QStringList unprivileged(const QStringList& arguments)
{
    const QStringList self{QCoreApplication::applicationFilePath()};
    if (::geteuid() != 0)
        return self + arguments;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty() || !::getpwnam("nobody"))
        return {};
    return QStringList{setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups")} +
           self + arguments;
}

inline bool giveToNobody(const QString& path)
{
    if (::geteuid() != 0)
        return true;
    const passwd* nobody = ::getpwnam("nobody");
    return nobody &&
           ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

} // namespace rokutama::testing
