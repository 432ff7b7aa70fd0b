/*
 * Checks the atomic file write: new bytes are made beside the old file, renamed over it and read
 * back before the save counts as done. The tests pass either whole byte arrays or a source that
 * makes its blocks one by one, and a file operations object that counts steps, makes one fail or
 * runs a hook before it. After each attempt they look at the result, at the bytes on disk and
 * often at the folder, where no temporary file may remain. A failure before the rename must leave
 * the old file; one after it leaves the new file but is still reported.
 */
#include "TestFileOps.h"
#include "reliability/SampleFiles.h"
#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

// Lets the two enums travel through the test table, whose cells are held as QVariant.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(WriteResult::Status)

class TestSafeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesNewAndReplacesOld();
    void failedStepKeepsOldFile_data();
    void failedStepKeepsOldFile();
    void symbolicLinkStaysALink();
    void cannotWrite_data();
    void cannotWrite();
    void writesBlocksAsMade();
    void failingSourceKeepsOldFile();
    void readBackFindsAChangedFile_data();
    void readBackFindsAChangedFile();
    void largeFileReadBackOnThreads_data();
    void largeFileReadBackOnThreads();
};

namespace {

// Blocks made one after the other from a pattern, optionally failing after some; restartable
// or not.
class PatternSource : public BlockSource {
public:
    // With the default of -1 the source does not fail, since m_given starts at 0 and only grows
    // until a restart.
    PatternSource(int blocks, bool restartable, int failAfter = -1)
        : m_blocks(blocks), m_restartable(restartable), m_failAfter(failAfter)
    {
    }
    // The view points into m_block and holds until the next call. An empty view means either the
    // end or a failure, and failure() tells which. The failure is tested first, so failAfter equal
    // to blocks fails after the last block instead of ending normally.
    QByteArrayView next() override
    {
        if (m_given == m_failAfter) {
            WriteResult r;
            r.status = WriteResult::Status::Unstorable;
            r.error = u"made up"_s;
            m_failure = r;
            return {};
        }
        if (m_given == m_blocks)
            return {};
        // Each block differs from its neighbours in length and letter, so that swapped, lost or
        // repeated blocks show: block 0 is 300000 times 'a', block 1 is 300007 times 'b'. After 26
        // blocks the letters start again.
        m_block = QByteArray(300000 + m_given * 7, char('a' + m_given % 26));
        ++m_given;
        return m_block;
    }
    std::optional<WriteResult> failure() const override { return m_failure; }
    // The count goes back to 0 in either case; the return value is what tells the writer whether
    // it may ask for the blocks again.
    bool restart() override
    {
        m_given = 0;
        return m_restartable;
    }
    // Builds the expected bytes without touching m_given, so it can be called before or after a
    // save. Its formula must stay the same as the one in next().
    QByteArray all() const
    {
        QByteArray bytes;
        for (int b = 0; b < m_blocks; ++b)
            bytes += QByteArray(300000 + b * 7, char('a' + b % 26));
        return bytes;
    }

private:
    int m_blocks;
    bool m_restartable;
    int m_failAfter;
    // Blocks given since the start or the last restart, and so also the index of the next one.
    int m_given = 0;
    // Owns the bytes behind the view that next() returned last.
    QByteArray m_block;
    std::optional<WriteResult> m_failure;
};

} // namespace

void TestSafeFile::writesNewAndReplacesOld()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    // The odd 17 bytes leave a partial chunk at the end, and the different first and last byte
    // show a shift or a cut.
    QByteArray big(3 * 1024 * 1024 + 17, 'x'); // more than one chunk
    big[0] = 'a';
    big[big.size() - 1] = 'z';

    QList<qint64> reported;
    auto r = writeFileAtomically(path, "first", nullptr);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(fileBytesOrMissing(path), QByteArray("first"));
    r = writeFileAtomically(path, big, nullptr, [&](qint64 done, qint64 total) {
        // A failing check here leaves only the lambda, but the test is still marked as failed.
        QCOMPARE(total, big.size());
        reported.append(done);
    });
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(fileBytesOrMissing(path), big);
    // Equal neighbours are allowed, steps back are not; the last report must be the full size.
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), big.size());
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"year.dat"_s});
}

