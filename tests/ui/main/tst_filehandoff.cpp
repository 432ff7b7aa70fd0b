// A second start hands its file to the running copy over a local socket: the path arrives
// whole (Japanese and blanks included), and sending to a copy that is not there fails at once.
#include "ui/main/FileHandOff.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestFileHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathArrivesWhole();
    void nobodyListening();
};

void TestFileHandOff::pathArrivesWhole()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"rokutama.lock.socket"_s);
    FileHandOff server;
    QVERIFY(server.listen(name));
    QSignalSpy arrived(&server, &FileHandOff::fileArrived);
    const QString path = u"/home/user/収支 2026/年間.dat"_s;
    auto sent = std::async(std::launch::async, [&] { return FileHandOff::send(name, path); });
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(arrived[0][0].toString(), path);
    QVERIFY(sent.get());
}

void TestFileHandOff::nobodyListening()
{
    QTemporaryDir dir;
    QVERIFY(!FileHandOff::send(dir.filePath(u"none.socket"_s), u"/a.dat"_s, 1000));
}

QTEST_GUILESS_MAIN(TestFileHandOff)
#include "tst_filehandoff.moc"
