#include "SingleInstance.h"

#include "ui/Prompts.h"
#include "ui/MessageTitles.h"

#include <QDir>
#include <QStandardPaths>

namespace rokutama {

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(const QString& lockPath) : SingleInstance(QStringList{lockPath}) {}

SingleInstance::SingleInstance(const QStringList& lockPaths) : m_paths(lockPaths) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(Prompts& prompts, QWidget* parent, const HandOver& handOver)
{
    if (isHeld())
        return true;
    for (const QString& path : std::as_const(m_paths)) {
        if (path.isEmpty())
            continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto lock = std::make_unique<QLockFile>(path);
        // A lock is stale only when the copy that took it is gone, never by its age: the
        // first copy may run for days.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_heldPath = path;
            return true;
        }
        if (lock->error() == QLockFile::LockFailedError) {
            if (handOver && handOver(serverName(path)))
                return false;
            prompts.ok(parent, u"ロクタマは既に起動しています"_s, MessageTitles::program(),
                       Prompts::Icon::Critical);
            return false;
        }
        // This place cannot hold a lock at all (no such folder, no permission, a full disk):
        // that says nothing about another copy, so the next place is tried.
    }
    // Refusing to run would lock the user out of their diary; running is the lesser harm, but
    // they are told.
    prompts.ok(parent,
               u"ロクタマが二重に起動しないための目印のファイルを作れませんでした。\n"
               u"このまま起動しますが、ロクタマをもう一つ起動しても止められません。"
               u"二つを同時に使わないでください。"_s,
               MessageTitles::program(), Prompts::Icon::Exclamation);
    return true;
}

QStringList SingleInstance::defaultLockPaths()
{
    QStringList paths;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        paths.append(QDir(runtime).filePath(u"rokutama.lock"_s));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        paths.append(QDir(cache).filePath(u"rokutama/rokutama.lock"_s));
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    paths.append(QDir(QDir::tempPath()).filePath(u"rokutama-"_s + user + u".lock"_s));
    return paths;
}

} // namespace rokutama
