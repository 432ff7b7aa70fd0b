// Saves that fail at every step: the file on disk is always the old version or the new one, the
// failure is reported as a full disk or as another error as its cause was, and a retry goes
// through. Also a real full filesystem, where Qt's own buffered writes run out of space.

#include "SmallFilesystem.h"
#include "TestFileOps.h"
#include "reliability/SampleFiles.h"
#include "storage/DataFile.h"
#include "storage/NameListFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

namespace {

// The data file appears twice because its writer takes a flag to keep a backup of the file it
// replaces; the name list has no such flag.
enum class Target { DataFile, DataFileKeepingBackup, NameList };

// The old and the new version of one of the program's files.
struct Versions {
    // Chooses the fields that matter: a name list uses the shops, the two data file cases use the
    // entries. The bytes are what the file on disk must equal after a save of either version.
    Target target;
    LedgerStore oldEntries, newEntries;
    QStringList oldShops, newShops;
    QByteArray oldBytes, newBytes;

    // Passes ops through to the writer. The tests hand in a TestFileOps to record or disturb the
    // steps, and nullptr for a save without it.
    WriteResult save(const QString& path, bool newVersion, FileOps* ops) const
    {
        switch (target) {
        case Target::DataFile:
        case Target::DataFileKeepingBackup:
            return DataFile::write(path, newVersion ? newEntries : oldEntries,
                                   target == Target::DataFileKeepingBackup, ops);
        // The two versions differ in the path stored in the list as well as in the shops; the last
        // list is the same in both.
        case Target::NameList:
            return NameListFile::write(path, newVersion ? u"/新しい/2001.dat"_s : u"/2000.dat"_s,
                                       newVersion ? newShops : oldShops, {u"海物語"_s}, ops);
        }
        // Reached only if target holds a value outside the enum.
        return {};
    }
};

QStringList manyNames(int count, const QString& stem)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(u"%1%2"_s.arg(stem).arg(i));
    return names;
}

// The new data file is larger than one write of the writer, so that a save takes several.
Versions versions(Target target, qsizetype newEntries = 12000)
{
    // A name list does not use newEntries as a count: 40 gives 300 shops and any other value, 0
    // included, gives 8000. A new row that wants a small list therefore has to pass exactly 40.
    Versions v;
    v.target = target;
    if (target == Target::NameList) {
        v.oldShops = manyNames(3, u"旧店"_s);
        v.newShops = manyNames(newEntries == 40 ? 300 : 8000, u"新宿店"_s);
        // The expected bytes of a name list are read back from two undisturbed saves in a folder
        // of their own, whereas those of a data file come straight from the encoder.
        QTemporaryDir scratch;
        const QString path = scratch.filePath(u"parafile"_s);
        v.save(path, false, nullptr);
        v.oldBytes = fileBytes(path);
        v.save(path, true, nullptr);
        v.newBytes = fileBytes(path);
    } else {
        v.oldEntries = sampleLedger(3, 1);
        v.newEntries = sampleLedger(newEntries, 2);
        DataFile::encode(v.oldEntries, v.oldBytes);
        DataFile::encode(v.newEntries, v.newBytes);
    }
    return v;
}

QString fileName(Target target)
{
    return target == Target::NameList ? u"parafile"_s : u"2000.dat"_s;
}

// Empties the folder first, so that a backup left by the round before is not taken for one made by
// the next save.
void startFrom(const QString& folder, const QString& path, const QByteArray& bytes)
{
    for (const QString& entry : folderEntries(folder))
        QFile::remove(folder + u'/' + entry);
    QVERIFY(putFile(path, bytes));
}

} // namespace

// Lets the two types be columns of test data that QFETCH can read. The macro has to stand outside
// any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(rokutama::WriteResult::Status)

class TestSaveFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once per
    // row, so the names must change together.
    void faultAtEveryStep_data();
    void faultAtEveryStep();
    void silentShortWriteIsNotReportedWritten_data();
    void silentShortWriteIsNotReportedWritten();
    void realFullDisk_data();
    void realFullDisk();
};

void TestSaveFaults::faultAtEveryStep_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("error");
    QTest::addColumn<WriteResult::Status>("reported");
    const auto full = WriteResult::Status::DiskFull;
    const auto failed = WriteResult::Status::Failed;
    // The same steps are failed with two causes: ENOSPC must come back as DiskFull, EIO as Failed.
    QTest::newRow("data file, disk full") << Target::DataFile << ENOSPC << full;
    QTest::newRow("data file, I/O error") << Target::DataFile << EIO << failed;
    QTest::newRow("data file with backup, disk full")
        << Target::DataFileKeepingBackup << ENOSPC << full;
    QTest::newRow("data file with backup, I/O error")
        << Target::DataFileKeepingBackup << EIO << failed;
    QTest::newRow("name list, disk full") << Target::NameList << ENOSPC << full;
    QTest::newRow("name list, I/O error") << Target::NameList << EIO << failed;
}

