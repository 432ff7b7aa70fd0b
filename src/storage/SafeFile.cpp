#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rokutama {

FileOps::~FileOps() = default;

bool FileOps::write(QSaveFile& file, const char* data, qint64 size)
{
    return file.write(data, size) == size;
}

bool FileOps::flush(QSaveFile& file)
{
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool FileOps::sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileOps::commit(QSaveFile& file)
{
    return file.commit();
}

bool FileOps::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {

constexpr qint64 Chunk = 1 << 20;

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The reason for the user: the system's own words for `error` when there is one, else Qt's.
WriteResult failure(int error, const QString& what, const QString& qtReason)
{
    WriteResult r;
    r.status = isDiskFull(error) ? WriteResult::Status::DiskFull : WriteResult::Status::Failed;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : qtReason;
    if (r.status == WriteResult::Status::DiskFull)
        r.error = u"ディスクの空き容量が不足しています（%1: %2）"_s.arg(what, reason);
    else
        r.error = u"ファイルを書き込めませんでした（%1: %2）"_s.arg(what, reason);
    return r;
}

// The file that a write to `path` should replace: a symbolic link is followed (through any
// chain of links, also to a target that does not exist yet), so that the link stays a link.
QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops)
{
    return writeFileAtomically(path, bytes, ops, {});
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops,
                                const WriteProgress& progress)
{
    FileOps plain;
    if (!ops)
        ops = &plain;
    if (path.isEmpty())
        return failure(ENOENT, u"ファイル名がありません"_s, {});

    const QString target = resolvedTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (QFileInfo(target).isDir())
        return failure(EISDIR, target, {});

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(errno, target, file.errorString());

    // Each step's errno is taken at once, before anything else can change it.
    auto stepFailed = [&](const QString& step) {
        const int error = errno;
        const QString qtReason = file.errorString();
        file.cancelWriting();
        return failure(error, u"%1（%2）"_s.arg(target, step), qtReason);
    };

    const qint64 total = bytes.size();
    for (qint64 done = 0; done < total;) {
        const qint64 n = std::min(Chunk, total - done);
        errno = 0;
        if (!ops->write(file, bytes.constData() + done, n))
            return stepFailed(u"書き込み"_s);
        done += n;
        if (progress)
            progress(done, total);
    }
    errno = 0;
    if (!ops->flush(file) || file.error() != QFileDevice::NoError)
        return stepFailed(u"書き出し"_s);
    errno = 0;
    if (!ops->sync(file.handle()))
        return stepFailed(u"同期"_s);
    errno = 0;
    if (!ops->commit(file))
        return stepFailed(u"置き換え"_s);

    // From here on the new file is in place; what fails now is reported, and a retry writes
    // the same bytes again.
    errno = 0;
    if (!ops->syncFolder(folder))
        return failure(errno, u"%1（フォルダの同期）"_s.arg(folder), {});

    QFile check(target);
    errno = 0;
    if (!check.open(QIODevice::ReadOnly))
        return failure(errno, u"%1（読み直し）"_s.arg(target), check.errorString());
    if (check.readAll() != bytes)
        return failure(0, u"%1（読み直し）"_s.arg(target), u"書いた内容と一致しません"_s);

    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

} // namespace rokutama
