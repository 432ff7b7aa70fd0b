#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rokutama::RegularFile {

namespace {

Status checked(const struct stat& st, qint64 maxBytes, QString* why)
{
    if (!S_ISREG(st.st_mode)) {
        if (why) {
            *why = S_ISDIR(st.st_mode) ? u"ファイルではなく、フォルダです。"_s
                   : S_ISFIFO(st.st_mode)
                       ? u"名前付きパイプ（FIFO）で、普通のファイルではありません。"_s
                   : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)
                       ? u"デバイスで、普通のファイルではありません。"_s
                   : S_ISSOCK(st.st_mode) ? u"ソケットで、普通のファイルではありません。"_s
                                          : u"普通のファイルではありません。"_s;
        }
        return Status::NotAFile;
    }
    if (maxBytes >= 0 && qint64(st.st_size) > maxBytes) {
        if (why)
            *why = u"大きすぎるため、読み込めません。"_s;
        return Status::TooLarge;
    }
    return Status::Opened;
}

// Why a look at the path or an open of it failed with `error`.
Status failed(int error, QString* why)
{
    const bool missing = error == ENOENT || error == ENOTDIR;
    if (why) {
        *why = missing ? u"ファイルが見つかりません。"_s
               : error == EACCES || error == EPERM
                   ? u"読み取りの権限がありません。"_s
                   : u"開けません（%1）。"_s.arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return missing ? Status::Missing : Status::CannotOpen;
}

} // namespace

Status open(const QString& path, QFile& file, qint64 maxBytes, QString* why)
{
    if (path.isEmpty())
        return failed(ENOENT, why);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A look before opening: opening some devices has effects of its own.
    if (::stat(name.constData(), &st) != 0)
        return failed(errno, why);
    if (const Status s = checked(st, maxBytes, why); s != Status::Opened)
        return s;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno, why);
    Status s = ::fstat(fd, &st) == 0 ? checked(st, maxBytes, why) : failed(errno, why);
    // A regular file reads the same either way; reads simply wait for the disk again.
    if (s == Status::Opened && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        s = failed(errno, why);
    if (s == Status::Opened && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        s = Status::CannotOpen;
        if (why)
            *why = u"開けません（%1）。"_s.arg(file.errorString());
    }
    if (s != Status::Opened)
        ::close(fd);
    return s;
}

} // namespace rokutama::RegularFile
