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

#include "tst_SingleInstance.moc"
