// 元に戻す and やり直し of 登録, modification and 削除, and the recovery of changes a run
// left unsaved: each puts the diary back exactly, totals included.
#include "MainWindowFixture.h"
#include "storage/DataFile.h"
#include "storage/Journal.h"
#include "ui/main/TotalsPanel.h"

#include <QDir>
#include <QLabel>
#include <QToolBar>
#include <QUndoStack>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// Three entries, two of them on the same day, so that putting one back must find its place
// among the entries of its day.
void threeEntries(MainWindowFixture& f)
{
    f.registerEntry(u"00/02/26"_s, u"1000"_s, u"3000"_s, u"A"_s);
    f.registerEntry(u"00/02/27"_s, u"2000"_s, u"0"_s, u"B"_s);
    f.registerEntry(u"00/02/27"_s, u"3000"_s, u"9000"_s, u"C"_s);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndRedo_data();
    void undoAndRedo();
    void undoAndRedoOfManyEntries_data();
    void undoAndRedoOfManyEntries();
    void undoKeysInTheBoxWithTheFocus_data();
    void undoKeysInTheBoxWithTheFocus();
    void newAndOpenForgetTheHistory();
    void unsavedChangesAreRecovered_data();
    void unsavedChangesAreRecovered();
    void journalStartsOnceTheWindowIsPainted();
    void changeBeforeTheFirstPaintIsJournalled();
};

void TestHistory::undoAndRedo_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("登録") << u"register"_s;
    QTest::newRow("modification") << u"modify"_s;
    QTest::newRow("削除 of two entries") << u"delete"_s;
    QTest::newRow("削除 of the first of a day") << u"delete first of day"_s;
}

void TestHistory::undoAndRedo()
{
    QFETCH(QString, command);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    auto* undo = frm.findChild<QAction*>(u"mundo"_s);
    auto* redo = frm.findChild<QAction*>(u"mredo"_s);
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    threeEntries(f);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    const QStringList before = f.diaryTexts();

    if (command == u"register"_s) {
        f.registerEntry(u"00/02/27"_s, u"500"_s, u"100"_s, u"D"_s);
    } else if (command == u"modify"_s) {
        f.clickRow(1);
        f.typeInto(f.panel().investmentBox(), u"2500"_s);
        QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    } else if (command == u"delete"_s) {
        f.clickRow(0);
        f.clickRow(2, Qt::ControlModifier);
        f.trigger("wdel");
    } else {
        f.clickRow(1);
        f.trigger("wdel");
    }
    const QStringList after = f.diaryTexts();
    QVERIFY(after != before);
    QVERIFY(undo->isEnabled());

    f.trigger("mundo");
    QCOMPARE(f.diaryTexts(), before);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QVERIFY(redo->isEnabled());
    f.trigger("mredo");
    QCOMPARE(f.diaryTexts(), after);
    f.trigger("mundo");
    QCOMPARE(f.diaryTexts(), before);
}

void TestHistory::undoAndRedoOfManyEntries_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("削除 of every entry") << u"delete all"_s;
    QTest::newRow("削除 of all but two") << u"delete most"_s;
    QTest::newRow("modification of every entry") << u"modify all"_s;
}

