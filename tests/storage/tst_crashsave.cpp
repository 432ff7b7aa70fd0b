// A process that saves the data file again and again, alternating two diaries, is killed at
// random moments. Whenever it dies, the file on disk reads as a whole data file and is one of
// the two versions byte for byte.

#include "reliability/SampleFiles.h"
#include "storage/DataFile.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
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

constexpr int Kills = 200;

// What the saving child tells the parent, in memory both share.
struct Progress {
    std::atomic<int> saving{0};   // 1 while a save runs
    std::atomic<int> saves{0};    // saves finished
    std::atomic<int> failures{0}; // saves that did not report Written
};

[[noreturn]] void saveForever(const QString& path, const LedgerStore& a, const LedgerStore& b,
                              Progress* progress)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int i = 0;; ++i) {
        progress->saving = 1;
        const bool ok = DataFile::write(path, i % 2 ? b : a).ok();
        progress->saving = 0;
        if (!ok)
            ++progress->failures;
        ++progress->saves;
    }
}

} // namespace

class TstCrashSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileSaving();
};

void TstCrashSave::killedWhileSaving()
{
    const LedgerStore a = sampleLedger(1500, 3);
    const LedgerStore b = sampleLedger(1700, 4);
    QByteArray bytesA, bytesB;
    QVERIFY(DataFile::encode(a, bytesA).ok());
    QVERIFY(DataFile::encode(b, bytesB).ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"2000.dat"_s);
    QVERIFY(DataFile::write(path, a).ok());

    // Kill anywhere within a few saves' time.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(DataFile::write(path, b).ok());
    QVERIFY(DataFile::write(path, a).ok());
    const qint64 saveMicros = std::max<qint64>(200, timer.nsecsElapsed() / 2000);

    void* shared = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(shared != MAP_FAILED);
    auto* progress = new (shared) Progress;

    QRandomGenerator random(20000227);
    int insideSave = 0;
    int completedSaves = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        progress->saving = 0;
        progress->saves = 0;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            saveForever(path, a, b, progress);
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(qint64(1), 3 * saveMicros)));
        const bool wasSaving = progress->saving;
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        insideSave += wasSaving ? 1 : 0;
        completedSaves += progress->saves;

        const QByteArray now = fileBytes(path);
        QVERIFY2(now == bytesA || now == bytesB,
                 qPrintable(u"kill %1: the file holds %2 bytes, neither version"_s.arg(kill).arg(
                     now.size())));
        const DataFile::ReadResult read = DataFile::read(path);
        QCOMPARE(read.status, DataFile::ReadResult::Status::Read);
        QVERIFY(read.complete);
        QCOMPARE(read.entries.size(), now == bytesA ? a.size() : b.size());
    }
    QCOMPARE(progress->failures.load(), 0);
    ::munmap(shared, sizeof(Progress));

    // The kills must have hit saves in progress, or this proved nothing.
    QVERIFY2(insideSave > Kills / 10, qPrintable(u"only %1 kills hit a save"_s.arg(insideSave)));
    const int leftovers = int(folderEntries(dir.path()).size()) - 1;
    qInfo("%d kills survived, %d of them inside a save; %d saves completed in between; "
          "%d temporary files left beside the data file",
          Kills, insideSave, completedSaves, leftovers);
}

QTEST_GUILESS_MAIN(TstCrashSave)
#include "tst_crashsave.moc"
