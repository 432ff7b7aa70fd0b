// Files that are not what the program wrote: each one has a defined outcome, never a crash or a
// hang. Also the backup kept before a file read only in part is saved over, symbolic links, and
// files that cannot be written (checked without root's privileges).

#include "StorageTestFiles.h"
#include "reliability/SampleFiles.h"
#include "reliability/Unprivileged.h"
#include "storage/Cp932.h"
#include "storage/DataFile.h"
#include "storage/NameListFile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

using Status = DataFile::ReadResult::Status;

namespace {

QString badFile(const char* name)
{
    return testDataPath(u"bad/"_s + QString::fromLatin1(name));
}

const QByteArray& header()
{
    static const QByteArray bytes = "\"" + *Cp932::encode(DataFile::headerText()) + "\"\r\n";
    return bytes;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// 50 MB in one field; `closed` says whether its quote and the rest of the record follow.
QByteArray hugeField(bool closed)
{
    QByteArray bytes = header() + "\"00/02/27\",\"";
    const QByteArray a = "\x82\xA0"; // あ
    bytes.reserve(bytes.size() + 50'000'000 + 64);
    for (int i = 0; i < 25'000'000; ++i)
        bytes.append(a);
    if (closed)
        bytes.append("\",\"1\",\"2\",\"1\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    return bytes;
}

// The data-file writer run by another process, so that it can run without root's privileges:
// `--save PATH` saves a small diary there and exits with the WriteResult's status, `--save-names
// PATH` does the same with a name list, and `--read PATH` exits with the status of reading it.
int saveInChild(const char* path)
{
    return int(DataFile::write(QFile::decodeName(path), sampleLedger(2, 9)).status);
}

} // namespace

Q_DECLARE_METATYPE(rokutama::DataFile::ReadResult::Status)
Q_DECLARE_METATYPE(rokutama::WriteResult::Status)
Q_DECLARE_METATYPE(rokutama::NameListFile::Contents::Status)

class TestBadFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataFile_data();
    void dataFile();
    void nameList_data();
    void nameList();
    void nameListThatIsNoPlainFile_data();
    void nameListThatIsNoPlainFile();
    void lastFileNames_data();
    void lastFileNames();
    void refusedWithAReason_data();
    void refusedWithAReason();
    void partlyReadFileKeepsBackup_data();
    void partlyReadFileKeepsBackup();
    void symbolicLink_data();
    void symbolicLink();
    void withoutPermission_data();
    void withoutPermission();
};

void TestBadFiles::dataFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<qsizetype>("entries"); // -1: not known beforehand
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("lastMemo"); // null: not checked
    auto fixture = [](const char* name) { return fileBytes(badFile(name)); };
    const qsizetype none = 0;
    const QString unchecked;
    const QString empty = u""_s;
    QTest::newRow("zero bytes: a year without entries")
        << fixture("zero-bytes.dat") << Status::Read << none << true << unchecked;
    QTest::newRow("UTF-8") << fixture("utf8.dat") << Status::NotADataFile << none << false
                           << unchecked;
    QTest::newRow("UTF-8 with BOM")
        << fixture("utf8-bom.dat") << Status::NotADataFile << none << false << unchecked;
    QTest::newRow("header missing its last character")
        << fixture("header-missing-last-character.dat") << Status::NotADataFile << none << false
        << unchecked;
    QTest::newRow("10-item last record")
        << fixture("ten-item-last-record.dat") << Status::Read << qsizetype(1) << false << empty;
    QTest::newRow("lone lead byte at the end")
        << fixture("lone-lead-byte-at-end.dat") << Status::Read << qsizetype(1) << false << empty;
    QTest::newRow("lone lead byte ending the last field")
        << fixture("lone-lead-byte-in-last-field.dat") << Status::Read << qsizetype(2) << false
        << u"memo\uF782"_s;
    QTest::newRow("unterminated quote")
        << fixture("unterminated-quote.dat") << Status::Read << qsizetype(1) << false << empty;
    QTest::newRow("DOS end-of-file byte")
        << fixture("dos-end-of-file.dat") << Status::Read << qsizetype(1) << true << empty;
    QTest::newRow("binary") << randomBytes(65536, 1) << Status::NotADataFile << none << false
                            << unchecked;
    QTest::newRow("header, then binary")
        << header() + randomBytes(65536, 2) << Status::Read << qsizetype(-1) << false << unchecked;
    QTest::newRow("NUL bytes only")
        << QByteArray(4096, '\0') << Status::NotADataFile << none << false << unchecked;
    QTest::newRow("50 MB field") << hugeField(true) << Status::Read << qsizetype(1) << true
                                 << empty;
    QTest::newRow("50 MB field, unterminated")
        << hugeField(false) << Status::Read << none << false << unchecked;
}

