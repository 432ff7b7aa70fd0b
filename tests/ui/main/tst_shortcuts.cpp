// What a desktop user expects beside the menus' access keys: the usual shortcuts, files
// dropped on the window, and the recent files of the file menu. Each runs what the menu item
// runs.
#include "MainWindowFixture.h"
#include "ui/main/RecentFiles.h"

#include <QMenu>
#include <QMimeData>
#include <QUrl>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortcutsRunTheMenuItems_data();
    void shortcutsRunTheMenuItems();
    void deleteKeyDeletesOnlyInTheList();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void recentFilesAfterARestart();
};

void TestShortcuts::shortcutsRunTheMenuItems_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("asked"); // the first message or dialog the command raised
    QTest::newRow("Ctrl+N") << QKeySequence(u"Ctrl+N"_s) << u"new"_s
                            << u"ﾃﾞｰﾀの保存を行いますか？"_s;
    QTest::newRow("Ctrl+O") << QKeySequence(u"Ctrl+O"_s) << u"mread"_s
                            << u"ﾃﾞｰﾀの保存を行いますか？"_s;
    QTest::newRow("Ctrl+S") << QKeySequence(u"Ctrl+S"_s) << u"mwrite"_s << u"save dialog"_s;
    QTest::newRow("Ctrl+Q") << QKeySequence(u"Ctrl+Q"_s) << u"syuryo"_s
                            << u"ﾃﾞｰﾀの保存を行いますか？"_s;
    QTest::newRow("F1") << QKeySequence(u"F1"_s) << u"help"_s << u"help window"_s;
}

void TestShortcuts::shortcutsRunTheMenuItems()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    QFETCH(QString, asked);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::Cancel);
    f.prompts.answers.enqueue(QMessageBox::Yes);
    // The menu shows the shortcut beside the item.
    QCOMPARE(frm.findChild<QAction*>(action)->shortcut(), keys);
    QTest::keySequence(f.panel().dateBox(), keys);
    QString first;
    if (!f.prompts.fileDialogs.isEmpty())
        first = f.prompts.fileDialogs.constFirst().save ? u"save dialog"_s : u"open dialog"_s;
    else if (!f.prompts.messages.isEmpty())
        first = f.prompts.messages.constFirst().text;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"FrmHelp"_s && w->isVisible())
            first = u"help window"_s;
    }
    QCOMPARE(first, asked);
}

// Delete deletes the selected entries while the list has the focus, and is an editing key
// everywhere else.
void TestShortcuts::deleteKeyDeletesOnlyInTheList()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    f.registerEntry(u"00/02/26"_s, u"5000"_s);
    f.registerEntry(u"00/02/27"_s, u"3000"_s);
    frm.allEntriesList()->selectRow(0);
    f.panel().dateBox()->setFocus();
    f.panel().dateBox()->setCursorPosition(0);
    QTest::keyClick(f.panel().dateBox(), Qt::Key_Delete);
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.panel().dateBox()->text(), u"0/02/27"_s);

    frm.allEntriesList()->setFocus();
    frm.allEntriesList()->selectRow(0);
    QTest::keyClick(frm.allEntriesList(), Qt::Key_Delete);
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Ymd), u"00/02/27"_s);
}

// A file dropped anywhere on the window, a box included, is opened as 読込 opens a file, after
// the save question; one that is not a data file gets the reading's own message.
void TestShortcuts::droppedFileOpens_data()
{
    QTest::addColumn<bool>("onABox");
    QTest::addColumn<bool>("dataFile");
    QTest::newRow("data file on the list") << false << true;
    QTest::newRow("data file on the date box") << true << true;
    QTest::newRow("other file") << false << false;
}

void TestShortcuts::droppedFileOpens()
{
    QFETCH(bool, onABox);
    QFETCH(bool, dataFile);
    MainWindowFixture f;
    f.writeFile(u"other.dat"_s, dataFile ? exampleBytes() : QByteArray("plain text\r\n"));
    FrmMain& frm = f.start();
    f.registerEntry(u"00/03/01"_s, u"5000"_s);
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::No);

    QWidget* target =
        onABox ? static_cast<QWidget*>(f.panel().dateBox()) : frm.allEntriesList()->viewport();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(f.path(u"other.dat"_s))});
    mime.setText(QUrl::fromLocalFile(f.path(u"other.dat"_s)).toString());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_VERIFY(!f.prompts.messages.isEmpty());
    QCOMPARE(f.prompts.messages.constFirst().text, u"ﾃﾞｰﾀの保存を行いますか？"_s);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s); // no path typed into the box
    if (dataFile) {
        QCOMPARE(frm.state().dataFile, f.path(u"other.dat"_s));
        QCOMPARE(frm.ledger().rowCount(), 1);
        QCOMPARE(f.field(0, Kishu), u"XYZ"_s);
    } else {
        QCOMPARE(f.prompts.messageTexts().constLast(), u"ﾛｸﾀﾏのﾌｧｲﾙではありません"_s);
        QCOMPARE(frm.ledger().rowCount(), 1);
        QCOMPARE(f.field(0, Ymd), u"00/03/01"_s);
    }
}

// Files opened or saved are listed in the file menu, also after a restart; one that is gone
// is said so and dropped from the list.
void TestShortcuts::recentFilesAfterARestart()
{
    MainWindowFixture f;
    f.writeFile(u"a.dat"_s, exampleBytes());
    f.writeFile(u"b.dat"_s, exampleBytes());
    {
        FrmMain& frm = f.start(f.path(u"a.dat"_s));
        f.prompts.fileNames.enqueue(f.path(u"b.dat"_s));
        f.trigger("mread");
        QCOMPARE(frm.state().dataFile, f.path(u"b.dat"_s));
    }
    f.frm.reset();
    QFile::remove(f.path(u"b.dat"_s));
    FrmMain& again = f.start();
    auto* first = again.findChild<QAction*>(u"recentFile1"_s);
    auto* second = again.findChild<QAction*>(u"recentFile2"_s);
    QVERIFY(first && second);
    QCOMPARE(first->text(), u"&1 "_s + f.path(u"b.dat"_s));
    QCOMPARE(second->text(), u"&2 "_s + f.path(u"a.dat"_s));
    f.prompts.reset();
    second->trigger();
    QCOMPARE(again.state().dataFile, f.path(u"a.dat"_s));
    first = again.findChild<QAction*>(u"recentFile1"_s);
    QCOMPARE(first->text(), u"&1 "_s + f.path(u"a.dat"_s));
    again.findChild<QAction*>(u"recentFile2"_s)->trigger(); // b.dat, which is gone
    QVERIFY(f.prompts.messageTexts().constLast().startsWith(u"ファイルが見つかりません。"_s));
    QVERIFY(!again.findChild<QAction*>(u"recentFile2"_s));
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
