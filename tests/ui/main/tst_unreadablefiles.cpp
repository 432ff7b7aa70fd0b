// A file the user names that cannot be read is named in a message with the reason, whichever
// way it came in; only the file remembered from the last run is passed over without a word.
// A named pipe never blocks the window.
#include "MainWindowFixture.h"
#include "reliability/Unprivileged.h"

#include <QProcess>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestUnreadableFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namedWithTheReason_data();
    void namedWithTheReason();
};

void TestUnreadableFiles::namedWithTheReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: nothing is said
    QTest::addColumn<QString>("way");
    const QList<std::pair<QString, QString>> kinds{
        {u"folder"_s, u"フォルダです"_s},
        {u"named pipe"_s, u"名前付きパイプ（FIFO）"_s},
        {u"/dev/zero"_s, u"デバイスで"_s},
        {u"no read permission"_s, u"読み取りの権限がありません"_s},
        {u"missing"_s, u"ファイルが見つかりません"_s},
    };
    const QStringList ways{u"command line"_s, u"hand-over"_s,   u"読込"_s,
                           u"drop"_s,         u"recent file"_s, u"parafile"_s};
    for (const auto& [kind, reason] : kinds) {
        for (const QString& way : ways) {
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(way))
                << kind << (way == u"parafile"_s ? QString() : reason) << way;
        }
    }
}

void TestUnreadableFiles::namedWithTheReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(QString, way);
    MainWindowFixture f;
    QString path = f.path(u"2000.dat"_s);
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"folder"_s) {
        QVERIFY(QDir(f.dir.path()).mkdir(u"2000.dat"_s));
    } else if (kind == u"named pipe"_s) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"/dev/zero"_s) {
        path = u"/dev/zero"_s;
    } else if (kind == u"no read permission"_s) {
        // Any bytes: they are never to be read. (Not the test data of the source tree, which
        // the child without privileges may not reach.)
        f.writeFile(u"2000.dat"_s, "\"x\"\r\n");
        QCOMPARE(::chmod(name.constData(), 0200), 0);
        if (QFile(path).open(QIODevice::ReadOnly)) {
            // Root reads it all the same: the row is run again by a child without privileges.
            const QStringList command = testing::unprivileged(
                {u"namedWithTheReason:%1"_s.arg(QString::fromUtf8(QTest::currentDataTag()))});
            if (command.isEmpty())
                QSKIP("running as root without setpriv or user nobody: permissions cannot be "
                      "checked");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(command.first(), command.mid(1));
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }
    }
    if (way == u"parafile"_s)
        f.writeFile(u"parafile"_s, parafileBytes(path, {}, {}));
    if (way == u"recent file"_s)
        RecentFiles(f.path(u"rokutama.conf"_s)).add(path);

    FrmMain& frm = f.start(way == u"command line"_s ? path : QString());
    if (way == u"hand-over"_s) {
        frm.openFile(path);
    } else if (way == u"読込"_s) {
        f.prompts.fileNames.enqueue(path);
        f.trigger("mread");
    } else if (way == u"drop"_s) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QWidget* target = frm.allEntriesList()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(!f.prompts.messages.isEmpty());
    } else if (way == u"recent file"_s) {
        QAction* recent = nullptr;
        for (QAction* action : frm.findChildren<QAction*>())
            if (action->data().toString() == path)
                recent = action;
        QVERIFY(recent);
        recent->trigger();
    }

    QCOMPARE(frm.ledger().rowCount(), 0);
    QVERIFY(frm.state().dataFile.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(f.prompts.messageTexts(), QStringList());
        return;
    }
    QCOMPARE(f.prompts.messages.size(), 1);
    const TestPrompts::Message& said = f.prompts.messages.constFirst();
    QVERIFY2(said.text.contains(path) && said.text.contains(reason), qPrintable(said.text));
    QCOMPARE(said.icon, Prompts::Icon::Exclamation);
}

QTEST_MAIN(TestUnreadableFiles)
#include "tst_unreadablefiles.moc"