void TestBadFiles::dataFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(qsizetype, entries);
    QFETCH(bool, complete);
    QFETCH(QString, lastMemo);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.dat"_s);
    QVERIFY(putFile(path, bytes));

    const DataFile::ReadResult r = DataFile::read(path);
    QCOMPARE(r.status, status);
    if (status != Status::Read) {
        QVERIFY(r.entries.isEmpty());
        return;
    }
    if (entries >= 0)
        QCOMPARE(r.entries.size(), entries);
    QCOMPARE(r.complete, complete);
    QCOMPARE(r.problem.isEmpty(), complete);
    if (!lastMemo.isNull()) {
        QCOMPARE(r.entries.field(r.entries.size() - 1, Memo), lastMemo);
        QCOMPARE(r.entries.field(0, Ymd), u"00/02/27"_s);
    }
    if (entries == 1 && bytes.size() < 1000)
        QCOMPARE(r.lastRuikei, std::optional<qint32>(7000));
    if (bytes.size() > 1'000'000 && complete)
        QCOMPARE(r.entries.field(0, Tenmei), QString(25'000'000, u'あ'));
}

void TestBadFiles::nameList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("shops");
    QTest::addColumn<QStringList>("models");
    auto fixture = [](const char* name) { return fileBytes(badFile(name)); };
    QTest::newRow("zero bytes") << QByteArray("", 0) << QString() << QStringList() << QStringList();
    QTest::newRow("UTF-8: no marker matches")
        << fixture("utf8-parafile") << u"/no/such/2000.dat"_s << QStringList() << QStringList();
    QTest::newRow("lone lead byte at the end")
        << fixture("parafile-lone-lead-byte-at-end") << u"/d.dat"_s << QStringList{u"A"_s}
        << QStringList();
    QTest::newRow("unterminated quote at the end")
        << fixture("parafile-unterminated-quote") << u"/d.dat"_s << QStringList{u"A"_s}
        << QStringList{u"X"_s};
    QTest::newRow("a data file instead") << fixture("dos-end-of-file.dat") << DataFile::headerText()
                                         << QStringList() << QStringList();
    const QByteArray shopsMarker = "\"" + *Cp932::encode(u"店名ファイル") + "\"\r\n";
    QTest::newRow("50 MB name") << "\"\"\r\n" + shopsMarker + QByteArray(50'000'000, 'n')
                                << QString() << QStringList{QString(50'000'000, u'n')}
                                << QStringList();
}

void TestBadFiles::nameList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastFile);
    QFETCH(QStringList, shops);
    QFETCH(QStringList, models);
    compareNameListRead(bytes, lastFile, shops, models);
}

void TestBadFiles::nameListThatIsNoPlainFile_data()
{
    using NameStatus = NameListFile::Contents::Status;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<NameStatus>("status");
    QTest::newRow("a plain file") << u"file"_s << NameStatus::Read;
    QTest::newRow("missing") << u"missing"_s << NameStatus::Missing;
    // A named pipe blocked the start-up in open() for ever.
    QTest::newRow("a named pipe") << u"fifo"_s << NameStatus::NotAFile;
    // A link to /dev/zero grew the program without end.
    QTest::newRow("a link to /dev/zero") << u"zero"_s << NameStatus::NotAFile;
    QTest::newRow("a folder") << u"folder"_s << NameStatus::NotAFile;
    QTest::newRow("larger than any list") << u"large"_s << NameStatus::TooLarge;
    QTest::newRow("unreadable") << u"unreadable"_s << NameStatus::CannotRead;
}