// Four steps before the new file is in place times three errors give 12 rows, and the folder sync
// adds one. A full disk and a used-up quota are both DiskFull, since making room helps in both
// cases; an I/O error is Failed.
void TestSafeFile::failedStepKeepsOldFile_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<WriteResult::Status>("status");
    QTest::addColumn<bool>("renamed");

    const struct {
        const char* name;
        Step step;
    } steps[] = {{"write", Step::Write},
                 {"flush", Step::Flush},
                 {"sync", Step::Sync},
                 {"commit", Step::Commit}};
    for (const auto& s : steps) {
        QTest::addRow("%s ENOSPC", s.name)
            << s.step << ENOSPC << WriteResult::Status::DiskFull << false;
        QTest::addRow("%s EDQUOT", s.name)
            << s.step << EDQUOT << WriteResult::Status::DiskFull << false;
        QTest::addRow("%s EIO", s.name) << s.step << EIO << WriteResult::Status::Failed << false;
    }
    // After the rename the new bytes are in place, but the save is not reported as done.
    QTest::newRow("folder sync EIO")
        << Step::SyncFolder << EIO << WriteResult::Status::Failed << true;
}

void TestSafeFile::failedStepKeepsOldFile()
{
    QFETCH(Step, step);
    QFETCH(int, error);
    QFETCH(WriteResult::Status, status);
    QFETCH(bool, renamed);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    const QByteArray old = "\"old\"\r\n";
    QVERIFY(putFile(path, old));
    // A failing write first lets half of its bytes out, as a disk that fills up does.
    TestFileOps ops;
    ops.fail(step, 1, error, step == Step::Write ? How::Short : How::Refuse);
    const QByteArray wanted(100000, 'n');
    const WriteResult r = writeFileAtomically(path, wanted, &ops);
    QCOMPARE(r.status, status);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(fileBytesOrMissing(path), renamed ? wanted : old);
    // The temporary file must be gone after a failure too, or failed saves would pile up in the
    // user's folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"year.dat"_s});

    // The next attempt goes through.
    QVERIFY(writeFileAtomically(path, "new").ok());
    QCOMPARE(fileBytesOrMissing(path), QByteArray("new"));
}

// Renaming over the link's own path would put a plain file in its place and leave the real file
// old. The writer therefore has to work on the path the link points to.
void TestSafeFile::symbolicLinkStaysALink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"real"_s));
    const QString target = dir.filePath(u"real/year.dat"_s);
    const QString link = dir.filePath(u"year.dat"_s);
    QVERIFY(putFile(target, "old"));
    // A relative link target counts from the folder of the link, not from the current directory.
    QVERIFY(QFile::link(u"real/year.dat"_s, link));
    const QString dangling = dir.filePath(u"next.dat"_s);
    QVERIFY(QFile::link(u"real/next.dat"_s, dangling));

    QVERIFY(writeFileAtomically(link, "new").ok());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytesOrMissing(target), QByteArray("new"));

    // A link to a file that does not exist yet: the file is made where the link points.
    QVERIFY(writeFileAtomically(dangling, "next").ok());
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(fileBytesOrMissing(dir.filePath(u"real/next.dat"_s)), QByteArray("next"));
}

void TestSafeFile::cannotWrite_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << u"no/such/folder/year.dat"_s;
    QTest::newRow("a folder") << u"sub"_s;
    QTest::newRow("empty path") << QString();
}

void TestSafeFile::cannotWrite()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    // filePath() with an empty name would give the temporary folder, so the empty path is passed
    // on as it is.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    const WriteResult r = writeFileAtomically(path, "x");
    QCOMPARE(r.status, WriteResult::Status::Failed);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath(u"sub"_s)).isDir());
    // Neither a temporary file nor the missing folders of the first row may have been made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"sub"_s});
}

void TestSafeFile::writesBlocksAsMade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    // Not restartable, so the blocks cannot be asked for a second time.
    PatternSource source(9, false);
    TestFileOps ops;
    QList<qint64> reported;
    const WriteResult r = writeFileAtomically(path, source, &ops, [&](qint64 done, qint64 total) {
        QCOMPARE(done, total); // no total known beforehand
        reported.append(done);
    });
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(fileBytesOrMissing(path), source.all());
    // One write for each block: the writer neither joins nor splits blocks of this size.
    QCOMPARE(ops.count(Step::Write), 9);
    // 9 times 300000 plus 7 times (0 + 1 + ... + 8) is 2700252 bytes.
    QCOMPARE(reported.last(), source.all().size());
}

