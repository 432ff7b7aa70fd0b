#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rokutama::RegularFile {

namespace {

Status checked(const struct stat& st, qint64 maxBytes)
{
    if (!S_ISREG(st.st_mode))
        return Status::NotAFile;
    if (maxBytes >= 0 && qint64(st.st_size) > maxBytes)
        return Status::TooLarge;
    return Status::Opened;
}

} // namespace

Status open(const QString& path, QFile& file, qint64 maxBytes)
{
    if (path.isEmpty())
        return Status::Missing;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A look before opening: opening some devices has effects of its own.
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::CannotOpen;
    if (const Status s = checked(st, maxBytes); s != Status::Opened)
        return s;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Status::Missing : Status::CannotOpen;
    Status s = ::fstat(fd, &st) == 0 ? checked(st, maxBytes) : Status::CannotOpen;
    // A regular file reads the same either way; reads simply wait for the disk again.
    if (s == Status::Opened && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        s = Status::CannotOpen;
    if (s == Status::Opened && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        s = Status::CannotOpen;
    if (s != Status::Opened)
        ::close(fd);
    return s;
}

} // namespace rokutama::RegularFile