void TestBadFiles::nameListThatIsNoPlainFile()
{
    using NameStatus = NameListFile::Contents::Status;
    QFETCH(QString, kind);
    QFETCH(NameStatus, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"parafile"_s);
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"file"_s || kind == u"unreadable"_s)
        QVERIFY(NameListFile::write(path, u"/d.dat"_s, {u"A"_s}, {u"X"_s}).ok());
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"zero"_s)
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    else if (kind == u"folder"_s)
        QVERIFY(QDir(dir.path()).mkdir(u"parafile"_s));
    else if (kind == u"large"_s) // sparse: it takes no room on the disk
        QVERIFY(putFile(path, "\"/d.dat\"\r\n") &&
                ::truncate(name.constData(), off_t(NameListFile::MaxBytes + 1)) == 0);
    if (kind == u"unreadable"_s) {
        QVERIFY(::chmod(name.constData(), 0) == 0);
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running as root: a file without permissions can still be read");
    }

    const NameListFile::Contents c = NameListFile::read(path);
    QCOMPARE(c.status, status);
    if (status == NameStatus::Read) {
        QCOMPARE(c.lastFile, u"/d.dat"_s);
        QCOMPARE(c.shops, QStringList{u"A"_s});
        return;
    }
    QVERIFY(c.lastFile.isEmpty() && c.shops.isEmpty() && c.models.isEmpty());
}

void TestBadFiles::lastFileNames_data()
{
    QTest::addColumn<QString>("named"); // relative to the program's folder; "" is the folder
    QTest::addColumn<Status>("status");
    QTest::newRow("a folder") << QString() << Status::CannotOpen;
    QTest::newRow("a missing file") << u"gone/2000.dat"_s << Status::CannotOpen;
    QTest::newRow("the name-list file itself") << u"parafile"_s << Status::NotADataFile;
    QTest::newRow("nothing") << u"<empty>"_s << Status::CannotOpen;
    // A named pipe would block the start-up until something writes into it, a device would
    // never end.
    QTest::newRow("a named pipe") << u"<fifo>"_s << Status::CannotOpen;
    QTest::newRow("a link to /dev/zero") << u"<zero>"_s << Status::CannotOpen;
    QTest::newRow("a device") << u"/dev/null"_s << Status::CannotOpen;
}

void TestBadFiles::lastFileNames()
{
    QFETCH(QString, named);
    QFETCH(Status, status);
    QTemporaryDir dir;
    const QString paraPath = dir.filePath(u"parafile"_s);
    const QString lastFile = named == u"<empty>"_s  ? QString()
                             : named == u"<fifo>"_s ? dir.filePath(u"pipe.dat"_s)
                             : named == u"<zero>"_s ? dir.filePath(u"zero.dat"_s)
                             : named.isEmpty()      ? dir.path()
                                                    : QDir(dir.path()).absoluteFilePath(named);
    if (named == u"<fifo>"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(lastFile).constData(), 0600), 0);
    if (named == u"<zero>"_s)
        QCOMPARE(::symlink("/dev/zero", QFile::encodeName(lastFile).constData()), 0);
    QVERIFY(NameListFile::write(paraPath, lastFile, {u"A"_s}, {u"X"_s}).ok());
    const NameListFile::Contents c = NameListFile::read(paraPath);
    QCOMPARE(c.lastFile, lastFile);
    const DataFile::ReadResult r = DataFile::read(c.lastFile);
    QCOMPARE(r.status, status);
    QVERIFY(r.entries.isEmpty());
}

void TestBadFiles::refusedWithAReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << u"folder"_s << u"ファイルではなく、フォルダです。"_s;
    QTest::newRow("a named pipe") << u"fifo"_s
                                  << u"名前付きパイプ（FIFO）で、普通のファイルではありません。"_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << u"デバイスで、普通のファイルではありません。"_s;
    QTest::newRow("a link to /dev/null")
        << u"null link"_s << u"デバイスで、普通のファイルではありません。"_s;
    QTest::newRow("missing") << u"missing"_s << u"ファイルが見つかりません。"_s;
    QTest::newRow("below a file") << u"below a file"_s << u"ファイルが見つかりません。"_s;
    QTest::newRow("no read permission") << u"unreadable"_s << u"読み取りの権限がありません。"_s;
}

