#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

#include <sys/types.h>

class QSocketNotifier;

namespace rokutama {

class FrmMain;
class Prompts;

// Lets a second start of the program hand the file it was given to the copy that is already
// running, or ask that copy to come to the front: the running copy listens on a local (Unix
// domain) socket that only the user may reach, the second one sends its request and ends.
// Either side talks only to a process of the same user (the peer's credentials of the
// connected socket). A path goes as its bytes, as the file system has them, so that any name
// survives (a line feed, bytes that are not UTF-8). Plain sockets and a socket notifier, so
// that the program needs no network library for it.
class FileHandOff : public QObject {
    Q_OBJECT
public:
    explicit FileHandOff(QObject* parent = nullptr);
    ~FileHandOff() override;

    // Starts listening under `name` (a path: the socket lives in the user's own folder). A
    // socket left by a copy that was killed is removed first; only the copy that holds the
    // single-instance lock calls this.
    bool listen(const QString& name);
    // What the running program does with what arrives: a file is opened by the window as a
    // dropped one is (after the event that brought it), a file whose name cannot be held is
    // said so, and a request to come to the front brings the window up and gives it the focus.
    void serve(FrmMain& window, Prompts& prompts);

    // Sends `path` (the bytes of an absolute path, QFile::encodeName) to the copy listening
    // under `name`; true once that copy has taken it.
    static bool send(const QString& name, const QByteArray& path, int timeoutMs = 3000);
    // Asks the copy listening under `name` to bring its window to the front; true once it was
    // asked.
    static bool askToRaise(const QString& name, int timeoutMs = 3000);

    // The path that the bytes of a file name stand for; nothing when the locale's encoding
    // cannot name them (QFile::decodeName would give another file's name).
    static std::optional<QString> decodedPath(const QByteArray& path);
    // The bytes of a file name for the user to read: what decodes as it is, every other byte
    // as \xNN.
    static QString shownName(const QByteArray& path);

    // What the user is told of a file whose name the locale's encoding cannot hold.
    static QString unnamableText(const QString& shownName);

    // Tests only: the user id a peer counts as having, in place of its real one.
    static void overridePeerUser(std::optional<uid_t> uid);

Q_SIGNALS:
    void fileArrived(const QString& path);
    // A file was handed over whose name the locale's encoding cannot hold (shownName).
    void unnamableFileArrived(const QString& shownName);
    void raiseAsked();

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
