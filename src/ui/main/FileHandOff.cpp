#include "FileHandOff.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace rokutama {

namespace {

// A path is sent as UTF-8 ended by a line feed; the answer is one byte.
constexpr char Taken = 'k';
constexpr qint64 LongestMessage = 64 * 1024;

} // namespace

FileHandOff::FileHandOff(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &FileHandOff::takeConnection);
}

FileHandOff::~FileHandOff() = default;

bool FileHandOff::listen(const QString& name)
{
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void FileHandOff::takeConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > LongestMessage)
                    socket->abort();
                return;
            }
            const QString path = QString::fromUtf8(socket->readLine()).chopped(1);
            socket->write(&Taken, 1);
            socket->flush();
            socket->disconnectFromServer();
            if (!path.isEmpty())
                Q_EMIT fileArrived(path);
        });
    }
}

bool FileHandOff::send(const QString& name, const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == QByteArray(1, Taken);
}

} // namespace rokutama
