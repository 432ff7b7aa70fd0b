#include "FileHandOff.h"

#include "FrmMain.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QString>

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

// A request is one byte saying what it is, the length of what follows (4 bytes, most
// significant first) and that many bytes: the path's own bytes for a file, nothing for a
// request to come to the front. The answer is one byte.
constexpr char FileRequest = 'F';
constexpr char RaiseRequest = 'R';
constexpr qsizetype HeaderSize = 5;
constexpr char Taken = 'k';
constexpr qsizetype LongestMessage = 64 * 1024;

std::optional<uid_t>& peerUserOverride()
{
    static std::optional<uid_t> uid;
    return uid;
}

// Whether the process at the other end of the connected socket `fd` is this user's.
bool peerIsUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    const uid_t uid = peerUserOverride() ? *peerUserOverride() : peer.uid;
    return uid == ::geteuid();
}

QByteArray request(char kind, const QByteArray& body)
{
    const auto size = quint32(body.size());
    QByteArray message;
    message.reserve(HeaderSize + body.size());
    message.append(kind);
    for (int shift = 24; shift >= 0; shift -= 8)
        message.append(char((size >> shift) & 0xFF));
    return message + body;
}

// The length a header announces.
qsizetype announced(const QByteArray& received)
{
    quint32 size = 0;
    for (qsizetype i = 1; i < HeaderSize; ++i)
        size = (size << 8) | quint8(received[i]);
    return qsizetype(size);
}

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

void FileHandOff::serve(FrmMain& window, Prompts& prompts)
{
    connect(this, &FileHandOff::fileArrived, &window, &FrmMain::openFile, Qt::QueuedConnection);
    connect(
        this, &FileHandOff::unnamableFileArrived, &window,
        [&window, &prompts](const QString& shown) {
            prompts.ok(&window, unnamableText(shown), MessageTitles::error(),
                       Prompts::Icon::Exclamation);
        },
        Qt::QueuedConnection);
    connect(this, &FileHandOff::raiseAsked, &window, [&window] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });
}

QString FileHandOff::unnamableText(const QString& shownName)
{
    // Qt names every file in UTF-8 on this system, whatever the locale says.
    return QStringLiteral("ファイル名に、ファイル名の文字コード（UTF-8）では文字として表せない"
                          "バイトがあるため、このファイルは開けません。ファイルの名前を付け直して"
                          "から開いてください。\n") +
           shownName;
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
        // The socket's mode keeps other users out already; a peer of another user that got in
        // all the same is not listened to.
        if (!peerIsUser(fd)) {
            ::close(fd);
            continue;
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
        if (got <= 0) { // the sender went away before its request was whole
            drop(fd);
            return;
        }
        received.append(buffer, got);
        if (received.size() >= HeaderSize && received.size() >= HeaderSize + announced(received))
            break;
        if (received.size() > HeaderSize + LongestMessage) {
            drop(fd);
            return;
        }
    }
    if (received.size() < HeaderSize)
        return;
    const qsizetype size = announced(received);
    const char kind = received[0];
    if (size > LongestMessage || (kind != FileRequest && kind != RaiseRequest)) {
        drop(fd);
        return;
    }
    if (received.size() < HeaderSize + size)
        return;
    const QByteArray path = received.mid(HeaderSize, size);
    (void)::send(fd, &Taken, 1, MSG_NOSIGNAL);
    drop(fd);
    if (kind == RaiseRequest) {
        Q_EMIT raiseAsked();
    } else if (path.isEmpty()) {
        return;
    } else if (const std::optional<QString> named = decodedPath(path)) {
        Q_EMIT fileArrived(*named);
    } else {
        Q_EMIT unnamableFileArrived(shownName(path));
    }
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

namespace {

// Connects to the copy listening at `name`, sends `message` and waits for its answer.
bool deliver(const QString& name, const QByteArray& message, int timeoutMs)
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
    // A socket that another user listens on is never told anything, even where its mode let
    // this user connect.
    ok = ok && peerIsUser(fd);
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

} // namespace

bool FileHandOff::send(const QString& name, const QByteArray& path, int timeoutMs)
{
    if (path.isEmpty() || path.size() > LongestMessage)
        return false;
    return deliver(name, request(FileRequest, path), timeoutMs);
}

bool FileHandOff::askToRaise(const QString& name, int timeoutMs)
{
    return deliver(name, request(RaiseRequest, {}), timeoutMs);
}

std::optional<QString> FileHandOff::decodedPath(const QByteArray& path)
{
    const QString name = QFile::decodeName(path);
    if (QFile::encodeName(name) != path)
        return std::nullopt;
    return name;
}

QString FileHandOff::shownName(const QByteArray& path)
{
    QString shown;
    for (qsizetype i = 0; i < path.size();) {
        // The shortest piece from here that decodes and encodes back to itself is one
        // character; a byte that begins none is shown by its value.
        qsizetype length = 1;
        QString piece;
        for (; length <= 4 && i + length <= path.size(); ++length) {
            const QByteArray bytes = path.mid(i, length);
            piece = QFile::decodeName(bytes);
            if (QFile::encodeName(piece) == bytes)
                break;
        }
        if (length <= 4 && i + length <= path.size()) {
            shown += piece;
            i += length;
        } else {
            shown += QStringLiteral("\\x%1").arg(quint8(path[i]), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

void FileHandOff::overridePeerUser(std::optional<uid_t> uid)
{
    peerUserOverride() = uid;
}

} // namespace rokutama