void TestBadFiles::refusedWithAReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QString path = dir.filePath(u"2000.dat"_s);
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"folder"_s)
        QVERIFY(QDir(dir.path()).mkdir(u"2000.dat"_s));
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"/dev/zero"_s)
        path = kind;
    else if (kind == u"null link"_s)
        QCOMPARE(::symlink("/dev/null", name.constData()), 0);
    else if (kind == u"below a file"_s) {
        QVERIFY(putFile(path, header()));
        path += u"/2001.dat"_s;
    } else if (kind == u"unreadable"_s)
        QVERIFY(putFile(path, header()) && giveToNobody(path) &&
                ::chmod(name.constData(), 0200) == 0);

    QString said;
    Status status = Status::Read;
    if (kind == u"unreadable"_s && QFile(path).open(QIODevice::ReadOnly)) {
        // Root reads it all the same: a child without privileges tries.
        const QStringList command = unprivileged({u"--reason"_s, path});
        if (command.isEmpty())
            QSKIP("running as root without setpriv or user nobody: permissions cannot be checked");
        QProcess child;
        child.start(command.first(), command.mid(1));
        QVERIFY(child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit);
        status = Status(child.exitCode());
        said = QString::fromUtf8(child.readAllStandardOutput());
    } else {
        const DataFile::ReadResult r = DataFile::read(path);
        status = r.status;
        said = r.reason;
        QVERIFY(r.entries.isEmpty());
    }
    QCOMPARE(status, Status::CannotOpen);
    QCOMPARE(said, reason);
}

void TestBadFiles::partlyReadFileKeepsBackup_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<WriteResult::Status>("saved");
    QTest::newRow("10-item last record")
        << badFile("ten-item-last-record.dat") << WriteResult::Status::Written;
    QTest::newRow("unterminated quote")
        << badFile("unterminated-quote.dat") << WriteResult::Status::Written;
    QTest::newRow("lone lead byte at the end")
        << badFile("lone-lead-byte-at-end.dat") << WriteResult::Status::Written;
    // The undecodable byte is kept and written back: the file is saved unchanged.
    QTest::newRow("lone lead byte ending a field")
        << badFile("lone-lead-byte-in-last-field.dat") << WriteResult::Status::Written;
    QTest::newRow("a line of fifteen items")
        << testDataPath(u"data-stray-item.dat"_s) << WriteResult::Status::Written;
}

void TestBadFiles::partlyReadFileKeepsBackup()
{
    QFETCH(QString, fixture);
    QFETCH(WriteResult::Status, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"2000.dat"_s);
    const QByteArray original = fileBytes(fixture);
    QVERIFY(putFile(path, original));
    QVERIFY(putFile(path + u".bak"_s, "an older backup"));

    const DataFile::ReadResult read = DataFile::read(path);
    QCOMPARE(read.status, Status::Read);
    QVERIFY(!read.complete);
    const WriteResult r = DataFile::write(path, read.entries, true);
    QCOMPARE(r.status, saved);
    if (saved != WriteResult::Status::Written) {
        QCOMPARE(fileBytes(path), original);
        return;
    }
    QByteArray expected;
    QVERIFY(DataFile::encode(read.entries, expected).ok());
    QCOMPARE(fileBytes(path), expected);
    // Saved back unchanged there is nothing to keep: the older backup stays.
    QCOMPARE(fileBytes(path + u".bak"_s),
             expected == original ? QByteArray("an older backup") : original);
    QCOMPARE(folderEntries(dir.path()), (QStringList{u"2000.dat"_s, u"2000.dat.bak"_s}));
}

void TestBadFiles::symbolicLink_data()
{
    QTest::addColumn<QString>("linkTarget"); // what the link 2000.dat holds
    QTest::addColumn<QString>("file");       // the file that it leads to, in the folder
    QTest::addColumn<bool>("exists");
    QTest::newRow("relative") << u"real/2000.dat"_s << u"real/2000.dat"_s << true;
    QTest::newRow("absolute") << u"<folder>/real/2000.dat"_s << u"real/2000.dat"_s << true;
    QTest::newRow("link to a link") << u"real/link.dat"_s << u"real/2000.dat"_s << true;
    QTest::newRow("dangling") << u"real/2000.dat"_s << u"real/2000.dat"_s << false;
}