// Many entries removed at once come back, and go again, in one pass over the diary: exactly,
// and the journal replayed on the file read gives the same diary.
void TestHistory::undoAndRedoOfManyEntries()
{
    QFETCH(QString, command);
    MainWindowFixture f;
    const QByteArray example = exampleBytes();
    QByteArray bytes = example.left(example.indexOf('\n') + 1);
    for (int i = 0; i < 1500; ++i)
        bytes += u"\"00/%1/%2\",\"S%3\",\"1000\",\"%3\",\"%4\",\"0\",\"\",\"\",\"\",\"\",\"\","
                 u"\"\",\"\",\"m%3\"\r\n"_s.arg(1 + i / 150, 2, 10, QChar(u'0'))
                     .arg(1 + i % 28, 2, 10, QChar(u'0'))
                     .arg(i)
                     .arg(i - 1000)
                     .toLatin1();
    f.writeFile(u"year.dat"_s, bytes);
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    f.prompts.reset();
    QCOMPARE(frm.ledger().rowCount(), 1500);
    const QStringList before = f.diaryTexts();

    if (command == u"modify all"_s)
        f.clickRow(0);
    frm.allEntriesList()->selectAll();
    if (command == u"delete most"_s) {
        for (const int row : {3, 700})
            frm.allEntriesList()->selectionModel()->select(frm.allEntriesList()->model()->index(row, 0),
                                                   QItemSelectionModel::Deselect |
                                                       QItemSelectionModel::Rows);
    }
    if (command == u"modify all"_s) {
        f.typeInto(f.panel().investmentBox(), u"2500"_s);
        QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    } else {
        f.trigger("wdel");
    }
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.ledger().rowCount(), command == u"delete all"_s    ? 0
                                      : command == u"delete most"_s ? 2
                                                                    : 1);
    const QStringList after = f.diaryTexts();
    for (int round = 0; round < 2; ++round) {
        f.trigger("mundo");
        QCOMPARE(f.diaryTexts(), before);
        f.trigger("mredo");
        QCOMPARE(f.diaryTexts(), after);
    }

    const QStringList journals =
        QDir(f.path(u"recovery"_s)).entryList({u"*.journal"_s}, QDir::Files);
    QCOMPARE(journals.size(), 1);
    const Journal::Loaded found =
        Journal::load(QDir(f.path(u"recovery"_s)).filePath(journals.constFirst()));
    QVERIFY2(found.ok(), qPrintable(found.error));
    Ledger replayed;
    replayed.replace(std::move(DataFile::read(f.path(u"year.dat"_s)).entries));
    QVERIFY(Journal::replay(found.changes, replayed).ok);
    QCOMPARE(replayed.rowCount(), frm.ledger().rowCount());
    for (int row = 0; row < replayed.rowCount(); ++row)
        for (int field = 0; field < FieldCount; ++field)
            if (field != Ruikei) // the totals are worked out after a replay
                QCOMPARE(replayed.store().field(row, field), f.field(row, field));
}

// After 登録, a modification or 削除 the focus is back in the date box, which has no typing of
// its own to undo: Ctrl+Z there undoes the change, Ctrl+Y and Ctrl+Shift+Z redo it. Once the
// box has typing, Ctrl+Z undoes the typing first, and the change after it.
void TestHistory::undoKeysInTheBoxWithTheFocus_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("登録") << u"register"_s;
    QTest::newRow("modification") << u"modify"_s;
    QTest::newRow("削除") << u"delete"_s;
}

void TestHistory::undoKeysInTheBoxWithTheFocus()
{
    QFETCH(QString, command);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    threeEntries(f);
    const QStringList before = f.diaryTexts();
    if (command == u"register"_s) {
        f.registerEntry(u"00/02/28"_s, u"500"_s, u"100"_s, u"D"_s);
    } else if (command == u"modify"_s) {
        f.clickRow(1);
        f.typeInto(f.panel().investmentBox(), u"2500"_s);
        QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    } else {
        f.clickRow(1);
        QTest::mouseClick(frm.mainToolBar()->widgetForAction(frm.toolbarButton(5)), Qt::LeftButton);
    }
    const QStringList after = f.diaryTexts();
    QVERIFY(after != before);
    QWidget* box = QApplication::focusWidget();
    QCOMPARE(box, f.panel().dateBox());

    const auto press = [box](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(box, key, modifiers);
    };
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.diaryTexts(), before);
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.diaryTexts(), after);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.diaryTexts(), before);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.diaryTexts(), after);

    // Typing in the box is undone first, then the change.
    QTest::keyClicks(box, u"3"_s);
    QCOMPARE(f.panel().dateBox()->text(), u"3"_s);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QCOMPARE(f.diaryTexts(), after);
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.panel().dateBox()->text(), u"3"_s);
    QCOMPARE(f.diaryTexts(), after);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.diaryTexts(), before);
}

void TestHistory::newAndOpenForgetTheHistory()
{
    MainWindowFixture f;
    f.writeFile(u"other.dat"_s, exampleBytes());
    FrmMain& frm = f.start();
    auto* undo = frm.findChild<QAction*>(u"mundo"_s);
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    QVERIFY(undo->isEnabled());
    f.prompts.answers.enqueue(QMessageBox::No);
    f.trigger("new");
    QVERIFY(!undo->isEnabled());
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.answers.enqueue(QMessageBox::No);
    f.prompts.fileNames.enqueue(f.path(u"other.dat"_s));
    f.trigger("mread");
    QVERIFY(!undo->isEnabled());
}

// A run that ends without its window closing (a crash) leaves its changes in the journal; the
// next start offers them on top of the file they were made to. Yes puts the diary back as it
// was, unsaved; No keeps the journal aside in a file of its own and changes nothing.
void TestHistory::unsavedChangesAreRecovered_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("startWithOtherFile");
    QTest::newRow("yes") << true << false;
    QTest::newRow("yes, another file named at start") << true << true;
    QTest::newRow("no") << false << false;
}

