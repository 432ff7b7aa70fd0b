// The real program's window, killed with SIGKILL at random points while it registers, modifies,
// deletes and saves: started again, it offers what the run left unsaved, and the diary comes
// back exactly, totals included, as it stood after the last change the run finished (or the
// one it was in the middle of).
#include "SmallFilesystem.h"
#include "ledger/Clock.h"
#include "storage/ProgramFolder.h"
#include "ui/TestPrompts.h"
#include "ui/main/DiaryHistory.h"
#include "ui/main/EntryListView.h"
#include "ui/main/EntryPanel.h"
#include "ui/main/FrmMain.h"
#include "ui/main/RecentFiles.h"
#include "ui/main/TotalsPanel.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

namespace {

const char ChildVariable[] = "ROKUTAMA_TEST_KILL_CHILD";
const char FullChildVariable[] = "ROKUTAMA_TEST_FULL_CHILD";
constexpr int Kills = 8;
constexpr int ReferenceSteps = 1500;

// One main window on a fixed day in `folder`, as a run of the program would have it.
struct Run {
    explicit Run(const QString& folder) : folder(folder)
    {
        Clock::setSource([] { return QDateTime(QDate(2000, 2, 27), QTime(9, 30)); });
        ProgramFolder::overridePath(folder);
        RecentFiles::overrideSettingsPath(folder + u"/rokutama.conf"_s);
        DiaryHistory::overrideJournalFolder(folder + u"/recovery"_s);
        frm = std::make_unique<FrmMain>(prompts);
        frm->startUp();
        frm->show();
    }
    ~Run()
    {
        frm.reset();
        Clock::setSource({});
        ProgramFolder::overridePath({});
        RecentFiles::overrideSettingsPath({});
        DiaryHistory::overrideJournalFolder({});
    }

    void trigger(const char* name)
    {
        frm->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }

    // Step i of a fixed story of changes: mostly registrations, with modifications,
    // deletions and saves among them.
    void step(int i)
    {
        const qsizetype rows = frm->ledger().rowCount();
        EntryPanel& panel = *frm->panel();
        if (i % 7 == 6 && rows > 0) {
            frm->allEntriesList()->selectRow(int(i % rows));
            trigger("wdel");
        } else if (i % 5 == 4 && rows > 0) {
            const int row = int((i * 3) % rows);
            QTableView* list = frm->allEntriesList();
            const QModelIndex index = list->model()->index(row, 0);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            panel.investmentBox()->setText(QString::number(500 + i));
            panel.registerButton()->click();
        } else if (i % 10 == 9) {
            prompts.fileNames.enqueue(folder + u"/year.dat"_s);
            trigger("mwrite");
            prompts.reset();
        } else {
            panel.dateBox()->setText(u"00/%1/%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0'))
                                         .arg(1 + i % 28, 2, 10, QChar(u'0')));
            panel.investmentBox()->setText(QString::number(1000 + i));
            panel.exchangeBox()->setText(QString::number((i * 37) % 5000));
            panel.registerButton()->click();
        }
    }

    // Every text of the diary and the year total, hashed.
    QByteArray snapshot() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const LedgerStore& store = frm->ledger().store();
        for (qsizetype row = 0; row < store.size(); ++row)
            for (int f = 0; f < FieldCount; ++f)
                hash.addData((store.field(row, f) + u'|').toUtf8());
        hash.addData(frm->totals().yearTotalLabel()->text().toUtf8());
        return hash.result().toHex();
    }

    QString folder;
    TestPrompts prompts;
    std::unique_ptr<FrmMain> frm;
};

// The child: the story, as fast as it goes, telling after each step what the diary holds.
int runChild(const QString& folder)
{
    Run run(folder);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        run.step(i);
        std::printf("done %d %s\n", i, run.snapshot().constData());
        std::fflush(stdout);
    }
}

enum class Restart { DiskFull, RoomMade, SavedAgainUnchanged };

// The child of a full recovery folder: saves a diary, makes one change, fills the recovery
// folder up and goes on making changes until the journal can take no more and says so.
int runFullChild(const QString& folder)
{
    Run run(folder);
    run.step(0);
    run.prompts.fileNames.enqueue(folder + u"/year.dat"_s);
    run.trigger("mwrite");
    run.prompts.reset();
    QTest::qWait(20); // the journal starts once the window is painted
    run.step(1);
    SmallFilesystem::fillUp(folder + u"/recovery"_s);
    for (int i = 2; i < 400; ++i) {
        if (i % 10 == 9)
            continue; // no saves: a save would make room
        run.step(i);
        const bool told = !run.prompts.messages.isEmpty();
        std::printf("done %d %s %d\n", i, run.snapshot().constData(), told ? 1 : 0);
        std::fflush(stdout);
        if (told)
            break;
    }
    std::fputs("waiting\n", stdout);
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

} // namespace

