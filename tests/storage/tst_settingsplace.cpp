#include "reliability/SampleFiles.h"
#include "storage/NameListFile.h"
#include "storage/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace rokutama;

// Where the name-list file lives: beside the program when its folder is its own and can be
// written, else in the user's configuration folder; an installed program's folder is never
// written into, by root either. Each test has a program folder and a configuration home of
// its own.
class TestSettingsPlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void canWrite_data();
    void canWrite();
    void writableProgramFolderKeepsTheFile();
    void readOnlyProgramFolderUsesTheConfigFolder();
    void configFolderThatCannotBeMadeFailsTheSave();
    void folderPointedAtCountsAsWritable();
    void installedProgramUsesTheConfigFolder_data();
    void installedProgramUsesTheConfigFolder();

private:
    std::unique_ptr<QTemporaryDir> programDir;
    std::unique_ptr<QTemporaryDir> configHome;
    QByteArray savedConfigHome;
};

void TestSettingsPlace::initTestCase()
{
    QCoreApplication::setApplicationName(u"rokutama"_s);
    savedConfigHome = qgetenv("XDG_CONFIG_HOME");
}

void TestSettingsPlace::init()
{
    programDir = std::make_unique<QTemporaryDir>();
    configHome = std::make_unique<QTemporaryDir>();
    QVERIFY(programDir->isValid() && configHome->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome->path()));
    ProgramFolder::overridePath(programDir->path());
}

void TestSettingsPlace::cleanup()
{
    ProgramFolder::overridePath({});
    ProgramFolder::overrideWritable(std::nullopt);
    if (savedConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
}

void TestSettingsPlace::canWrite_data()
{
    QTest::addColumn<QString>("name"); // inside the test's program folder; empty: no folder
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("writable");

    QTest::newRow("a folder of one's own") << u"own"_s << false << true;
    QTest::newRow("a folder that is not there") << u"gone"_s << false << false;
    QTest::newRow("no folder named") << QString() << false << false;
    QTest::newRow("a folder without write permission") << u"locked"_s << true << false;
}

void TestSettingsPlace::canWrite()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QFETCH(bool, writable);
    if (readOnly && ::geteuid() == 0)
        QSKIP("root may write into any folder");
    QString folder;
    if (!name.isEmpty()) {
        folder = programDir->filePath(name);
        if (name != u"gone"_s)
            QVERIFY(QDir().mkpath(folder));
        if (readOnly)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    QCOMPARE(ProgramFolder::canWrite(folder), writable);
    if (readOnly)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSettingsPlace::writableProgramFolderKeepsTheFile()
{
    ProgramFolder::overrideWritable(true);
    QCOMPARE(NameListFile::path(), programDir->filePath(u"parafile"_s));
    QVERIFY(NameListFile::write(NameListFile::path(), u"D"_s, {u"A"_s}, {u"X"_s}).ok());
    QVERIFY(QFile::exists(programDir->filePath(u"parafile"_s)));
    // Nothing is made in the configuration folder.
    QVERIFY(!QFileInfo::exists(configHome->filePath(u"rokutama"_s)));
}

void TestSettingsPlace::readOnlyProgramFolderUsesTheConfigFolder()
{
    ProgramFolder::overrideWritable(false);
    const QString expected = configHome->filePath(u"rokutama/parafile"_s);
    QCOMPARE(NameListFile::path(), expected);
    QVERIFY(QFileInfo(configHome->filePath(u"rokutama"_s)).isDir());

    // Written and read back there, the same bytes as beside the program.
    const WriteResult written =
        NameListFile::write(NameListFile::path(), u"/home/a/2000.dat"_s, {u"A店"_s}, {u"機種"_s});
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(testing::fileBytesOrMissing(expected),
             QByteArray("\"/home/a/2000.dat\"\r\n"
                        "\"\x93\x58\x96\xBC\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n"
                        "\"A\x93\x58\"\r\n"
                        "\"\x8B\x40\x8E\xED\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n"
                        "\"\x8B\x40\x8E\xED\"\r\n"));
    const NameListFile::Contents back = NameListFile::read(NameListFile::path());
    QCOMPARE(back.lastFile, u"/home/a/2000.dat"_s);
    QCOMPARE(back.shops, QStringList{u"A店"_s});
    QCOMPARE(back.models, QStringList{u"機種"_s});
    QVERIFY(!QFile::exists(programDir->filePath(u"parafile"_s)));
}

void TestSettingsPlace::configFolderThatCannotBeMadeFailsTheSave()
{
    // The configuration home is a file: no folder can be made below it, not even by root.
    const QString notAFolder = configHome->filePath(u"file"_s);
    QVERIFY(testing::putFile(notAFolder, "x"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder));
    ProgramFolder::overrideWritable(false);
    const WriteResult r = NameListFile::write(NameListFile::path(), u"D"_s, {}, {});
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!QFile::exists(programDir->filePath(u"parafile"_s)));
}

void TestSettingsPlace::folderPointedAtCountsAsWritable()
{
    // The window tests point the program folder at a place that cannot be written to see the
    // save fail; it is not passed over for the configuration folder.
    const QString gone = programDir->filePath(u"gone"_s);
    ProgramFolder::overridePath(gone);
    QCOMPARE(NameListFile::path(), gone + u"/parafile"_s);
    QVERIFY(!QFileInfo::exists(configHome->filePath(u"rokutama"_s)));
}

// The program folder can be written (as by root) in every row: only where it lies decides.
void TestSettingsPlace::installedProgramUsesTheConfigFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr/bin") << u"/usr/bin"_s << true;
    QTest::newRow("/usr/local/bin") << u"/usr/local/bin"_s << true;
    QTest::newRow("/opt") << u"/opt/rokutama/bin"_s << true;
    QTest::newRow("/usr itself") << u"/usr"_s << true;
    QTest::newRow("a folder whose name begins with usr") << u"/usr2/bin"_s << false;
    QTest::newRow("opt below a home") << u"/home/a/opt/rokutama"_s << false;
    QTest::newRow("usr/.. (not below /usr)") << u"/usr/../srv/rokutama"_s << false;
    const QString prefix = QDir::cleanPath(QStringLiteral(ROKUTAMA_INSTALL_PREFIX));
    if (prefix != u"/"_s && !prefix.startsWith(u"/usr/"_s) && !prefix.startsWith(u"/opt/"_s) &&
        prefix != u"/usr"_s && prefix != u"/opt"_s)
        QTest::newRow("the install prefix") << prefix + u"/bin"_s << true;
}

void TestSettingsPlace::installedProgramUsesTheConfigFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QCOMPARE(ProgramFolder::isSystemFolder(folder), system);
    ProgramFolder::overridePath(folder);
    ProgramFolder::overrideWritable(true);
    QCOMPARE(NameListFile::path(), system ? configHome->filePath(u"rokutama/parafile"_s)
                                          : QDir(folder).filePath(u"parafile"_s));
}

QTEST_GUILESS_MAIN(TestSettingsPlace)
#include "tst_settingsplace.moc"
