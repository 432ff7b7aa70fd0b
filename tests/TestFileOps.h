#pragma once

// The file operations of an atomic write, scripted the way TestPrompts answers prompts: a test
// says which call fails, with which errno and how, and reads back every step that was taken.

#include "storage/SafeFile.h"

#include <QList>
#include <QSaveFile>

#include <cerrno>
#include <functional>
#include <optional>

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

class TestFileOps : public FileOps {
public:
    // Every step taken, in order, over every file written through this object.
    QList<Step> steps;

    // Fails the k-th step of any kind (counting from 1, over every file written).
    TestFileOps& failStep(int k, int error, How how = How::Refuse)
    {
        m_faults.append({std::nullopt, k, 1, error, how});
        return *this;
    }
    // Fails the nth call of `step` (from 1) and the `times` - 1 calls of it after.
    TestFileOps& fail(Step step, int nth, int error, How how = How::Refuse, int times = 1)
    {
        m_faults.append({step, nth, times, error, how});
        return *this;
    }

    // Every write lets only half of its bytes out and reports success all the same: the lie a
    // full disk tells through a buffered write.
    bool halfWritesSilently = false;
    // False: sync and folder sync succeed without touching the disk (for the fuzzers, where
    // syncing memory-backed storage proves nothing and costs executions).
    bool syncs = true;
    // Called before each step is taken (a test may slow a save down or look at the files).
    std::function<void(Step)> beforeStep;

    bool write(QSaveFile& file, const char* data, qint64 size) override
    {
        const Fault* f = take(Step::Write);
        if (!f) {
            if (halfWritesSilently) {
                FileOps::write(file, data, size / 2);
                return true;
            }
            return FileOps::write(file, data, size);
        }
        if (f->how == How::Short)
            FileOps::write(file, data, size / 2);
        return failWith(*f);
    }
    bool flush(QSaveFile& file) override
    {
        const Fault* f = take(Step::Flush);
        return f ? failWith(*f) : FileOps::flush(file);
    }
    bool sync(int fd) override
    {
        const Fault* f = take(Step::Sync);
        return f ? failWith(*f) : !syncs || FileOps::sync(fd);
    }
    bool commit(QSaveFile& file) override
    {
        const Fault* f = take(Step::Commit);
        if (!f)
            return FileOps::commit(file);
        if (f->how == How::AfterRename)
            FileOps::commit(file);
        return failWith(*f);
    }
    bool syncFolder(const QString& folder) override
    {
        const Fault* f = take(Step::SyncFolder);
        return f ? failWith(*f) : !syncs || FileOps::syncFolder(folder);
    }

    int count(Step s) const { return int(steps.count(s)); }

private:
    struct Fault {
        std::optional<Step> step; // none: `nth` counts steps of every kind
        int nth;
        int times;
        int error;
        How how;
    };

    // Records the step and returns the fault that hits it, if any.
    const Fault* take(Step s)
    {
        if (beforeStep)
            beforeStep(s);
        steps.append(s);
        const int all = int(steps.size());
        const int ofKind = int(steps.count(s));
        for (const Fault& f : m_faults) {
            const int n = f.step ? (*f.step == s ? ofKind : 0) : all;
            if (n >= f.nth && n < f.nth + f.times)
                return &f;
        }
        return nullptr;
    }
    static bool failWith(const Fault& f)
    {
        errno = f.error;
        return false;
    }

    QList<Fault> m_faults;
};

} // namespace rokutama::testing
