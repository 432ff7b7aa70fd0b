// Only one copy runs: a second is refused with a message while the first holds the lock, and
// a lock left by a copy that was killed does not block the next start.
#include "ui/TestPrompts.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace rokutama;
using namespace Qt::StringLiterals;

// Run as a child with this variable set, the test program takes the lock and waits.
static const char HoldLockVariable[] = "ROKUTAMA_TEST_HOLD_LOCK";

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondCopyIsRefusedWithMessage();
    void lockOfKilledCopyDoesNotBlock();
    void oldLockOfRunningCopyStillBlocks();
    void defaultLockIsPerUser();
    void placesThatCannotHoldALock_data();
    void placesThatCannotHoldALock();

private:
    // Starts a child holding the lock; returns once it holds it.
    static bool startHolder(QProcess& child, const QString& lockPath)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(HoldLockVariable), lockPath);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        return child.waitForStarted() && child.waitForReadyRead(10000) &&
               child.readAll().startsWith("locked");
    }
};

void TestSingleInstance::secondCopyIsRefusedWithMessage()
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(u"rokutama.lock"_s);
    TestPrompts prompts;
    SingleInstance first(lockPath);
    QVERIFY(first.acquire(prompts));
    QVERIFY(prompts.messages.isEmpty());

    SingleInstance second(lockPath);
    QVERIFY(!second.acquire(prompts));
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(prompts.messages[0].text, u"ロクタマは既に起動しています"_s);
    QCOMPARE(prompts.messages[0].title, u"ロクタマ"_s);
    QCOMPARE(prompts.messages[0].icon, Prompts::Icon::Critical);
    QCOMPARE(prompts.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The first copy is not touched.
    QVERIFY(first.isHeld());
    QVERIFY(QFile::exists(lockPath));
}

void TestSingleInstance::lockOfKilledCopyDoesNotBlock()
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(u"rokutama.lock"_s);
    QProcess child;
    QVERIFY(startHolder(child, lockPath));
    TestPrompts prompts;
    {
        SingleInstance whileRunning(lockPath);
        QVERIFY(!whileRunning.acquire(prompts));
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QVERIFY(QFile::exists(lockPath)); // left behind by the killed copy
    prompts.reset();
    SingleInstance next(lockPath);
    QVERIFY(next.acquire(prompts));
    QVERIFY(prompts.messages.isEmpty());
}

void TestSingleInstance::oldLockOfRunningCopyStillBlocks()
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(u"rokutama.lock"_s);
    QProcess child;
    QVERIFY(startHolder(child, lockPath));
    // The first copy has been running for a day.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                             QFileDevice::FileModificationTime));
    lock.close();
    TestPrompts prompts;
    SingleInstance second(lockPath);
    QVERIFY(!second.acquire(prompts));
    QCOMPARE(prompts.messages.size(), 1);
    child.kill();
    child.waitForFinished();
}

void TestSingleInstance::defaultLockIsPerUser()
{
    const QString path = SingleInstance::defaultLockPath();
    QVERIFY(!path.isEmpty());
    QVERIFY(path.contains(u"rokutama"_s));
    const QString user = qEnvironmentVariable("USER");
    QVERIFY2(path.contains(user) || path.startsWith(u"/run/user/"_s) ||
                 path.contains(u"runtime-"_s),
             qPrintable(path));
}

// A place where no lock file can be made (its folder missing, unwritable or full) is passed
// over for the next one; a copy holding the lock in a later place still stops a second copy;
// when no place works the program runs, and says once that a second copy will not be stopped.
void TestSingleInstance::placesThatCannotHoldALock_data()
{
    QTest::addColumn<int>("unusable"); // how many of the places in front cannot hold a lock
    QTest::addColumn<int>("usable");   // how many after them can
    QTest::addRow("first place works") << 0 << 2;
    QTest::addRow("first fails, second works") << 1 << 1;
    QTest::addRow("two fail, third works") << 2 << 1;
    QTest::addRow("none works") << 3 << 0;
}

void TestSingleInstance::placesThatCannotHoldALock()
{
    QFETCH(int, unusable);
    QFETCH(int, usable);
    QTemporaryDir dir;
    // A regular file where a folder should be: no lock can be made under it, not even by root.
    QFile blocker(dir.filePath(u"not-a-folder"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList paths;
    for (int i = 0; i < unusable; ++i)
        paths.append(dir.filePath(u"not-a-folder/%1/rokutama.lock"_s.arg(i)));
    for (int i = 0; i < usable; ++i)
        paths.append(dir.filePath(u"place%1/rokutama.lock"_s.arg(i)));

    TestPrompts prompts;
    SingleInstance first(paths);
    QVERIFY(first.acquire(prompts));
    if (usable == 0) {
        QVERIFY(!first.isHeld());
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].icon, Prompts::Icon::Exclamation);
        QVERIFY(prompts.messages[0].text.contains(u"止められません"_s));
        return;
    }
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(first.heldPath(), paths[unusable]);
    SingleInstance second(paths);
    QVERIFY(!second.acquire(prompts));
    QCOMPARE(prompts.messageTexts(), QStringList{u"ロクタマは既に起動しています"_s});
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(HoldLockVariable)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"rokutama"_s);
        TestPrompts prompts;
        SingleInstance holder(qEnvironmentVariable(HoldLockVariable));
        if (!holder.acquire(prompts))
            return 1;
        fputs("locked\n", stdout);
        fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"rokutama"_s);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
