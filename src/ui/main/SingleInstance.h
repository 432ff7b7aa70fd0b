#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace rokutama {

class Prompts;

// Only one copy of the program runs for a user: the first holds a lock file for as long as it
// runs. A lock left behind by a copy that was killed does not block the next start.
//
// A lock can be had in several places (the runtime folder, the cache folder, a folder of the
// user's own in the temporary folder), and one of them may not work at one start and work at
// the next (a full disk). So a copy holds its lock in every place that works, and a start
// looks at every place, in the same order: a copy found in any of them stops it. Only folders
// that no other user can write are used, and a lock another user made is not taken for a copy.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    explicit SingleInstance(const QStringList& lockPaths = defaultLockPaths());
    ~SingleInstance();

    // Takes the lock; when another copy holds it, says so and returns false. When no place
    // can hold a lock, says once that a second copy will not be stopped, and returns true.
    // `handOver`, when given, is tried first when another copy runs, with each name under
    // which that copy may listen (the place where it was found first) until one returns true;
    // then nothing is said.
    using HandOver = std::function<bool(const QString& serverName)>;
    bool acquire(Prompts& prompts, QWidget* parent = nullptr, const HandOver& handOver = {});
    bool isHeld() const { return !m_locks.empty(); }
    // The first place where the lock is held (where this copy listens); empty when it is not.
    QString heldPath() const { return isHeld() ? m_heldPath : QString(); }
    // Every place where the lock is held.
    QStringList heldPaths() const { return m_heldPaths; }
    // The name under which the copy holding a lock at `lockPath` listens for files.
    static QString serverName(const QString& lockPath)
    {
        return lockPath + QStringLiteral(".socket");
    }

    // Per-user places, in order: the runtime folder, the user's cache folder, a folder of the
    // user's own (named by the user id) in the temporary folder.
    static QStringList defaultLockPaths();
    static QString defaultLockPath() { return defaultLockPaths().constFirst(); }

    // Whether `folder` may hold the lock: a folder owned by this user that no other user may
    // write into.
    static bool isPrivateFolder(const QString& folder);

    // Tests only: who owns a lock file, in place of the file's real owner (true: this user).
    using OwnerCheck = std::function<bool(const QString& lockPath)>;
    static void overrideOwnerCheck(OwnerCheck check);

private:
    QStringList m_paths;
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    QStringList m_heldPaths;
    QString m_heldPath;
};

} // namespace rokutama