void TestSaveFaults::faultAtEveryStep()
{
    QFETCH(Target, target);
    QFETCH(int, error);
    QFETCH(WriteResult::Status, reported);
    const Versions v = versions(target);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(target));
    const QString backup = path + u".bak"_s;

    // The steps of a save that goes through.
    startFrom(dir.path(), path, v.oldBytes);
    // With no fault set, this run just records the steps, which become the list of places to fail
    // below.
    TestFileOps probe;
    QVERIFY(v.save(path, true, &probe).ok());
    const QList<Step> steps = probe.steps;
    QVERIFY(steps.contains(Step::SyncFolder));
    if (target != Target::NameList)
        QVERIFY2(steps.count(Step::Write) > 1, "the new data file should take several writes");
    // Counted from 1 like k. If the last Commit is at index 5, renameAt is 6: a fault at step 5
    // must leave the old file, one at step 7 the new one, and step 6 depends on how it fails.
    const int renameAt = int(steps.lastIndexOf(Step::Commit)) + 1;

    int injected = 0;
    for (int k = 1; k <= steps.size(); ++k) {
        // Each step is refused once; a write is also cut short and a commit also fails after its
        // rename. A save of 8 steps with 3 writes and 1 commit thus gives 12 fault points.
        QList<How> hows{How::Refuse};
        if (steps[k - 1] == Step::Write)
            hows.append(How::Short);
        if (steps[k - 1] == Step::Commit)
            hows.append(How::AfterRename);
        for (How how : hows) {
            const QByteArray context =
                "step " + QByteArray::number(k) + " of " + QByteArray::number(steps.size()) + " (" +
                stepName(steps[k - 1]) + ", how " + QByteArray::number(int(how)) + ")";
            startFrom(dir.path(), path, v.oldBytes);
            TestFileOps ops;
            ops.failStep(k, error, how);
            const WriteResult r = v.save(path, true, &ops);
            ++injected;

            // An error is expected even where the new file is already in place, such as when
            // syncing the folder fails after the rename.
            QVERIFY2(r.status == reported, context);
            QVERIFY2(!r.error.isEmpty(), context);
            const bool renamed = k > renameAt || (k == renameAt && how == How::AfterRename);
            QVERIFY2(fileBytes(path) == (renamed ? v.newBytes : v.oldBytes), context);
            // Nothing is left behind but the file and its backup.
            QStringList expected{fileName(target)};
            // Whether a backup exists yet depends on the step that failed, so both are accepted;
            // but if there is one, it must be complete and the target must be the one that asks
            // for it.
            if (QFile::exists(backup)) {
                QVERIFY2(target == Target::DataFileKeepingBackup, context);
                QVERIFY2(fileBytes(backup) == v.oldBytes, context);
                expected.append(fileName(target) + u".bak"_s);
            }
            QVERIFY2(folderEntries(dir.path()) == expected, context);

            // Retry, as the window does after a failure: the same save goes through, and the
            // backup still holds the file as it was before the first attempt, also when that
            // attempt had already put the new file in place.
            QVERIFY2(v.save(path, true, nullptr).ok(), context);
            QVERIFY2(fileBytes(path) == v.newBytes, context);
            // The hard case is a fault after the rename: the retry then finds the new bytes at
            // path, and copying those over the backup would lose the old version.
            if (target == Target::DataFileKeepingBackup)
                QVERIFY2(fileBytes(backup) == v.oldBytes, context + ", after the retry");
        }
    }
    // Reached only when all fault points passed, since a failing QVERIFY2 returns from the test at
    // once.
    qInfo("%d fault points injected over %d steps, every one survived", injected,
          int(steps.size()));
}

void TestSaveFaults::silentShortWriteIsNotReportedWritten_data()
{
    QTest::addColumn<Target>("target");
    QTest::newRow("data file") << Target::DataFile;
    QTest::newRow("name list") << Target::NameList;
}