void TestSafeFile::failingSourceKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    QVERIFY(putFile(path, "old"));
    // Four blocks are given and the fifth call fails, so the failure comes when part of the file
    // has already been made.
    PatternSource source(9, true, 4);
    TestFileOps ops;
    const WriteResult r = writeFileAtomically(path, source, &ops);
    // The source's own status and text must come through unchanged, not be turned into a general
    // write error.
    QCOMPARE(r.status, WriteResult::Status::Unstorable);
    QCOMPARE(r.error, u"made up"_s);
    QCOMPARE(ops.count(Step::Commit), 0);
    QCOMPARE(fileBytesOrMissing(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"year.dat"_s});
}

// A restartable source is asked for its blocks again and compared directly; for the other kind
// hashes have to do. Both ways must find the same changes.
void TestSafeFile::readBackFindsAChangedFile_data()
{
    QTest::addColumn<bool>("restartable");
    QTest::addColumn<int>("change"); // 0: none, 1: one byte, 2: one byte more
    QTest::newRow("compared byte for byte, unchanged") << true << 0;
    QTest::newRow("compared byte for byte, a byte changed") << true << 1;
    QTest::newRow("compared byte for byte, a byte more") << true << 2;
    QTest::newRow("compared by hash, unchanged") << false << 0;
    QTest::newRow("compared by hash, a byte changed") << false << 1;
    QTest::newRow("compared by hash, a byte more") << false << 2;
}

// Whatever changes the file between the rename and the reading back (here the test, at the
// folder sync), the save is not reported as done.
void TestSafeFile::readBackFindsAChangedFile()
{
    QFETCH(bool, restartable);
    QFETCH(int, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    PatternSource source(5, restartable);
    TestFileOps ops;
    // At the folder sync the rename is done, so the path already names the new file. Any earlier
    // and the hook would change the old one.
    ops.beforeStep = [&](Step step) {
        if (step != Step::SyncFolder || change == 0)
            return;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change == 1) {
            // Blocks 0 and 1 end at 600007, so this byte lies in block 2, which is all 'c'. The
            // pattern holds no '?', so the byte really changes.
            QVERIFY(file.seek(700001));
            QCOMPARE(file.write("?"), 1);
        } else {
            // All expected bytes stay right here; only the length gives the change away.
            QVERIFY(file.seek(file.size()));
            QCOMPARE(file.write("?"), 1);
        }
    };
    const WriteResult r = writeFileAtomically(path, source, &ops);
    QCOMPARE(r.ok(), change == 0);
    // The text must speak of the reading back, so that a failure of some other step does not pass
    // for this one.
    if (change != 0)
        QVERIFY(r.error.contains(u"読み直し"_s));
}

void TestSafeFile::largeFileReadBackOnThreads_data()
{
    QTest::addColumn<qint64>("at"); // the byte changed after the rename; -1: none, -2: one more
    QTest::newRow("unchanged") << qint64(-1);
    QTest::newRow("first byte") << qint64(0);
    QTest::newRow("a byte in the middle") << qint64(5'000'001);
    // -3 asks for the size less one, here 9603471, worked out from the file when the hook runs.
    QTest::newRow("last byte") << qint64(-3);
    QTest::newRow("a byte more") << qint64(-2);
}

// A file of several MiB is read back on several threads, block by block against the hashes
// taken while it was written; a large old file is let go on a thread of its own.
void TestSafeFile::largeFileReadBackOnThreads()
{
    QFETCH(qint64, at);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"year.dat"_s);
    QVERIFY(putFile(path, QByteArray(9 << 20, 'o')));
    PatternSource source(32, false); // 32 blocks of about 300 kB: 9.6 MB
    TestFileOps ops;
    ops.beforeStep = [&](Step step) {
        if (step != Step::SyncFolder || at == -1)
            return;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Offset 5000001 falls in block 16, which runs from 4800840 to 5100951, so a block well
        // away from both ends is tested too.
        QVERIFY(file.seek(at == -2 ? file.size() : at == -3 ? file.size() - 1 : at));
        QCOMPARE(file.write("?"), 1);
    };
    const WriteResult r = writeFileAtomically(path, source, &ops);
    QCOMPARE(r.ok(), at == -1);
    if (at == -1)
        QCOMPARE(fileBytesOrMissing(path), source.all());
    else
        QVERIFY(r.error.contains(u"読み直し"_s));
}

// Qt Test needs no GUI here. The moc file is included because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