Q_DECLARE_METATYPE(Restart)

class TestRecoveryKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAtRandomPoints();
    void killedWithTheRecoveryFolderFull_data();
    void killedWithTheRecoveryFolderFull();
};

void TestRecoveryKill::killedAtRandomPoints()
{
    // What the diary holds after each step, from a run that is not killed.
    QList<QByteArray> reference;
    {
        QTemporaryDir dir;
        Run run(dir.path());
        reference.append(run.snapshot()); // before the first step
        for (int i = 0; i < ReferenceSteps; ++i) {
            run.step(i);
            reference.append(run.snapshot());
        }
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    int recovered = 0, lost = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QTest::qSleep(int(random.bounded(20, 600)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        int last = -1;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "done") {
                last = parts[1].toInt();
                QCOMPARE(parts[2], reference.value(last + 1));
            }
        }
        QVERIFY2(last + 2 < reference.size(), "the child outran the reference");

        Run again(dir.path());
        const QByteArray now = again.snapshot();
        const bool asFinished = now == reference[last + 1];
        const bool withTheNext = now == reference[last + 2];
        QVERIFY2(asFinished || withTheNext,
                 qPrintable(u"seed %1, kill %2 after step %3"_s.arg(seed).arg(kill).arg(last)));
        recovered += last + 1 + (withTheNext ? 1 : 0);
        lost += 0;
        QVERIFY(again.frm->isVisible());
    }
    qInfo("kills %d, changes recovered %d, lost %d (seed %u)", Kills, recovered, lost, seed);
}

void TestRecoveryKill::killedWithTheRecoveryFolderFull_data()
{
    QTest::addColumn<Restart>("restart");
    QTest::newRow("disk still full") << Restart::DiskFull;
    QTest::newRow("room made first") << Restart::RoomMade;
    QTest::newRow("file saved again unchanged meanwhile") << Restart::SavedAgainUnchanged;
}

// The recovery folder fills up while the diary is changed; the run is killed. The next start
// offers what the journal holds, whether the disk is still full or not, and the diary comes
// back as it stood after the last change the journal took (the user was told that recovery
// stopped there).
void TestRecoveryKill::killedWithTheRecoveryFolderFull()
{
    if (!canMount())
        return runInUserNamespace("killedWithTheRecoveryFolderFull");
    QFETCH(Restart, restart);
    QTemporaryDir dir;
    const QString recovery = dir.filePath(u"recovery"_s);
    QVERIFY(QDir().mkpath(recovery));
    SmallFilesystem fs(recovery);
    if (!fs.mounted())
        QSKIP("cannot mount a tmpfs here");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FullChildVariable), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    while (!out.contains("waiting\n") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    // The snapshot after each step, and the step at which the journal said it was full.
    QMap<int, QByteArray> after;
    int told = -1;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 4 && parts[0] == "done") {
            after[parts[1].toInt()] = parts[2];
            if (parts[3] == "1")
                told = parts[1].toInt();
        }
    }
    QVERIFY2(told > 2, out.constData());
    const QByteArray journalled = std::prev(after.find(told)).value();

    if (restart == Restart::RoomMade)
        QVERIFY(fs.grow());
    if (restart == Restart::SavedAgainUnchanged) {
        // A start that did not see the journal, and a save of what it read.
        const QString path = dir.filePath(u"year.dat"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QVERIFY(QFile::remove(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QVERIFY(fs.grow());
    }
    // Whether the start offered the journal; never that the file was rewritten.
    const auto offered = [](const TestPrompts& prompts) {
        bool asked = false;
        for (const TestPrompts::Message& m : prompts.messages) {
            if (m.text.contains(u"書き換えられている"_s))
                return false;
            asked = asked ||
                    (m.icon == Prompts::Icon::Question &&
                     m.text.startsWith(u"前回、保存しないまま終了したときの変更が残っています"_s));
        }
        return asked;
    };
    {
        Run again(dir.path());
        QVERIFY2(offered(again.prompts), qPrintable(again.prompts.messageTexts().join(u"／"_s)));
        QCOMPARE(again.snapshot(), journalled);
        // Ended again without saving (the window is not closed): with the disk full, this run's
        // journal could not take the changes, so the one they came from stays.
    }
    if (restart == Restart::DiskFull) {
        QVERIFY(fs.grow());
        Run third(dir.path());
        QVERIFY2(offered(third.prompts), qPrintable(third.prompts.messageTexts().join(u"／"_s)));
        QCOMPARE(third.snapshot(), journalled);
    }
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(FullChildVariable)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runFullChild(qEnvironmentVariable(FullChildVariable));
    }
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runChild(qEnvironmentVariable(ChildVariable));
    }
    QApplication app(argc, argv);
    TestRecoveryKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recoverykill.moc"
