// The stamp of a data file (size, modification time, hash) and what changed since it was taken.
#include "reliability/SampleFiles.h"
#include "storage/FileStamp.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(rokutama::FileChange::Kind)

class TestFileStamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changesAreSaid_data();
    void changesAreSaid();
    void nothingStampedIsNoChange();
};

void TestFileStamp::changesAreSaid_data()
{
    using Kind = FileChange::Kind;
    QTest::addColumn<QString>("change");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("untouched") << u"none"_s << Kind::Unchanged << QStringList();
    QTest::newRow("written again with the same bytes")
        << u"same bytes"_s << Kind::Unchanged << QStringList();
    QTest::newRow("grown") << u"append"_s << Kind::Changed
                           << QStringList{u"大きさ：1,000バイト → 1,005バイト"_s, u"更新日時："_s};
    // Only the hash can tell this one: a program that keeps the time, a clock too coarse.
    QTest::newRow("other bytes, same size and time")
        << u"same size and time"_s << Kind::Changed
        << QStringList{u"大きさ：1,000バイト → 1,000バイト"_s, u"中身が違います"_s};
    QTest::newRow("removed") << u"remove"_s << Kind::Gone << QStringList();
    QTest::newRow("a folder in its place") << u"folder"_s << Kind::Gone << QStringList();
}

void TestFileStamp::changesAreSaid()
{
    QFETCH(QString, change);
    QFETCH(FileChange::Kind, kind);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"2000.dat"_s);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray bytes(1000, 'a');
    QVERIFY(putFile(path, bytes));
    const FileStamp stamp = FileStamp::of(path);
    QVERIFY(stamp.known());
    QCOMPARE(stamp.size, 1000);

    if (change == u"same bytes"_s) {
        QVERIFY(putFile(path, bytes));
        // Written again to the same bytes, its time may differ; kept here as it was.
        const timespec times[2] = {
            {0, UTIME_OMIT}, {stamp.modifiedNs / 1'000'000'000, stamp.modifiedNs % 1'000'000'000}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    } else if (change == u"append"_s) {
        QVERIFY(putFile(path, bytes + "bbbbb"));
    } else if (change == u"same size and time"_s) {
        QVERIFY(putFile(path, QByteArray(1000, 'b')));
        const timespec times[2] = {
            {0, UTIME_OMIT}, {stamp.modifiedNs / 1'000'000'000, stamp.modifiedNs % 1'000'000'000}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    } else if (change == u"remove"_s) {
        QVERIFY(QFile::remove(path));
    } else if (change == u"folder"_s) {
        QVERIFY(QFile::remove(path) && QDir(dir.path()).mkdir(u"2000.dat"_s));
    }

    const FileChange found = rokutama::changeSince(stamp);
    QCOMPARE(found.kind, kind);
    for (const QString& words : said)
        QVERIFY2(found.description.contains(words), qPrintable(found.description));
    if (kind == FileChange::Kind::Unchanged)
        QVERIFY(found.description.isEmpty());
}

void TestFileStamp::nothingStampedIsNoChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"2000.dat"_s);
    // A file that was not there when stamped (a new year saved for the first time).
    const FileStamp none = FileStamp::of(path);
    QVERIFY(!none.known());
    QVERIFY(putFile(path, "later"));
    QCOMPARE(rokutama::changeSince(none).kind, FileChange::Kind::Unchanged);
    QCOMPARE(rokutama::changeSince(FileStamp{}).kind, FileChange::Kind::Unchanged);
}

QTEST_GUILESS_MAIN(TestFileStamp)
#include "tst_filestamp.moc"