void TestHistory::unsavedChangesAreRecovered()
{
    QFETCH(bool, restore);
    QFETCH(bool, startWithOtherFile);
    MainWindowFixture f;
    f.writeFile(u"other.dat"_s, exampleBytes());
    f.start();
    threeEntries(f);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    const QStringList saved = f.diaryTexts();
    f.registerEntry(u"00/02/28"_s, u"700"_s, u"1200"_s, u"D"_s);
    f.clickRow(1);
    f.typeInto(f.panel().investmentBox(), u"2500"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    f.clickRow(0);
    f.trigger("wdel");
    // An entry put back among the entries of its day.
    f.clickRow(0);
    f.trigger("wdel");
    f.trigger("mundo");
    const QStringList unsaved = f.diaryTexts();

    f.frm.reset(); // the run ends without its window being closed
    f.prompts.reset();
    f.prompts.answers.enqueue(restore ? QMessageBox::Yes : QMessageBox::No);
    FrmMain& again = f.start(startWithOtherFile ? f.path(u"other.dat"_s) : QString());
    QVERIFY(!f.prompts.messages.isEmpty());
    const QString offer = f.prompts.messages.constFirst().text;
    QVERIFY2(offer.contains(f.path(u"year.dat"_s)), qPrintable(offer));
    QVERIFY2(offer.contains(u"5件"_s), qPrintable(offer));
    if (!restore) {
        QCOMPARE(f.prompts.messages.size(), 2); // where the journal was kept
        QCOMPARE(f.diaryTexts(), saved);
        QCOMPARE(again.state().saveFlg, SaveFlag::Untouched);
        QVERIFY(!QDir(f.path(u"recovery"_s)).entryList({u"recovery-*"_s}).isEmpty());
        return;
    }
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.diaryTexts(), unsaved);
    QCOMPARE(again.state().saveFlg, SaveFlag::Changed);
    QCOMPARE(again.state().dataFile, f.path(u"year.dat"_s));
    // Saved now, the journal is gone: the next start offers nothing.
    f.trigger("mwrite");
    f.frm.reset();
    f.prompts.reset();
    f.start();
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(f.diaryTexts(), unsaved);
}

// The journal's lock is taken after the window's first paint, not while it is being built.
void TestHistory::journalStartsOnceTheWindowIsPainted()
{
    MainWindowFixture f;
    const QDir recovery(f.path(u"recovery"_s));
    f.frm = std::make_unique<FrmMain>(f.prompts);
    f.frm->startUp();
    QVERIFY(!recovery.exists() || recovery.isEmpty());
    f.frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.frm.get()));
    QTRY_COMPARE(recovery.entryList({u"*.lock"_s}, QDir::Files | QDir::Hidden).size(), 1);
    // A clean end leaves nothing behind.
    f.frm->close();
    QVERIFY(recovery.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A change made before the window was ever painted starts the journal itself, on top of the
// file as it was read: a crash then is recovered like any other.
void TestHistory::changeBeforeTheFirstPaintIsJournalled()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    const QString year = f.path(u"year.dat"_s);
    f.frm = std::make_unique<FrmMain>(f.prompts);
    f.frm->startUp(year);
    QCOMPARE(f.frm->ledger().rowCount(), 1);
    f.typeInto(f.panel().dateBox(), u"00/02/28"_s);
    f.typeInto(f.panel().investmentBox(), u"700"_s);
    f.panel().registerButton()->click();
    QCOMPARE(f.frm->ledger().rowCount(), 2);

    const QStringList journals = Journal::findLeftOver(f.path(u"recovery"_s));
    QCOMPARE(journals.size(), 0); // its run is still going
    const QDir recovery(f.path(u"recovery"_s));
    const QStringList files = recovery.entryList({u"*.journal"_s}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const Journal::Loaded found = Journal::load(recovery.filePath(files.constFirst()));
    QVERIFY2(found.ok(), qPrintable(found.error));
    QCOMPARE(found.baseFile, year);
    QVERIFY(found.baseIdentity.known());
    QVERIFY(found.baseIdentity == FileIdentity::of(year));
    QCOMPARE(found.changes.size(), 1);
    QCOMPARE(found.changes.constFirst().inserted.size(), 1);
    QCOMPARE(found.changes.constFirst().inserted.constFirst().record.field(Toshi), u"700"_s);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
