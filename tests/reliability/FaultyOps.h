#pragma once

#include "storage/SafeFile.h"

#include <QList>
#include <QSaveFile>

#include <cerrno>

namespace rokutama::testing {

enum class Step { Write, Flush, Sync, Commit, SyncFolder };
enum class How {
    Refuse,      // the step does nothing and fails
    Short,       // a write: half of the bytes go out, then the error
    AfterRename, // a commit: the file is renamed into place, then the error
};

inline const char* stepName(Step s)
{
    static const char* const names[] = {"write", "flush", "sync", "commit", "folder sync"};
    return names[int(s)];
}

// Fails step number `failAt` (counting every step of every file a save writes, from 1) with
// `error`, and records the steps it saw.
class FaultyOps : public FileOps {
public:
    FaultyOps(int failAt = 0, int error = 0, How how = How::Refuse)
        : m_failAt(failAt), m_error(error), m_how(how)
    {
    }
    QList<Step> steps;

    bool write(QSaveFile& file, const char* data, qint64 size) override
    {
        if (!hit(Step::Write))
            return FileOps::write(file, data, size);
        if (m_how == How::Short)
            FileOps::write(file, data, size / 2);
        return fail();
    }
    bool flush(QSaveFile& file) override
    {
        return hit(Step::Flush) ? fail() : FileOps::flush(file);
    }
    bool sync(int fd) override { return hit(Step::Sync) ? fail() : FileOps::sync(fd); }
    bool commit(QSaveFile& file) override
    {
        if (!hit(Step::Commit))
            return FileOps::commit(file);
        if (m_how == How::AfterRename)
            FileOps::commit(file);
        return fail();
    }
    bool syncFolder(const QString& folder) override
    {
        return hit(Step::SyncFolder) ? fail() : FileOps::syncFolder(folder);
    }

private:
    bool hit(Step s)
    {
        steps.append(s);
        return steps.size() == m_failAt;
    }
    bool fail()
    {
        errno = m_error;
        return false;
    }
    int m_failAt;
    int m_error;
    How m_how;
};

} // namespace rokutama::testing
