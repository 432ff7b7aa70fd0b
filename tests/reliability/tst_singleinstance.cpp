// The built program, started for real: a copy killed with SIGKILL does not keep the next one
// from starting, and of two copies started at the same moment exactly one runs. The copy that
// runs is the one that holds the lock file; a refused copy waits in its message box, which
// nobody answers on the offscreen platform, and never takes the lock.

#include "ProcessWatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int StartTimeoutMs = 30000;

class Program {
public:
    explicit Program(const QString& runtimeFolder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder);
        // Every place a copy may hold its lock is the test's own.
        env.insert(u"XDG_CACHE_HOME"_s, runtimeFolder + u"/cache"_s);
        env.insert(u"TMPDIR"_s, runtimeFolder + u"/tmp"_s);
        QDir(runtimeFolder).mkpath(u"tmp"_s);
        // The journal and the settings of the copies started here stay out of the user's own.
        env.insert(u"XDG_DATA_HOME"_s, runtimeFolder + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, runtimeFolder + u"/config"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }
    ~Program() { kill(); }

    void start() { m_process.start(QStringLiteral(ROKUTAMA_EXECUTABLE), {}); }
    bool started() { return m_process.waitForStarted(StartTimeoutMs); }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(StartTimeoutMs);
        }
    }

private:
    QProcess m_process;
};

// The process that holds the lock, or 0.
qint64 holder(const QString& lockPath)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host, app;
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

// Waits until one of `pids` holds the lock; returns it, or 0.
qint64 waitForHolder(const QString& lockPath, const QList<qint64>& pids)
{
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        const qint64 pid = holder(lockPath);
        if (pids.contains(pid))
            return pid;
        QThread::msleep(20);
    }
    return 0;
}

bool waitUntilIdle(qint64 pid)
{
    return rokutama::testing::waitUntilIdle(pid, StartTimeoutMs, true);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsAfterKilledCopy();
    void twoAtOnceEndWithOneRunning();

private:
    QTemporaryDir m_runtime;
    QString lockPath() const { return m_runtime.filePath(u"rokutama.lock"_s); }
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestSingleInstance::startsAfterKilledCopy()
{
    Program first(m_runtime.path());
    first.start();
    QVERIFY(first.started());
    QCOMPARE(waitForHolder(lockPath(), {first.pid()}), first.pid());
    first.kill();
    // The killed copy's lock stays behind on disk.
    QVERIFY(QFile::exists(lockPath()));

    Program next(m_runtime.path());
    next.start();
    QVERIFY(next.started());
    QCOMPARE(waitForHolder(lockPath(), {next.pid()}), next.pid());
    QVERIFY(next.running());
}

void TestSingleInstance::twoAtOnceEndWithOneRunning()
{
    for (int round = 0; round < 3; ++round) {
        QFile::remove(lockPath());
        Program a(m_runtime.path());
        Program b(m_runtime.path());
        a.start();
        b.start();
        QVERIFY(a.started() && b.started());
        const qint64 winnerPid = waitForHolder(lockPath(), {a.pid(), b.pid()});
        QVERIFY2(winnerPid != 0, "neither copy took the lock");
        Program& winner = winnerPid == a.pid() ? a : b;
        Program& loser = winnerPid == a.pid() ? b : a;

        QVERIFY2(waitUntilIdle(loser.pid()), "the second copy never settled");
        QCOMPARE(holder(lockPath()), winnerPid);
        QVERIFY(winner.running());

        // The refused copy made its decision: it does not take over when the winner goes away.
        winner.kill();
        QThread::msleep(300);
        QVERIFY(holder(lockPath()) != loser.pid());
    }
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "ProcessWatch.h"
#include "tst_singleinstance.moc"
