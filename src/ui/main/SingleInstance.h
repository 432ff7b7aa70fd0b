#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace rokutama {

class Prompts;

// Only one copy of the program runs for a user: the first holds a lock file for as long as it
// runs. A lock left behind by a copy that was killed does not block the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    // The places are tried in order until a lock can be made in one of them.
    explicit SingleInstance(const QStringList& lockPaths = defaultLockPaths());
    ~SingleInstance();

    // Takes the lock; when another copy holds it, says so and returns false. When no place
    // can hold a lock, says once that a second copy will not be stopped, and returns true.
    // `handOver`, when given, is tried first when another copy holds the lock (with the name
    // under which that copy listens); when it succeeds nothing is said.
    using HandOver = std::function<bool(const QString& serverName)>;
    bool acquire(Prompts& prompts, QWidget* parent = nullptr, const HandOver& handOver = {});
    bool isHeld() const { return m_lock && m_lock->isLocked(); }
    // Where the lock is held; empty when it is not.
    QString heldPath() const { return isHeld() ? m_heldPath : QString(); }
    // The name under which the copy holding a lock at `lockPath` listens for files.
    static QString serverName(const QString& lockPath)
    {
        return lockPath + QStringLiteral(".socket");
    }

    // Per-user places, in order: the runtime folder, the user's cache folder, the temporary
    // folder with the user's name.
    static QStringList defaultLockPaths();
    static QString defaultLockPath() { return defaultLockPaths().constFirst(); }

private:
    QStringList m_paths;
    std::unique_ptr<QLockFile> m_lock;
    QString m_heldPath;
};

} // namespace rokutama
