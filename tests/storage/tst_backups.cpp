// Backup generations: the file a save replaces is kept without a copy where a link can be made,
// ten of each file, in a fallback folder when the folder beside cannot be written, and a
// failure to keep one is a result, never a failed save.

#include "reliability/SampleFiles.h"
#include "storage/Backups.h"
#include "storage/DataFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace rokutama;
using namespace rokutama::testing;

namespace {

// Refuses links with `linkError` (0: links work) and fails every write with `writeError`
// (0: writes work).
class BlockedOps : public Backups::BackupOps {
public:
    BlockedOps(int linkError, int writeError) : m_linkError(linkError), m_writeError(writeError) {}
    bool link(const QString& from, const QString& to) override
    {
        if (!m_linkError)
            return BackupOps::link(from, to);
        errno = m_linkError;
        return false;
    }
    bool write(QSaveFile& file, const char* data, qint64 size) override
    {
        if (!m_writeError)
            return BackupOps::write(file, data, size);
        errno = m_writeError;
        return false;
    }

private:
    int m_linkError, m_writeError;
};

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QDateTime at(int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, 20), QTime(13, minute, second));
}

QByteArray dataFileOf(qsizetype entries, int variant)
{
    QByteArray bytes;
    DataFile::encode(sampleLedger(entries, variant), bytes);
    return bytes;
}

enum class Planted { WritableByOthers, OwnedByAnother, GenerationsOfAnother, SymbolicLink };

// Who may make a file another user's here: root, by giving it to "nobody".
constexpr uid_t Nobody = 65534;

} // namespace

Q_DECLARE_METATYPE(Planted)

