// Only one copy runs: a second is refused with a message while the first holds the lock, a
// lock left by a copy that was killed does not block the next start, a copy is found in any of
// the places a lock may be, and folders or locks of other users are never taken for the user's.
#include "reliability/SampleFiles.h"
#include "reliability/Unprivileged.h"
#include "ui/TestPrompts.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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
    void defaultPlacesAreNotTheSharedTempFolder();
    void placesThatCannotHoldALock_data();
    void placesThatCannotHoldALock();
    void copyInAnyPlaceIsFound_data();
    void copyInAnyPlaceIsFound();
    void folderOthersMayWriteIsPassedOver_data();
    void folderOthersMayWriteIsPassedOver();
    void lockOfAnotherUserIsIgnored();

private:
    // Starts a child holding the lock in `lockPaths`; returns once it holds it.
    static bool startHolder(QProcess& child, const QStringList& lockPaths)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(HoldLockVariable), lockPaths.join(u'\n'));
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
    QVERIFY(startHolder(child, {lockPath}));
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
    QVERIFY(startHolder(child, {lockPath}));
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

// Every user may write into the temporary folder; a lock there could be anybody's.
void TestSingleInstance::defaultPlacesAreNotTheSharedTempFolder()
{
    const QStringList paths = SingleInstance::defaultLockPaths();
    QVERIFY(!paths.isEmpty());
    const QString temp = QFileInfo(QDir::tempPath()).absoluteFilePath();
    for (const QString& path : paths)
        QVERIFY2(QFileInfo(path).absolutePath() != temp, qPrintable(path));
    QVERIFY(paths.constLast().contains(QString::number(::geteuid())));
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

// A running copy is found wherever it holds its lock, also where the start looks first at a
// place that copy could not use when it started (the runtime folder was full then), and where
// the start cannot use a place the copy holds. The hand-over is offered first to the place
// where the copy was found.
void TestSingleInstance::copyInAnyPlaceIsFound_data()
{
    QTest::addColumn<QList<int>>("holder"); // the places the running copy could use
    QTest::addColumn<QList<int>>("start");  // the places the second start can use
    QTest::addColumn<int>("found");         // where the second start finds the copy
    QTest::addRow("both places, for both") << QList<int>{0, 1} << QList<int>{0, 1} << 0;
    QTest::addRow("copy only in the later place") << QList<int>{1} << QList<int>{0, 1} << 1;
    QTest::addRow("first place lost since") << QList<int>{0, 1} << QList<int>{1} << 1;
}

void TestSingleInstance::copyInAnyPlaceIsFound()
{
    QFETCH(QList<int>, holder);
    QFETCH(QList<int>, start);
    QFETCH(int, found);
    QTemporaryDir dir;
    const QStringList places{dir.filePath(u"runtime/rokutama.lock"_s),
                             dir.filePath(u"cache/rokutama.lock"_s)};
    // A place the start cannot use: a file stands where its folder would be.
    auto pick = [&](const QList<int>& usable) {
        QStringList paths;
        for (int i = 0; i < places.size(); ++i)
            paths.append(usable.contains(i) ? places[i]
                                            : dir.filePath(u"file/%1/rokutama.lock"_s.arg(i)));
        return paths;
    };
    QVERIFY(testing::putFile(dir.filePath(u"file"_s), "x"));
    QProcess child;
    QVERIFY(startHolder(child, pick(holder)));

    TestPrompts prompts;
    SingleInstance second(pick(start));
    QStringList offered;
    QVERIFY(!second.acquire(prompts, nullptr, [&](const QString& server) {
        offered.append(server);
        return false;
    }));
    QCOMPARE(prompts.messageTexts(), QStringList{u"ロクタマは既に起動しています"_s});
    QVERIFY(!second.isHeld());
    QVERIFY(!offered.isEmpty());
    QCOMPARE(offered.constFirst(), SingleInstance::serverName(places[found]));
    // The places the refused start had taken are given up again.
    child.kill();
    child.waitForFinished();
    prompts.reset();
    SingleInstance next(places);
    QVERIFY(next.acquire(prompts));
    QCOMPARE(next.heldPaths(), places);
}

// A folder that another user could write into (the shared temporary folder, a group's) or
// that is not the user's, or a link in a folder's place, never holds the lock: the next place
// does, and nothing is made in the refused one.
void TestSingleInstance::folderOthersMayWriteIsPassedOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sticky, writable by all") << u"sticky"_s;
    QTest::newRow("writable by the group") << u"group"_s;
    QTest::newRow("a link to a folder") << u"link"_s;
    QTest::newRow("another user's") << u"other"_s;
}

void TestSingleInstance::folderOthersMayWriteIsPassedOver()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString refused = dir.filePath(u"refused"_s);
    const QString target = dir.filePath(u"target"_s);
    if (kind == u"link"_s) {
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::link(target, refused));
    } else {
        QVERIFY(QDir().mkdir(refused));
    }
    if (kind == u"sticky"_s)
        QVERIFY(::chmod(QFile::encodeName(refused).constData(), 01777) == 0);
    if (kind == u"group"_s)
        QVERIFY(::chmod(QFile::encodeName(refused).constData(), 0770) == 0);
    if (kind == u"other"_s) {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QFile::setPermissions(refused, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
        QVERIFY(testing::giveToNobody(refused));
    }
    const QString next = dir.filePath(u"next/rokutama.lock"_s);
    TestPrompts prompts;
    SingleInstance instance(QStringList{refused + u"/rokutama.lock"_s, next});
    QVERIFY(instance.acquire(prompts));
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(instance.heldPaths(), QStringList{next});
    QVERIFY(testing::folderEntries(refused).isEmpty());
    QVERIFY(!SingleInstance::isPrivateFolder(refused));
    QVERIFY(SingleInstance::isPrivateFolder(QFileInfo(next).absolutePath()));
}

// A live process of another user holding a lock is not a copy of the user's: the start goes
// on, in the next place (whose lock is the file's owner is faked here).
void TestSingleInstance::lockOfAnotherUserIsIgnored()
{
    QTemporaryDir dir;
    const QString theirs = dir.filePath(u"shared/rokutama.lock"_s);
    const QString mine = dir.filePath(u"mine/rokutama.lock"_s);
    QProcess child;
    QVERIFY(startHolder(child, {theirs}));
    SingleInstance::overrideOwnerCheck([&](const QString& path) { return path != theirs; });
    TestPrompts prompts;
    SingleInstance instance(QStringList{theirs, mine});
    const bool acquired = instance.acquire(prompts, nullptr, [](const QString&) {
        qWarning("handed over to another user's process");
        return true;
    });
    SingleInstance::overrideOwnerCheck({});
    QVERIFY(acquired);
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(instance.heldPaths(), QStringList{mine});
    child.kill();
    child.waitForFinished();
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(HoldLockVariable)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"rokutama"_s);
        TestPrompts prompts;
        SingleInstance holder(qEnvironmentVariable(HoldLockVariable).split(u'\n'));
        if (!holder.acquire(prompts) || !holder.isHeld())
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
