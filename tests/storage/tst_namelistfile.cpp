/*
 * Checks how the list of shops and models is read from and written to disk, byte for byte in code
 * page 932. The table tests get their rows from the data functions: the reading rows hand raw
 * bytes to a shared comparison, the writing rows compare the file with expected bytes and then
 * read it back. Separate tests pin down a name that equals a marker, a name that cannot be stored,
 * and where the file lies. That last test changes a path override shared by the whole process and
 * clears it again at its end.
 */
#include "StorageTestFiles.h"
#include "storage/NameListFile.h"
#include "storage/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

namespace {

// The two markers in code page 932, quoted, with their line ends.
const QByteArray Shops = "\"\x93\x58\x96\xBC\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n";
// Twelve bytes of text, two quotes and CR LF make 16 bytes. A second byte can fall in the ASCII
// range, as 0x40 does here, so the bytes of a name cannot be judged one at a time.
const QByteArray Models = "\"\x8B\x40\x8E\xED\x83\x74\x83\x40\x83\x43\x83\x8B\"\r\n";

} // namespace

// Qt Test runs the private slots in the order they are declared and takes the rows of a slot from
// the one with the same name and _data.
class TestNameListFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void shopNamedLikeTheModelMarker();
    void refusesUnstorableName();
    void liesInTheProgramFolder();
};

void TestNameListFile::reads_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("shops");
    QTest::addColumn<QStringList>("models");

    const QStringList none;
    // The values of a row must follow the order and the types of the columns above.
    QTest::newRow("the written example") << testDataBytes("parafile-example") << u"D"_s
                                         << QStringList{u"A"_s, u"B"_s} << QStringList{u"X"_s};
    QTest::newRow("both lists empty")
        << testDataBytes("parafile-empty") << QString() << none << none;
    QTest::newRow("no file") << QByteArray() << QString() << none << none;
    // Empty but not null, unlike the row above: isEmpty() is true for both, isNull() only for the
    // other.
    QTest::newRow("zero bytes") << QByteArray("", 0) << QString() << none << none;
    // D is the last file because it is the first line; Z comes before a marker and so belongs to
    // neither list.
    QTest::newRow("a name before any marker is dropped")
        << "\"D\"\r\n\"Z\"\r\n" + Shops + "\"A\"\r\n"
        << u"D"_s << QStringList{u"A"_s} << none;
    // The marker chooses the list, so the order of the two parts does not matter.
    QTest::newRow("models first") << "\"D\"\r\n" + Models + "\"X\"\r\n\"Y\"\r\n" + Shops +
                                         "\"A\"\r\n"
                                  << u"D"_s << QStringList{u"A"_s} << QStringList{u"X"_s, u"Y"_s};
    QTest::newRow("a blank line is an empty name")
        << "\"D\"\r\n" + Shops + "\"A\"\r\n\r\n\"B\"\r\n"
        << u"D"_s << QStringList{u"A"_s, QString(), u"B"_s} << none;
    // A repeated marker goes on with its list: B is appended to A, and nothing is cleared.
    QTest::newRow("markers more than once")
        << "\"D\"\r\n" + Shops + "\"A\"\r\n" + Models + "\"X\"\r\n" + Shops + "\"B\"\r\n"
        << u"D"_s << QStringList{u"A"_s, u"B"_s} << QStringList{u"X"_s};
    // The blank stands inside the quotes and counts, so the line is not equal to the marker, and A
    // after it has no list to go to.
    QTest::newRow("a marker with a blank after it is no marker")
        << QByteArray("\"D\"\r\n\"\x93\x58\x96\xBC\x83\x74\x83\x40\x83\x43\x83\x8B \"\r\n\"A\"\r\n")
        << u"D"_s << none << none;
    // Without quotes, the blanks before a name are dropped; inside quotes they are kept.
    QTest::newRow("hand-edited, unquoted, LF line ends")
        << QByteArray("/home/a/2024.dat\n\x93\x58\x96\xBC\x83\x74\x83\x40\x83\x43\x83\x8B\n"
                      "  \x89\x77\x91\x4F\x93\x58\n")
        << u"/home/a/2024.dat"_s << QStringList{u"駅前店"_s} << none;
    // A byte that does not decode becomes U+F700 plus its value: 0x80 gives U+F780. In a bad pair
    // both bytes are kept this way, also the 0x40 that would be plain ASCII alone.
    QTest::newRow("bytes that do not decode are kept")
        << "\"D\"\r\n" + Shops + "\"A\x85\x40\"\r\n\"B\x80\"\r\n"
        << u"D"_s << QStringList{u"A\uF785\uF740"_s, u"B\uF780"_s} << none;
    QTest::newRow("an item cut off by the end is not taken")
        << "\"D\"\r\n" + Shops + "\"A\"\r\n\"B" << u"D"_s << QStringList{u"A"_s} << none;
}

