#include "SingleInstance.h"

#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

SingleInstance::OwnerCheck& ownerOverride()
{
    static SingleInstance::OwnerCheck check;
    return check;
}

bool ownedByUser(const QString& lockPath)
{
    if (ownerOverride())
        return ownerOverride()(lockPath);
    struct stat info {};
    return ::lstat(QFile::encodeName(lockPath).constData(), &info) == 0 &&
           info.st_uid == ::geteuid();
}

// The folder of a lock place, made (for this user alone) when missing; false when it cannot
// hold a lock safely.
bool preparePlace(const QString& lockPath)
{
    const QString folder = QFileInfo(lockPath).absolutePath();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    return SingleInstance::isPrivateFolder(folder);
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : SingleInstance(QStringList{lockPath}) {}

SingleInstance::SingleInstance(const QStringList& lockPaths) : m_paths(lockPaths) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(Prompts& prompts, QWidget* parent, const HandOver& handOver)
{
    if (isHeld())
        return true;
    std::vector<std::unique_ptr<QLockFile>> locks;
    QStringList held;
    QString running; // where a running copy holds its lock
    for (const QString& path : std::as_const(m_paths)) {
        if (path.isEmpty() || !preparePlace(path))
            continue;
        auto lock = std::make_unique<QLockFile>(path);
        // A lock is stale only when the copy that took it is gone, never by its age: the
        // first copy may run for days.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            locks.push_back(std::move(lock));
            held.append(path);
            continue;
        }
        if (lock->error() == QLockFile::LockFailedError && ownedByUser(path)) {
            running = path;
            break;
        }
        // This place cannot hold a lock at all (no permission, a full disk), or another user's
        // process holds one there: that says nothing about a copy of this user's, so the next
        // place is looked at.
    }
    if (!running.isEmpty()) {
        locks.clear();
        if (handOver) {
            QStringList servers{serverName(running)};
            for (const QString& path : std::as_const(m_paths)) {
                if (!path.isEmpty() && path != running)
                    servers.append(serverName(path));
            }
            for (const QString& server : std::as_const(servers)) {
                if (handOver(server))
                    return false;
            }
        }
        prompts.ok(parent, u"ロクタマは既に起動しています"_s, MessageTitles::program(),
                   Prompts::Icon::Critical);
        return false;
    }
    if (!locks.empty()) {
        m_locks = std::move(locks);
        m_heldPaths = held;
        m_heldPath = held.constFirst();
        return true;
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
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        paths.append(QDir(runtime).filePath(u"rokutama.lock"_s));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        paths.append(QDir(cache).filePath(u"rokutama/rokutama.lock"_s));
    // Never the shared temporary folder itself, which every user may write into: a folder of
    // the user's own in it, which isPrivateFolder() refuses when someone else made it first.
    // QDir::tempPath() is "." when TMPDIR names no folder: never a place relative to wherever
    // the program was started.
    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp) || !QFileInfo(temp).isDir())
        temp = u"/tmp"_s;
    paths.append(QDir(temp).filePath(u"rokutama-%1/rokutama.lock"_s.arg(quint64(::geteuid()))));
    return paths;
}

bool SingleInstance::isPrivateFolder(const QString& folder)
{
    // lstat: a link in its place, which anyone may make in a shared folder, is refused.
    struct stat info {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void SingleInstance::overrideOwnerCheck(OwnerCheck check)
{
    ownerOverride() = std::move(check);
}

} // namespace rokutama
