// A second start hands its file to the running copy over a local socket: the path arrives
// whole, whatever bytes it holds, a name the file system's encoding cannot hold is named for
// what it is, a plain second start brings the running window to the front, sending to a copy
// that is not there fails at once, and a socket that another user listens on is told nothing.
#include "MainWindowFixture.h"
#include "reliability/Unprivileged.h"
#include "ui/main/FileHandOff.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <sys/stat.h>

using namespace rokutama;
using namespace Qt::StringLiterals;

// Run as a child with this variable set (to a socket's path), the test program listens there
// with a socket that anyone may reach, and says "listening".
static const char ListenVariable[] = "ROKUTAMA_TEST_LISTEN";

class TestFileHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathArrives_data();
    void pathArrives();
    void nobodyListening();
    void plainStartRaisesTheWindow();
    void unnamableNameIsSaid();
    void peerOfAnotherUser_data();
    void peerOfAnotherUser();
    void socketOfAnotherUserIsToldNothing();
};

// Every path goes as its bytes; what arrives is the name the file system has for them, or,
// where QFile cannot name them, the bytes shown for what they are.
void TestFileHandOff::pathArrives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // null: cannot be named
    QTest::addColumn<QString>("shown");
    QTest::newRow("Japanese and blanks")
        << u"/home/user/収支 2026/年間.dat"_s.toUtf8() << u"/home/user/収支 2026/年間.dat"_s
        << u"/home/user/収支 2026/年間.dat"_s;
    QTest::newRow("line feed") << QByteArray("/home/user/a\nnew/2026.dat")
                               << u"/home/user/a\nnew/2026.dat"_s
                               << u"/home/user/a\nnew/2026.dat"_s;
    QTest::newRow("Shift_JIS name") << QByteArray("/home/user/\x94\x4e\x8a\xd4.dat") << QString()
                                    << u"/home/user/\\x94N\\x8a\\xd4.dat"_s;
    QTest::newRow("cut UTF-8 character")
        << QByteArray("/tmp/年\xe9\x96.dat") << QString() << u"/tmp/年\\xe9\\x96.dat"_s;
}

void TestFileHandOff::pathArrives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    QFETCH(QString, shown);
    QCOMPARE(FileHandOff::shownName(bytes), shown);

    QTemporaryDir dir;
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    FileHandOff server;
    QVERIFY(server.listen(name));
    QSignalSpy arrived(&server, &FileHandOff::fileArrived);
    QSignalSpy unnamable(&server, &FileHandOff::unnamableFileArrived);
    auto sent = std::async(std::launch::async, [&] { return FileHandOff::send(name, bytes); });
    QTRY_COMPARE(arrived.size() + unnamable.size(), 1);
    QVERIFY(sent.get());
    if (named.isNull()) {
        QCOMPARE(unnamable[0][0].toString(), shown);
        QVERIFY(!FileHandOff::decodedPath(bytes));
    } else {
        QCOMPARE(arrived[0][0].toString(), named);
    }
}

void TestFileHandOff::nobodyListening()
{
    QTemporaryDir dir;
    QVERIFY(!FileHandOff::send(dir.filePath(u"none.socket"_s), "/a.dat", 1000));
    QVERIFY(!FileHandOff::askToRaise(dir.filePath(u"none.socket"_s), 1000));
}

// The running window comes to the front and takes the focus from the window that had it.
void TestFileHandOff::plainStartRaisesTheWindow()
{
    MainWindowFixture fixture;
    FrmMain& window = fixture.start();
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    window.showMinimized();

    QTemporaryDir dir;
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    FileHandOff server;
    QVERIFY(server.listen(name));
    server.serve(window, fixture.prompts);
    auto sent = std::async(std::launch::async, [&] { return FileHandOff::askToRaise(name); });
    QTRY_VERIFY(window.isActiveWindow());
    QVERIFY(sent.get());
    QVERIFY(!window.isMinimized());
    QVERIFY(fixture.prompts.messages.isEmpty());
}

void TestFileHandOff::unnamableNameIsSaid()
{
    MainWindowFixture fixture;
    FrmMain& window = fixture.start();
    QTemporaryDir dir;
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    FileHandOff server;
    QVERIFY(server.listen(name));
    server.serve(window, fixture.prompts);
    auto sent = std::async(std::launch::async,
                           [&] { return FileHandOff::send(name, "/home/u/\xff\xfe.dat"); });
    QTRY_COMPARE(fixture.prompts.messages.size(), 1);
    QVERIFY(sent.get());
    const QString text = fixture.prompts.messages[0].text;
    QVERIFY2(text.contains(u"/home/u/\\xff\\xfe.dat"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"見つかりません"_s), qPrintable(text));
}

// A peer that is another user's is neither listened to nor sent to (the peer's user faked).
void TestFileHandOff::peerOfAnotherUser_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("file") << true;
    QTest::newRow("raise") << false;
}

void TestFileHandOff::peerOfAnotherUser()
{
    QFETCH(bool, file);
    QTemporaryDir dir;
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    FileHandOff server;
    QVERIFY(server.listen(name));
    QSignalSpy arrived(&server, &FileHandOff::fileArrived);
    QSignalSpy raised(&server, &FileHandOff::raiseAsked);
    FileHandOff::overridePeerUser(::geteuid() + 1);
    auto sent = std::async(std::launch::async, [&] {
        return file ? FileHandOff::send(name, "/a.dat", 1000) : FileHandOff::askToRaise(name, 1000);
    });
    const bool taken = sent.get();
    QTest::qWait(100);
    FileHandOff::overridePeerUser(std::nullopt);
    QVERIFY(!taken);
    QCOMPARE(arrived.size() + raised.size(), 0);
}

// For real: a listener run as user nobody, on a socket anyone may reach, is not handed the
// file. Only root can start a process of another user.
void TestFileHandOff::socketOfAnotherUserIsToldNothing()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run a listener as another user (the faked peer covers the check)");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOther));
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    const QStringList command = testing::unprivileged({});
    if (command.isEmpty())
        QSKIP("no way to run a process as user nobody");
    QProcess listener;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ListenVariable), name);
    listener.setProcessEnvironment(env);
    listener.start(command.constFirst(), command.mid(1));
    QVERIFY(listener.waitForStarted());
    QVERIFY(listener.waitForReadyRead(10000));
    QVERIFY(listener.readAll().startsWith("listening"));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(name).constData(), &info) == 0);
    QVERIFY(info.st_uid != ::geteuid());

    QVERIFY(!FileHandOff::send(name, "/root/secret.dat", 2000));
    QVERIFY(!FileHandOff::askToRaise(name, 2000));
    listener.kill();
    listener.waitForFinished();
    QVERIFY2(listener.readAll().isEmpty(), "the other user's listener was told something");
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ListenVariable)) {
        QCoreApplication app(argc, argv);
        const QString name = qEnvironmentVariable(ListenVariable);
        // An attacker's listener takes any peer: the sender alone has to refuse it.
        FileHandOff::overridePeerUser(::geteuid());
        FileHandOff server;
        if (!server.listen(name) ||
            !QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                             QFile::WriteOther))
            return 1;
        // It says what reached it.
        QObject::connect(&server, &FileHandOff::fileArrived, [](const QString& path) {
            std::fputs(qPrintable(u"file "_s + path + u"\n"_s), stdout);
            std::fflush(stdout);
        });
        QObject::connect(&server, &FileHandOff::raiseAsked, [] {
            std::fputs("raise\n", stdout);
            std::fflush(stdout);
        });
        std::fputs("listening\n", stdout);
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    QApplication app(argc, argv);
    TestFileHandOff test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filehandoff.moc"
