// The main window with a change not saved, ended by SIGTERM or SIGHUP (a desktop that logs
// out), idle or while the exit's save question waits: the process ends by the signal, the
// journal of the change stays for the next start to offer, and its lock is given up.
#include "MainWindowFixture.h"
#include "storage/Journal.h"
#include "ui/QtPrompts.h"
#include "ui/main/EndSignals.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// Run as a child with this variable set (to a folder), the test program runs a main window
// there, registers one entry and says "changed"; with "ask" after the folder, it then asks to
// end the program, which asks whether to save.
const char ChildVariable[] = "ROKUTAMA_TEST_END_CHILD";
constexpr int TimeoutMs = 30000;

int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList how = qEnvironmentVariable(ChildVariable).split(u'\n');
    const QString folder = how.constFirst();
    Clock::setSource([] { return MainWindowFixture::fixedNow(); });
    ProgramFolder::overridePath(folder);
    RecentFiles::overrideSettingsPath(folder + u"/rokutama.conf"_s);
    DiaryHistory::overrideJournalFolder(folder + u"/recovery"_s);
    EndSignals endSignals;
    int endedBy = 0;
    {
        QtPrompts prompts; // real message boxes: a question waits in an event loop of its own
        FrmMain frm(prompts);
        frm.startUp();
        frm.show();
        EntryPanel& panel = *frm.panel();
        panel.dateBox()->setText(u"00/02/27"_s);
        panel.investmentBox()->setText(u"1000"_s);
        panel.exchangeBox()->setText(u"500"_s);
        panel.registerButton()->click();
        if (frm.ledger().rowCount() != 1)
            return 1;
        std::fputs("changed\n", stdout);
        std::fflush(stdout);
        if (how.size() > 1)
            QTimer::singleShot(0, &frm, [&frm] { frm.askToEnd(); });
        QApplication::exec();
        endedBy = endSignals.received();
    }
    if (endedBy != 0)
        EndSignals::endBy(endedBy);
    return 3; // ended otherwise than by the signal
}

} // namespace

class TestEndSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void journalStaysAndLockGoes_data();
    void journalStaysAndLockGoes();
};

void TestEndSignals::journalStaysAndLockGoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("asking");
    QTest::newRow("SIGTERM, idle") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP, idle") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM, at the save question") << int(SIGTERM) << true;
}

void TestEndSignals::journalStaysAndLockGoes()
{
    QFETCH(int, signal);
    QFETCH(bool, asking);
    QTemporaryDir dir;
    const QString recovery = dir.filePath(u"recovery"_s);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), asking ? dir.path() + u"\nask"_s : dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(TimeoutMs));
    QVERIFY(child.waitForReadyRead(TimeoutMs));
    QVERIFY(child.readAll().startsWith("changed"));
    QTRY_COMPARE_WITH_TIMEOUT(QDir(recovery).entryList({u"*.journal"_s}).size(), 1, TimeoutMs);
    QVERIFY(!QDir(recovery).entryList({u"*.lock"_s}).isEmpty());
    if (asking)
        QTest::qWait(300); // the question is up by now (were it not, the outcome is the same)

    ::kill(pid_t(child.processId()), signal);
    QVERIFY(child.waitForFinished(TimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signal);
    QCOMPARE(QDir(recovery).entryList({u"*.lock"_s}), QStringList());
    const QStringList left = Journal::findLeftOver(recovery);
    QCOMPARE(left.size(), 1);
    const Journal::Loaded journal = Journal::load(left.constFirst());
    QVERIFY2(journal.ok(), qPrintable(journal.error));
    QCOMPARE(journal.changes.size(), 1);
    QCOMPARE(journal.changes[0].inserted.size(), 1);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestEndSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endsignals.moc"
