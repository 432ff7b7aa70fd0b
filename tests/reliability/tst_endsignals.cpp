// The built program ended by SIGTERM or SIGHUP, as a desktop that logs out ends it: it ends by
// that signal, gives up every lock (its journal's, the single-instance lock, the hand-over
// socket), and leaves what is to be recovered for the next start to offer, also when the
// signal comes while it asks whether to restore a journal of an earlier run.

#include "ProcessWatch.h"
#include "storage/Journal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace rokutama;

namespace {

constexpr int TimeoutMs = 30000;

// Every lock file and socket below `folder`.
QStringList locksBelow(const QString& folder)
{
    QStringList found;
    QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            found += locksBelow(path);
        else if (name.endsWith(u".lock"_s) || name.endsWith(u".socket"_s))
            found.append(path);
    }
    return found;
}

bool waitUntilIdle(qint64 pid)
{
    return testing::waitUntilIdle(pid, TimeoutMs, false);
}

} // namespace

class TestEndSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void endsWithoutLocks_data();
    void endsWithoutLocks();
    void duringTheRecoveryQuestion_data();
    void duringTheRecoveryQuestion();

private:
    void start(QProcess& program) const;
    QString recoveryFolder() const { return m_home->filePath(u"data/rokutama/recovery"_s); }
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestEndSignals::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir().mkpath(m_home->filePath(u"runtime"_s)));
    QVERIFY(QFile::setPermissions(m_home->filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestEndSignals::start(QProcess& program) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_home->filePath(u"runtime"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_home->filePath(u"cache"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_home->filePath(u"data"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, m_home->filePath(u"config"_s));
    env.insert(u"TMPDIR"_s, m_home->filePath(u"tmp"_s));
    QDir().mkpath(m_home->filePath(u"tmp"_s));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(ROKUTAMA_EXECUTABLE), {});
}

void TestEndSignals::endsWithoutLocks_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The run holds its journal's lock once the window is up; the signal ends it with every lock
// given up.
void TestEndSignals::endsWithoutLocks()
{
    QFETCH(int, signal);
    QProcess program;
    start(program);
    QVERIFY(program.waitForStarted(TimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(recoveryFolder()).entryList({u"*.journal.lock"_s}).isEmpty(),
                             TimeoutMs);
    QVERIFY(!locksBelow(m_home->path()).isEmpty());
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(TimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.exitCode(), signal);
    QCOMPARE(locksBelow(m_home->path()), QStringList());
}

void TestEndSignals::duringTheRecoveryQuestion_data()
{
    endsWithoutLocks_data();
}

// A journal left by an earlier run is offered; the signal comes while the question waits. The
// journal is neither restored nor put aside: the next start offers it again.
void TestEndSignals::duringTheRecoveryQuestion()
{
    QFETCH(int, signal);
    QString journalPath;
    {
        Journal earlier;
        QVERIFY(earlier.start(recoveryFolder(), u"test"_s));
        QVERIFY(earlier.setBase(QString()));
        earlier.setSyncMode(Journal::SyncMode::Immediate);
        JournalChange change;
        change.time = QDateTime::currentDateTimeUtc();
        PlayRecord record;
        record.field(Ymd) = u"00/02/27"_s;
        change.inserted.append({0, record});
        QVERIFY(earlier.appendChange(change));
        journalPath = earlier.path();
    } // ended as by a crash: the journal stays, its lock goes with the process
    QCOMPARE(Journal::findLeftOver(recoveryFolder()), QStringList{journalPath});

    QProcess program;
    start(program);
    QVERIFY(program.waitForStarted(TimeoutMs));
    QVERIFY2(waitUntilIdle(program.processId()), "the program never waited for its question");
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(TimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.exitCode(), signal);
    QCOMPARE(Journal::findLeftOver(recoveryFolder()), QStringList{journalPath});
    QCOMPARE(Journal::load(journalPath).changes.size(), 1);
    QCOMPARE(locksBelow(m_home->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_endsignals.moc"