class TestBackups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_file = m_tmp->filePath(u"２０２６年 日記.dat"_s);
        m_fallback = m_tmp->filePath(u"data/backup"_s);
    }

    // The generation is the old file itself (same inode), and stays the old bytes once the
    // save has replaced the file.
    void keptByAHardLink()
    {
        const QByteArray old = dataFileOf(5, 1);
        QVERIFY(putFile(m_file, old));
        const Backups::KeepResult kept = Backups::keep(m_file, m_fallback, at(45, 1));
        QCOMPARE(kept.status, Backups::KeepResult::Status::Kept);
        QVERIFY(kept.linked && !kept.inFallback);
        QCOMPARE(kept.path,
                 Backups::folderBeside(m_file) + u"/２０２６年 日記.dat.20261220-134501"_s);
        QVERIFY(Backups::folderBeside(m_file).endsWith(u"/.ロクタマ-backup"_s));
        QCOMPARE(statOf(kept.path).st_ino, statOf(m_file).st_ino);
        QCOMPARE(statOf(m_file).st_nlink, nlink_t(2));

        QVERIFY(DataFile::write(m_file, sampleLedger(7, 2)).ok());
        QCOMPARE(fileBytes(kept.path), old);
        QVERIFY(statOf(kept.path).st_ino != statOf(m_file).st_ino);
        // Keeping again before another save finds the file kept already.
        const Backups::KeepResult again = Backups::keep(m_file, m_fallback, at(46));
        QCOMPARE(again.status, Backups::KeepResult::Status::Kept);
        QCOMPARE(Backups::keep(m_file, m_fallback, at(47)).status,
                 Backups::KeepResult::Status::NothingToKeep);
    }

    void nothingToKeepForANewFile()
    {
        const Backups::KeepResult r = Backups::keep(m_file, m_fallback, at(1));
        QCOMPARE(r.status, Backups::KeepResult::Status::NothingToKeep);
        QVERIFY(r.ok());
        QVERIFY(!QFileInfo::exists(Backups::folderBeside(m_file)));
    }

    // Thirteen saves keep the last ten, newest first; two saves in one second both stay.
    void tenGenerationsKept()
    {
        QList<QByteArray> saved;
        for (int i = 0; i < 13; ++i) {
            saved << dataFileOf(3, i);
            QVERIFY(putFile(m_file + u".new"_s, saved.back()));
            const QDateTime when = at(i < 12 ? i : 11, 0); // the last two in one second
            if (QFileInfo::exists(m_file))
                QVERIFY(Backups::keep(m_file, m_fallback, when).status ==
                        Backups::KeepResult::Status::Kept);
            QFile::remove(m_file); // as the save's rename does: the generation keeps the old file
            QVERIFY(QFile::rename(m_file + u".new"_s, m_file));
        }
        // Another file in the same folder has generations of its own.
        const QString other = m_tmp->filePath(u"２０２６年 日記.dat.old"_s);
        QVERIFY(putFile(other, "x"));
        QVERIFY(Backups::keep(other, m_fallback, at(30)).ok());

        const QList<Backups::Generation> gens = Backups::list(m_file, m_fallback);
        QCOMPARE(gens.size(), Backups::KeptGenerations);
        QCOMPARE(QFileInfo(gens[0].path).fileName(), u"２０２６年 日記.dat.20261220-131100-2"_s);
        QCOMPARE(QFileInfo(gens[1].path).fileName(), u"２０２６年 日記.dat.20261220-131100"_s);
        QCOMPARE(gens[0].time, at(11));
        for (int i = 0; i < gens.size(); ++i) // saved[k] was kept by save k + 1
            QCOMPARE(fileBytes(gens[i].path), saved[11 - i]);
        QCOMPARE(Backups::list(other, m_fallback).size(), 1);
    }

    // A regular file where the folder should be (CI runs as root, so permissions prove
    // nothing): the fallback folder takes the generation; with both blocked the result says so.
    void folderNotWritable()
    {
        QVERIFY(putFile(m_file, dataFileOf(2, 0)));
        QVERIFY(putFile(Backups::folderBeside(m_file), "not a folder"));
        const Backups::KeepResult r = Backups::keep(m_file, m_fallback, at(2));
        QCOMPARE(r.status, Backups::KeepResult::Status::Kept);
        QVERIFY(r.inFallback);
        QVERIFY(r.path.startsWith(Backups::fallbackFolderFor(m_file, m_fallback)));
        QCOMPARE(Backups::list(m_file, m_fallback).value(0).path, r.path);

        // The same name in another folder does not mix with it.
        QVERIFY(QDir().mkpath(m_tmp->filePath(u"sub"_s)));
        QVERIFY(
            Backups::fallbackFolderFor(m_tmp->filePath(u"sub/２０２６年 日記.dat"_s), m_fallback) !=
            Backups::fallbackFolderFor(m_file, m_fallback));

        QVERIFY(QDir(m_fallback).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(m_fallback).path()));
        QVERIFY(putFile(m_fallback, "not a folder either"));
        const Backups::KeepResult failed = Backups::keep(m_file, m_fallback, at(3));
        QCOMPARE(failed.status, Backups::KeepResult::Status::Failed);
        QVERIFY(!failed.ok());
        QVERIFY(failed.error.contains(u"保存はされています"_s));
        // The save itself goes ahead.
        QVERIFY(DataFile::write(m_file, sampleLedger(1)).ok());
    }

    void withoutLinks_data()
    {
        QTest::addColumn<int>("writeError");
        QTest::addColumn<bool>("kept");
        QTest::newRow("copied") << 0 << true;
        QTest::newRow("disk full") << ENOSPC << false;
    }
    // Another file system (EXDEV): a copy; a full disk then fails both folders.
    void withoutLinks()
    {
        QFETCH(int, writeError);
        QFETCH(bool, kept);
        const QByteArray old = dataFileOf(4, 3);
        QVERIFY(putFile(m_file, old));
        BlockedOps ops(EXDEV, writeError);
        const Backups::KeepResult r = Backups::keep(m_file, m_fallback, at(4), &ops);
        QCOMPARE(r.ok(), kept);
        if (kept) {
            QVERIFY(!r.linked);
            QCOMPARE(fileBytes(r.path), old);
            QVERIFY(statOf(r.path).st_ino != statOf(m_file).st_ino);
        } else {
            QVERIFY(r.error.contains(u"ディスクの空き容量"_s));
            QVERIFY(Backups::list(m_file, m_fallback).isEmpty());
        }
    }

    // In a folder that others may write (the system's temporary folder), another user makes
    // the backup folder first, or plants generations dated far ahead: the user's generations
    // go to the fallback folder, and the planted files are never listed nor removed.
    void plantedByAnother_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<bool>("beside"); // the user's own generation still goes beside
        QTest::newRow("backup folder writable by others") << Planted::WritableByOthers << false;
        QTest::newRow("backup folder of another user") << Planted::OwnedByAnother << false;
        QTest::newRow("generations of another user") << Planted::GenerationsOfAnother << true;
        QTest::newRow("a symbolic link to a folder of the user") << Planted::SymbolicLink << false;
    }
    void plantedByAnother()
    {
        QFETCH(Planted, planted);
        QFETCH(bool, beside);
        const bool chowns =
            planted == Planted::OwnedByAnother || planted == Planted::GenerationsOfAnother;
        if (chowns && ::geteuid() != 0)
            QSKIP("only root can make a file another user's");
        QVERIFY(putFile(m_file, dataFileOf(3, 1)));
        const QString folder = Backups::folderBeside(m_file);
        const QString elsewhere = m_tmp->filePath(u"documents"_s);
        if (planted == Planted::SymbolicLink) {
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        const QByteArray folderName = QFile::encodeName(folder);
        QCOMPARE(::chmod(folderName.constData(), planted == Planted::WritableByOthers ? 0777
                                                 : planted == Planted::OwnedByAnother ? 0755
                                                                                      : 0700),
                 0);
        if (planted == Planted::OwnedByAnother)
            QCOMPARE(::chown(folderName.constData(), Nobody, Nobody), 0);
        QStringList forged;
        for (int i = 0; i < 12; ++i) {
            forged << folder + u"/２０２６年 日記.dat.29991231-2359%1"_s.arg(i, 2, 10, QChar(u'0'));
            QVERIFY(putFile(forged.back(), dataFileOf(1, 9)));
            if (chowns)
                QCOMPARE(::chown(QFile::encodeName(forged.back()).constData(), Nobody, Nobody), 0);
        }

        const Backups::KeepResult kept = Backups::keep(m_file, m_fallback, at(5));
        QCOMPARE(kept.status, Backups::KeepResult::Status::Kept);
        QCOMPARE(kept.inFallback, !beside);
        QCOMPARE(QFileInfo(kept.path).absolutePath(),
                 beside ? folder : Backups::fallbackFolderFor(m_file, m_fallback));
        const QList<Backups::Generation> listed = Backups::list(m_file, m_fallback);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].path, kept.path);
        for (const QString& path : std::as_const(forged))
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    // Whatever the umask, the backup folder is the user's alone and so is every generation once
    // the save has replaced the file it was.
    void onlyForTheUser()
    {
        const mode_t umaskWas = ::umask(0);
        QVERIFY(putFile(m_file, dataFileOf(2, 1)));
        const Backups::KeepResult linked = Backups::keep(m_file, m_fallback, at(6));
        QVERIFY(linked.linked);
        QVERIFY(DataFile::write(m_file, sampleLedger(3, 2)).ok());
        BlockedOps noLinks(EXDEV, 0);
        const Backups::KeepResult copied = Backups::keep(m_file, m_fallback, at(7), &noLinks);
        QVERIFY(copied.ok() && !copied.linked);
        // The fallback folder, for a file whose folder beside others may write.
        const QString other = m_tmp->filePath(u"sub/year.dat"_s);
        const QString otherBeside = Backups::folderBeside(other);
        QVERIFY(QDir().mkpath(otherBeside));
        QCOMPARE(::chmod(QFile::encodeName(otherBeside).constData(), 0777), 0);
        QVERIFY(putFile(other, dataFileOf(1, 0)));
        const Backups::KeepResult fallback = Backups::keep(other, m_fallback, at(8));
        ::umask(umaskWas);

        QCOMPARE(statOf(Backups::folderBeside(m_file)).st_mode & 07777, mode_t(0700));
        QCOMPARE(statOf(linked.path).st_mode & 07777, mode_t(0600));
        QCOMPARE(statOf(copied.path).st_mode & 07777, mode_t(0600));
        QVERIFY(fallback.inFallback);
        QCOMPARE(statOf(QFileInfo(fallback.path).absolutePath()).st_mode & 07777, mode_t(0700));
    }

    // What the restore window shows: the entries and the year total of a generation.
    void summary()
    {
        QByteArray bytes = "\"\x83\x8d\x83\x4e\x83\x5e\x83\x7d\x83\x66\x81\x5b\x83\x5e\x83\x74"
                           "\x83\x40\x83\x43\x83\x8b\"\r\n";
        bytes += "\"26/01/02\",\"A\",\"1000\",\"2000\",\"1000\",\"1,000\",\"\",\"\",\"\",\"\","
                 "\"\",\"\",\"\",\"\"\r\n";
        bytes += "\"26/02/03\",\"B\",\"5000\",\"1000\",\"-4000\",\"-3,000\",\"\",\"\",\"\",\"\","
                 "\"\",\"\",\"\",\"\"\r\n";
        QVERIFY(putFile(m_file, bytes));
        const Backups::Summary s = Backups::summarize(m_file);
        QVERIFY(s.read && s.complete);
        QCOMPARE(s.entries, 2);
        QCOMPARE(s.yearTotal, u"-3,000円"_s);
        QVERIFY(!Backups::summarize(m_tmp->filePath(u"missing"_s)).read);
    }

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_file, m_fallback;
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