void TestBadFiles::symbolicLink()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, file);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"real"_s));
    linkTarget.replace(u"<folder>"_s, dir.path());
    const QString link = dir.filePath(u"2000.dat"_s);
    const QString real = dir.filePath(file);
    QByteArray oldBytes, newBytes;
    const LedgerStore oldEntries = sampleLedger(2, 5);
    const LedgerStore newEntries = sampleLedger(3, 6);
    QVERIFY(DataFile::encode(oldEntries, oldBytes).ok());
    QVERIFY(DataFile::encode(newEntries, newBytes).ok());
    if (exists)
        QVERIFY(putFile(real, oldBytes));
    // real/link.dat leads on to real/2000.dat, for the link to a link.
    QVERIFY(::symlink("2000.dat", QFile::encodeName(dir.filePath(u"real/link.dat"_s))) == 0);
    QVERIFY(::symlink(QFile::encodeName(linkTarget).constData(),
                      QFile::encodeName(link).constData()) == 0);

    QCOMPARE(DataFile::read(link).status, exists ? Status::Read : Status::CannotOpen);
    QVERIFY(DataFile::write(link, newEntries, exists).ok());
    QVERIFY(QFileInfo(link).isSymLink());
    char held[4096] = {};
    QVERIFY(::readlink(QFile::encodeName(link).constData(), held, sizeof held - 1) > 0);
    QCOMPARE(QFile::decodeName(held), linkTarget);
    QCOMPARE(fileBytes(real), newBytes);
    if (exists)
        QCOMPARE(fileBytes(link + u".bak"_s), oldBytes);
    const DataFile::ReadResult back = DataFile::read(link);
    QCOMPARE(back.entries.size(), newEntries.size());
}

void TestBadFiles::withoutPermission_data()
{
    QTest::addColumn<bool>("nameList");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<Status>("read"); // of the data file
    QTest::newRow("read-only data file") << false << 0444 << 0755 << Status::Read;
    QTest::newRow("data file in a read-only folder") << false << 0644 << 0555 << Status::Read;
    QTest::newRow("unreadable, unwritable data file")
        << false << 0000 << 0755 << Status::CannotOpen;
    QTest::newRow("read-only name list") << true << 0444 << 0755 << Status::Read;
    QTest::newRow("name list in a read-only program folder")
        << true << 0644 << 0555 << Status::Read;
}

void TestBadFiles::withoutPermission()
{
    QFETCH(bool, nameList);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(Status, read);
    QTemporaryDir top;
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath(u"diary"_s);
    QVERIFY(QDir(top.path()).mkdir(u"diary"_s));
    const QString file = nameList ? u"parafile"_s : u"2000.dat"_s;
    const QString path = folder + u'/' + file;
    QByteArray oldBytes;
    QVERIFY(DataFile::encode(sampleLedger(4, 7), oldBytes).ok());
    QVERIFY(putFile(path, oldBytes));
    QVERIFY(giveToNobody(folder) && giveToNobody(path));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);

    auto runChild = [&](const QString& mode, int& exitCode) {
        const QStringList command = unprivileged({mode, path});
        if (command.isEmpty())
            return false;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(command.first(), command.mid(1));
        exitCode = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit
                       ? child.exitCode()
                       : -1;
        return true;
    };
    int saved = -1;
    int readStatus = -1;
    if (!runChild(nameList ? u"--save-names"_s : u"--save"_s, saved) ||
        (!nameList && !runChild(u"--read"_s, readStatus)))
        QSKIP("running as root without setpriv or user nobody: permissions cannot be checked");
    QCOMPARE(WriteResult::Status(saved), WriteResult::Status::Failed);
    if (!nameList)
        QCOMPARE(Status(readStatus), read);

    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    QCOMPARE(fileBytes(path), oldBytes);
    QCOMPARE(folderEntries(folder), QStringList{file});
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save") == 0)
        return saveInChild(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--save-names") == 0)
        return int(
            NameListFile::write(QFile::decodeName(argv[2]), u"/2000.dat"_s, {u"A"_s}, {u"X"_s})
                .status);
    if (argc == 3 && qstrcmp(argv[1], "--reason") == 0) {
        const DataFile::ReadResult r = DataFile::read(QFile::decodeName(argv[2]));
        std::fputs(r.reason.toUtf8().constData(), stdout);
        return int(r.status);
    }
    if (argc == 3 && qstrcmp(argv[1], "--read") == 0)
        return int(DataFile::read(QFile::decodeName(argv[2])).status);
    QCoreApplication app(argc, argv);
    TestBadFiles tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_badfiles.moc"