void TestSaveFaults::silentShortWriteIsNotReportedWritten()
{
    QFETCH(Target, target);
    // 50 entries suffice for the data file; the name list still gets its 8000 shops.
    const Versions v = versions(target, 50);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName(target));
    QVERIFY(putFile(path, v.oldBytes));
    TestFileOps ops;
    ops.halfWritesSilently = true;
    const WriteResult r = v.save(path, true, &ops);
    // The exact status matters: the save must fail, and not as a full disk.
    QCOMPARE(r.status, WriteResult::Status::Failed);
    QVERIFY(fileBytes(path) != v.newBytes);
}

void TestSaveFaults::realFullDisk_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<qsizetype>("entries");
    // If mayFit is false, a reported success is an error; if mustFit is true, a reported failure
    // is. With mayFit alone, either outcome passes, provided the file matches it.
    QTest::addColumn<bool>("mayFit");
    QTest::addColumn<bool>("mustFit");
    QTest::addColumn<bool>("fillUp");
    // 64 KiB in all, the old file takes one page of it; an entry takes about 90 bytes. On a
    // disk already full a small file fails only when Qt flushes its buffer.
    QTest::newRow("data file, a quarter of the space")
        << Target::DataFile << qsizetype(180) << true << true << false;
    // 690 entries come to about 62,100 bytes of 65,536, too close to call with the old file still
    // there; 760 come to about 68,400 and cannot fit.
    QTest::newRow("data file, about all the space")
        << Target::DataFile << qsizetype(690) << true << false << false;
    QTest::newRow("data file, a little more")
        << Target::DataFile << qsizetype(760) << false << false << false;
    QTest::newRow("data file, far more")
        << Target::DataFile << qsizetype(3000) << false << false << false;
    QTest::newRow("data file with backup, far more")
        << Target::DataFileKeepingBackup << qsizetype(3000) << false << false << false;
    QTest::newRow("data file, small, disk already full")
        << Target::DataFile << qsizetype(40) << false << false << true;
    // 0 is not an empty list here: versions() turns it into 8000 shops.
    QTest::newRow("name list, far more")
        << Target::NameList << qsizetype(0) << false << false << false;
    QTest::newRow("name list, disk already full")
        << Target::NameList << qsizetype(40) << false << false << true;
}

void TestSaveFaults::realFullDisk()
{
    // Where mounting is not possible, the test is handed on by name and nothing below runs in this
    // call. The string must match the slot's name.
    if (!canMount())
        return runInUserNamespace("realFullDisk");

    QFETCH(Target, target);
    QFETCH(qsizetype, entries);
    QFETCH(bool, mayFit);
    QFETCH(bool, mustFit);
    QFETCH(bool, fillUp);
    const Versions v = versions(target, entries);
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed before the folder it is mounted on is removed.
    SmallFilesystem fs(dir.path());
    if (!fs.mounted())
        QSKIP(qPrintable(u"cannot mount a tmpfs here: "_s +
                         QString::fromLocal8Bit(strerror(fs.error()))));
    const QString path = dir.filePath(fileName(target));
    QVERIFY(v.save(path, false, nullptr).ok());
    QCOMPARE(fileBytes(path), v.oldBytes);
    QStringList expected{fileName(target)};
    // Done after the old version is saved, as that needs room too. The filler file then belongs to
    // the expected contents of the folder.
    if (fillUp) {
        SmallFilesystem::fillUp(dir.path());
        expected.append(u"filler"_s);
    }

    const WriteResult r = v.save(path, true, nullptr);
    qInfo("%lld bytes on a 64 KiB filesystem: %s", qlonglong(v.newBytes.size()),
          r.ok() ? "written" : qPrintable(r.error));
    // A save that went through ends the test here; the checks below are for a failed one.
    if (r.ok()) {
        QVERIFY2(mayFit, "reported as written, but it cannot fit");
        QCOMPARE(fileBytes(path), v.newBytes);
        return;
    }
    QVERIFY2(!mustFit, qPrintable(r.error));
    QCOMPARE(r.status, WriteResult::Status::DiskFull);
    QCOMPARE(fileBytes(path), v.oldBytes);
    if (QFile::exists(path + u".bak"_s)) {
        QCOMPARE(fileBytes(path + u".bak"_s), v.oldBytes);
        expected.append(fileName(target) + u".bak"_s);
    }
    // The lists are compared in order, and the names were appended as they came up: "parafile"
    // then "filler" has to become "filler", "parafile".
    expected.sort();
    QCOMPARE(folderEntries(dir.path()), expected);

    // The user makes room and tries again.
    QVERIFY(fs.grow());
    QVERIFY(v.save(path, true, nullptr).ok());
    QCOMPARE(fileBytes(path), v.newBytes);
}

// Needs no GUI application. The moc file is included below because the Q_OBJECT class is defined
// in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
