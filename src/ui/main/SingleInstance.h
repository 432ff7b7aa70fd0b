#pragma once

#include <QLockFile>
#include <QString>

class QWidget;

namespace rokutama {

class Prompts;

// Only one copy of the program runs for a user: the first holds a lock file for as long as it
// runs. A lock left behind by a copy that was killed does not block the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());

    // Takes the lock; when another copy holds it, says so and returns false.
    bool acquire(Prompts& prompts, QWidget* parent = nullptr);
    bool isHeld() const { return m_lock.isLocked(); }

    // A per-user place: the runtime folder, or the temporary folder with the user's name.
    static QString defaultLockPath();

private:
    QLockFile m_lock;
};

} // namespace rokutama
