#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first line of every data file: "ロクタマデータファイル" in code page 932, quoted.
const QByteArray Header = "\"\x83\x8d\x83\x4e\x83\x5e\x83\x7d\x83\x66\x81\x5b\x83\x5e\x83\x74"
                          "\x83\x40\x83\x43\x83\x8b\"";

} // namespace

// The data file's type as a desktop sees it: the MIME entry the program installs, read by
// Qt's MIME database from a data folder of the test's own ahead of the system's.
class TestMimeType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void knownByItsFirstLine_data();
    void knownByItsFirstLine();

private:
    QTemporaryDir dataHome;
    QTemporaryDir files;
};

void TestMimeType::initTestCase()
{
    QVERIFY(dataHome.isValid() && files.isValid());
    const QString packages = dataHome.filePath(u"mime/packages"_s);
    QVERIFY(QDir().mkpath(packages));
    QVERIFY(QFile::copy(QStringLiteral(ROKUTAMA_DESKTOP_DATA "/rokutama-mime.xml"),
                        packages + u"/rokutama.xml"_s));
    // Read before the database is first used.
    const QByteArray system = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS",
            QFile::encodeName(dataHome.path()) + ':' +
                (system.isEmpty() ? QByteArray("/usr/local/share:/usr/share") : system));
    QVERIFY(QMimeDatabase().mimeTypeForName(u"application/x-rokutama-data"_s).isValid());
}

void TestMimeType::knownByItsFirstLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ours");

    const QByteArray record = "\r\n\"00/02/27\",\"A\",\"5000\"\r\n";
    QTest::newRow("a diary") << u"2000.dat"_s << Header + record << true;
    QTest::newRow("a diary of only its header") << u"empty.dat"_s << Header + "\r\n" << true;
    QTest::newRow("a diary named otherwise") << u"diary"_s << Header + record << true;
    QTest::newRow("another program's .dat")
        << u"game.dat"_s << QByteArray("\x01\x02\x03\x04") << false;
    QTest::newRow("a text .dat without the header")
        << u"notes.dat"_s << QByteArray("\"00/02/27\",\"A\"\r\n") << false;
    QTest::newRow("the header without its quotes") << u"bare.dat"_s << Header.mid(1, 22) + "\r\n"
                                                   << false;
    QTest::newRow("the header cut short") << u"short.dat"_s << Header.left(12) << false;
}

void TestMimeType::knownByItsFirstLine()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ours);
    QFile file(files.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const QMimeType type = QMimeDatabase().mimeTypeForFile(file.fileName());
    QCOMPARE(type.name() == u"application/x-rokutama-data"_s, ours);
    if (ours)
        QVERIFY(type.inherits(u"text/plain"_s));
}

QTEST_GUILESS_MAIN(TestMimeType)
#include "tst_mimetype.moc"
