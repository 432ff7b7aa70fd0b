#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

namespace rokutama {

// Lets a second start of the program hand the file it was given to the copy that is already
// running: the running copy listens on a local (Unix domain) socket that only the user may
// reach, the second one sends the file's absolute path and ends. Plain sockets and a socket
// notifier, so that the program needs no network library for it.
class FileHandOff : public QObject {
    Q_OBJECT
public:
    explicit FileHandOff(QObject* parent = nullptr);
    ~FileHandOff() override;

    // Starts listening under `name` (a path: the socket lives in the user's own folder). A
    // socket left by a copy that was killed is removed first; only the copy that holds the
    // single-instance lock calls this.
    bool listen(const QString& name);

    // Sends `path` to the copy listening under `name`; true once that copy has taken it.
    static bool send(const QString& name, const QString& path, int timeoutMs = 3000);

Q_SIGNALS:
    void fileArrived(const QString& path);

private:
    struct Connection;
    void takeConnection();
    void readFrom(int fd);
    void drop(int fd);

    int m_listening = -1;
    QString m_name;
    QSocketNotifier* m_notifier = nullptr;
    std::map<int, std::unique_ptr<Connection>> m_connections;
};

} // namespace rokutama
