// A process that saves a file again and again, alternating two versions, is killed at random
// moments. Whenever it dies, the file on disk reads as a whole and is one of the two versions
// byte for byte.

#include "reliability/SampleFiles.h"
#include "storage/DataFile.h"
#include "storage/NameListFile.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

namespace {

// What the saving child tells the parent, in memory both share.
struct Progress {
    std::atomic<int> saving{0};   // 1 while a save runs
    std::atomic<int> saves{0};    // saves finished
    std::atomic<int> failures{0}; // saves that did not report Written
};

// Version 0 or 1 of one of the program's files.
struct Subject {
    std::function<WriteResult(int version)> save;
    std::function<bool(int version)> readsBack; // the file reads whole, as that version
    QByteArray bytes[2];
};

[[noreturn]] void saveForever(const Subject& subject, Progress* progress)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int i = 0;; ++i) {
        progress->saving = 1;
        const bool ok = subject.save((i + 1) % 2).ok(); // the file holds version 0 at first
        progress->saving = 0;
        if (!ok)
            ++progress->failures;
        ++progress->saves;
    }
}

} // namespace

class TestCrashSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving_data();
    void killedWhileSaving();
};

void TestCrashSave::killedWhileSaving_data()
{
    QTest::addColumn<bool>("dataFile");
    QTest::addColumn<int>("kills");
    QTest::newRow("data file") << true << 200;
    QTest::newRow("name list") << false << 100;
}

void TestCrashSave::killedWhileSaving()
{
    QFETCH(bool, dataFile);
    QFETCH(int, kills);
    QTemporaryDir dir;
    const QString path = dir.filePath(dataFile ? u"2000.dat"_s : u"parafile"_s);
    const LedgerStore entries[2] = {sampleLedger(1500, 3), sampleLedger(1700, 4)};
    const QStringList shops[2] = {{u"新宿店"_s, u"駅前"_s},
                                  {u"ﾊﾟﾁﾝｺ ABC"_s, u"新宿店"_s, u"本店"_s}};
    const QStringList models[2] = {QStringList(3000, u"海物語"_s), QStringList(3500, u"XYZ"_s)};
    const QString lastFiles[2] = {u"/2000.dat"_s, u"/2001.dat"_s};
    Subject subject;
    if (dataFile) {
        subject.save = [&](int v) { return DataFile::write(path, entries[v]); };
        subject.readsBack = [&](int v) {
            const DataFile::ReadResult r = DataFile::read(path);
            return r.status == DataFile::ReadResult::Status::Read && r.complete &&
                   r.entries.size() == entries[v].size();
        };
    } else {
        subject.save = [&](int v) {
            return NameListFile::write(path, lastFiles[v], shops[v], models[v]);
        };
        subject.readsBack = [&](int v) {
            const NameListFile::Contents c = NameListFile::read(path);
            return c.lastFile == lastFiles[v] && c.shops == shops[v] && c.models == models[v];
        };
    }
    for (int v : {1, 0}) {
        QVERIFY(subject.save(v).ok());
        subject.bytes[v] = fileBytes(path);
    }
    QVERIFY(subject.bytes[0] != subject.bytes[1]);

    // How long one save takes here.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(subject.save(1).ok());
    QVERIFY(subject.save(0).ok());
    const qint64 saveMicros = std::max<qint64>(200, timer.nsecsElapsed() / 2000);

    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(shared != MAP_FAILED);
    auto* progress = new (shared) Progress;

    QRandomGenerator random(20000227);
    int insideSave = 0;
    int completedSaves = 0;
    int seen[2] = {0, 0};
    for (int kill = 0; kill < kills; ++kill) {
        progress->saving = 0;
        progress->saves = 0;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            saveForever(subject, progress);
        // Let the child finish none, one or two saves first, however slow the machine is
        // just now, so that both versions are on disk at some kills; then kill it within
        // about a save's time.
        const int before = int(random.bounded(3));
        QElapsedTimer waited;
        waited.start();
        while (progress->saves < before && progress->failures == 0 && waited.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(qint64(1), 2 * saveMicros)));
        const bool wasSaving = progress->saving;
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        insideSave += wasSaving ? 1 : 0;
        completedSaves += progress->saves;

        const QByteArray now = fileBytes(path);
        const int version = now == subject.bytes[0] ? 0 : now == subject.bytes[1] ? 1 : -1;
        QVERIFY2(version >= 0,
                 qPrintable(u"kill %1: the file holds %2 bytes, neither version"_s.arg(kill).arg(
                     now.size())));
        QVERIFY2(subject.readsBack(version), qPrintable(u"kill %1"_s.arg(kill)));
        ++seen[version];
    }
    QCOMPARE(progress->failures.load(), 0);
    ::munmap(shared, sizeof(Progress));

    // The kills must have hit saves in progress and left both versions, or this proved little.
    QVERIFY2(insideSave > kills / 10, qPrintable(u"only %1 kills hit a save"_s.arg(insideSave)));
    QVERIFY2(seen[0] > 0 && seen[1] > 0, "every kill found the same version");
    const int leftovers = int(folderEntries(dir.path()).size()) - 1;
    qInfo("%d kills survived, %d of them inside a save; %d saves completed in between; "
          "versions found %d / %d; %d temporaries (NAME.XXXXXX) left beside the file",
          kills, insideSave, completedSaves, seen[0], seen[1], leftovers);
}

QTEST_GUILESS_MAIN(TestCrashSave)
#include "tst_crashsave.moc"