void TestNameListFile::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lastFile);
    QFETCH(QStringList, shops);
    QFETCH(QStringList, models);
    compareNameListRead(bytes, lastFile, shops, models);
}

void TestNameListFile::writes_data()
{
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QStringList>("shops");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QByteArray>("golden");

    QTest::newRow("the example: six lines")
        << u"D"_s << QStringList{u"A"_s, u"B"_s} << QStringList{u"X"_s}
        << testDataBytes("parafile-example");
    QTest::newRow("both lists empty: three lines, two quotes first")
        << QString() << QStringList() << QStringList() << testDataBytes("parafile-empty");
    // The way back: U+F785 U+F740 must become 0x85 0x40 again, or saving an untouched list would
    // alter the file.
    QTest::newRow("kept bytes written back as they were read")
        << u"D"_s << QStringList{u"A\uF785\uF740"_s} << QStringList{u"\uF780"_s}
        << "\"D\"\r\n" + Shops + "\"A\x85\x40\"\r\n" + Models + "\"\x80\"\r\n";
    // The quotes protect comma and leading blank. Half-width katakana take one byte each, so five
    // characters give five bytes.
    QTest::newRow("commas, leading blanks and empty names kept")
        << u"/home/a/2024.dat"_s << QStringList{u" A,B"_s, QString()} << QStringList{u"ﾊﾟﾁﾝｺ"_s}
        << "\"/home/a/2024.dat\"\r\n" + Shops + "\" A,B\"\r\n\"\"\r\n" + Models +
               "\"\xCA\xDF\xC1\xDD\xBA\"\r\n";
}

void TestNameListFile::writes()
{
    QFETCH(QString, dataFile);
    QFETCH(QStringList, shops);
    QFETCH(QStringList, models);
    QFETCH(QByteArray, golden);
    // Even two empty lists give three lines, so an empty golden means that the expected bytes are
    // not there.
    QVERIFY(!golden.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(u"parafile"_s);
    // These 58 bytes are more than, for one, the 49 of the row with kept bytes; a tail left from
    // the old file would fail the comparison.
    QVERIFY(putFile(path, "an older, longer file that is replaced from its first byte"));
    const WriteResult r = NameListFile::write(path, dataFile, shops, models);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(fileBytesOrMissing(path), golden);

    const NameListFile::Contents back = NameListFile::read(path);
    QCOMPARE(back.lastFile, dataFile);
    QCOMPARE(back.shops, shops);
    QCOMPARE(back.models, models);
}

// The format has no escape for a name that equals a marker. Writing accepts it, so what is read
// back can differ from what was saved.
void TestNameListFile::shopNamedLikeTheModelMarker()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"parafile"_s);
    QVERIFY(NameListFile::write(path, u"D"_s, {u"A"_s, u"機種ファイル"_s, u"B"_s}, {u"X"_s}).ok());
    QCOMPARE(fileBytesOrMissing(path),
             "\"D\"\r\n" + Shops + "\"A\"\r\n" + Models + "\"B\"\r\n" + Models + "\"X\"\r\n");
    // Read back, it is the marker: the name is lost and the shops after it become models.
    const NameListFile::Contents c = NameListFile::read(path);
    QCOMPARE(c.shops, QStringList{u"A"_s});
    // The second marker goes on with the models, hence B before X. The extra parentheses keep the
    // comma in the braces from splitting the macro's arguments.
    QCOMPARE(c.models, (QStringList{u"B"_s, u"X"_s}));
}

// A double quote inside a name would break the quoting, so the save is refused as a whole and the
// old file keeps its bytes.
void TestNameListFile::refusesUnstorableName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"parafile"_s);
    const QByteArray old = testDataBytes("parafile-example");
    QVERIFY(putFile(path, old));
    const WriteResult r = NameListFile::write(path, u"D"_s, {u"A"_s}, {u"X"_s, u"大\"当\""_s});
    QCOMPARE(r.status, WriteResult::Status::Unstorable);
    QCOMPARE(r.row, 5); // its line, from 0: D, marker, A, marker, X, then it
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(fileBytesOrMissing(path), old);
}

void TestNameListFile::liesInTheProgramFolder()
{
    QTemporaryDir dir;
    ProgramFolder::overridePath(dir.path());
    QCOMPARE(NameListFile::path(), dir.path() + u"/parafile"_s);
    // The root folder already ends in a slash, and the path must not get a second one.
    ProgramFolder::overridePath(u"/"_s);
    QCOMPARE(NameListFile::path(), u"/parafile"_s);
    // An empty override brings back the folder of the executable, for this test and for what runs
    // later in the process.
    ProgramFolder::overridePath(QString());
    QCOMPARE(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    QCOMPARE(NameListFile::path(), QCoreApplication::applicationDirPath() + u"/parafile"_s);
}

// applicationDirPath() needs an application object, which this main creates without a GUI.
QTEST_GUILESS_MAIN(TestNameListFile)
#include "tst_namelistfile.moc"
