#include "FileHandOff.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace rokutama {

namespace {

// A path is sent as UTF-8 ended by a line feed; the answer is one byte.
constexpr char Taken = 'k';
constexpr qsizetype LongestMessage = 64 * 1024;

// The address of a socket at `path`; false when the path is too long for one.
bool address(const QByteArray& path, sockaddr_un& to)
{
    std::memset(&to, 0, sizeof to);
    to.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof to.sun_path)
        return false;
    std::memcpy(to.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Binds `fd` at `path` so that only the user may connect to it: the socket is made in a
// folder of the user's alone, its mode set, then moved to its place, so that nobody else can
// reach it even for a moment. Where that folder's name would be too long for a socket, the
// socket is bound in place and its mode set at once.
bool bindForUser(int fd, const QByteArray& path)
{
    sockaddr_un at;
    if (!address(path, at))
        return false;
    QByteArray staging =
        QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()) + "/.rokutama-XXXXXX";
    if (std::size_t(staging.size()) + 2 < sizeof at.sun_path && ::mkdtemp(staging.data())) {
        const QByteArray inside = staging + "/s";
        sockaddr_un there;
        bool ok = address(inside, there) &&
                  ::bind(fd, reinterpret_cast<const sockaddr*>(&there), sizeof there) == 0;
        ok = ok && ::chmod(inside.constData(), S_IRUSR | S_IWUSR) == 0 &&
             ::rename(inside.constData(), path.constData()) == 0;
        ::unlink(inside.constData());
        ::rmdir(staging.constData());
        return ok;
    }
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0 &&
           ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

struct FileHandOff::Connection {
    QSocketNotifier* notifier;
    QByteArray received;
};

FileHandOff::FileHandOff(QObject* parent) : QObject(parent) {}

FileHandOff::~FileHandOff()
{
    for (auto& [fd, connection] : m_connections)
        ::close(fd);
    if (m_listening >= 0) {
        ::close(m_listening);
        QFile::remove(m_name);
    }
}

bool FileHandOff::listen(const QString& name)
{
    if (m_listening >= 0)
        return false;
    const QByteArray path = QFile::encodeName(name);
    ::unlink(path.constData());
    const int fd = newSocket();
    if (fd < 0)
        return false;
    if (!bindForUser(fd, path) || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listening = fd;
    m_name = name;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileHandOff::takeConnection);
    return true;
}

void FileHandOff::takeConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more waiting (EAGAIN), or a connection that went again
        }
        auto connection = std::make_unique<Connection>();
        connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, fd] { readFrom(fd); });
        m_connections[fd] = std::move(connection);
    }
}

void FileHandOff::readFrom(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    QByteArray& received = found->second->received;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) { // the sender went away before the line was whole
            drop(fd);
            return;
        }
        received.append(buffer, got);
        if (received.contains('\n'))
            break;
        if (received.size() > LongestMessage) {
            drop(fd);
            return;
        }
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return;
    const QString path = QString::fromUtf8(received.left(end));
    (void)::send(fd, &Taken, 1, MSG_NOSIGNAL);
    drop(fd);
    if (!path.isEmpty())
        Q_EMIT fileArrived(path);
}

void FileHandOff::drop(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    // The notifier may be the one whose signal is running: it goes once that is over.
    found->second->notifier->setEnabled(false);
    found->second->notifier->deleteLater();
    m_connections.erase(found);
    ::close(fd);
}

bool FileHandOff::send(const QString& name, const QString& path, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    sockaddr_un to;
    if (!address(QFile::encodeName(name), to))
        return false;
    const int fd = newSocket();
    if (fd < 0)
        return false;
    bool ok = false;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
            ok = true;
            break;
        }
        if (errno == EINTR)
            continue;
        // A listener whose queue is full for a moment: try again until the deadline.
        if (errno != EAGAIN || deadline.hasExpired())
            break;
        ::usleep(5000);
    }
    const QByteArray message = path.toUtf8() + '\n';
    for (qsizetype sent = 0; ok && sent < message.size();) {
        const ssize_t n = ::send(fd, message.constData() + sent, std::size_t(message.size() - sent),
                                 MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ok = waitFor(fd, POLLOUT, deadline);
        else
            ok = false;
    }
    char answer = 0;
    while (ok) {
        const ssize_t n = ::read(fd, &answer, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ok = waitFor(fd, POLLIN, deadline);
        else
            ok = false;
    }
    ::close(fd);
    return ok && answer == Taken;
}

} // namespace rokutama
