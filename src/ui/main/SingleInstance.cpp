#include "SingleInstance.h"

#include "ui/Prompts.h"

#include <QDir>
#include <QStandardPaths>

namespace rokutama {

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(lockPath)
{
    // A lock is stale only when the copy that took it is gone, never by its age: the first
    // copy may run for days.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire(Prompts& prompts, QWidget* parent)
{
    if (m_lock.isLocked() || m_lock.tryLock(0))
        return true;
    // A lock that cannot be written at all (no such folder, no permission) says nothing about
    // another copy: run without it rather than refuse to run.
    if (m_lock.error() != QLockFile::LockFailedError)
        return true;
    prompts.ok(parent, u"ロクタマは既に起動しています"_s, u"ロクタマ"_s, Prompts::Icon::Critical);
    return false;
}

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString name = u"rokutama.lock"_s;
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::tempPath();
        QString user = qEnvironmentVariable("USER");
        if (user.isEmpty())
            user = qEnvironmentVariable("LOGNAME");
        name = u"rokutama-"_s + user + u".lock"_s;
    }
    return QDir(folder).filePath(name);
}

} // namespace rokutama
