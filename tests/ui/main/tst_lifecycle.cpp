// A run of the program through its main window: start-up, save, new, open and exit, with the
// prompts around them and the files they leave on disk.
#include "MainWindowFixture.h"
#include "ui/analysis/AnalysisMenu.h"
#include "ui/main/TotalsPanel.h"

#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <QLabel>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestLifeCycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartWithoutParafile();
    void startReadsParafileAndLastDataFile();
    void saveWritesDataFileAndParafile();
    void saveDialogCancelled();
    void exitPrompts_data();
    void exitPrompts();
    void escAtExitGoesBack_data();
    void escAtExitGoesBack();
    void endingClosesEveryWindow_data();
    void endingClosesEveryWindow();
    void newAndOpenAskBeforeDroppingChanges_data();
    void newAndOpenAskBeforeDroppingChanges();
    void replacedDiaryStartsAfresh_data();
    void replacedDiaryStartsAfresh();
    void openFileThatIsNotADataFile();
    void fileDialogsStartWhereTheDiaryIs();
    void fileGivenAtStartOrHandedOver_data();
    void fileGivenAtStartOrHandedOver();
    void handedOverDuringTheSaveQuestion_data();
    void handedOverDuringTheSaveQuestion();
};

void TestLifeCycle::firstStartWithoutParafile()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QCOMPARE(frm.ledger().rowCount(), 0);
    QCOMPARE(f.panel().shopBox()->count(), 0);
    QCOMPARE(f.panel().modelBox()->count(), 0);
    QCOMPARE(frm.statusPanel(4)->text(), QString());
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"円"_s);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Untouched);
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!frm.cursor().shape() || frm.cursor().shape() == Qt::ArrowCursor);
    // Saving asks for a file name, with the program's filter and extension.
    f.trigger("mwrite");
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    QVERIFY(f.prompts.fileDialogs[0].save);
    QCOMPARE(f.prompts.fileDialogs[0].request.filter,
             u"ロクタマファイル(*.dat);;すべてのファイル (*)"_s);
    QCOMPARE(f.prompts.fileDialogs[0].request.defaultSuffix, u"dat"_s);
}

void TestLifeCycle::startReadsParafileAndLastDataFile()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {"A", "B"}, {"X"}));
    FrmMain& frm = f.start();
    QVERIFY(f.prompts.messages.isEmpty());
    QCOMPARE(frm.shops(), (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(f.panel().shopBox()->itemText(1), u"B"_s);
    QCOMPARE(f.panel().modelBox()->itemText(0), u"X"_s);
    QCOMPARE(f.panel().shopBox()->currentText(), QString());
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Kishu), u"XYZ"_s);
    QCOMPARE(frm.statusPanel(4)->text(), f.path(u"year.dat"_s));
    QCOMPARE(frm.totals().monthTotalLabel(1)->text(), u"7,000円"_s);
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"7,000円"_s);
    QCOMPARE(frm.state().ruikeiTotal, 7000);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Untouched);
}

void TestLifeCycle::saveWritesDataFileAndParafile()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerExampleEntry(f);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0].text, u"保存しました。"_s);
    QCOMPARE(f.prompts.messages[0].title, u"ﾛｸﾀﾏ"_s);
    QCOMPARE(f.prompts.messages[0].icon, Prompts::Icon::Information);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Saved);
    QCOMPARE(f.readFile(u"year.dat"_s), exampleBytes());
    QCOMPARE(f.readFile(u"parafile"_s), parafileBytes(f.path(u"year.dat"_s), {"ABC"}, {"XYZ"}));
    // The first save of a new year leaves panel 4 empty; the next save asks nothing.
    QCOMPARE(frm.statusPanel(4)->text(), QString());
    f.trigger("mwrite");
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    QCOMPARE(f.readFile(u"year.dat"_s), exampleBytes());

    // The next start opens that file again with the same totals.
    f.frm.reset();
    FrmMain& again = f.start();
    QCOMPARE(again.ledger().rowCount(), 1);
    QCOMPARE(again.totals().yearTotalLabel()->text(), u"7,000円"_s);
    QCOMPARE(again.statusPanel(4)->text(), f.path(u"year.dat"_s));
}

void TestLifeCycle::saveDialogCancelled()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s, {}, u"ABC"_s);
    // With no name queued the dialog returns as cancelled.
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存するﾌｧｲﾙを指定してください。"_s});
    QCOMPARE(f.prompts.messages[0].icon, Prompts::Icon::Exclamation);
    // A cancelled save must leave the entry marked as unsaved, or a later exit would drop it
    // without the save question.
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QCOMPARE(frm.state().dataFile, QString());
    // The name list is written all the same, with an empty first line.
    QCOMPARE(f.readFile(u"parafile"_s), parafileBytes({}, {"ABC"}, {}));
}

// Runs six situations by both ways out, twelve rows in all. `titles` lists every message box in
// the order shown, `ends` says whether the window closes, and `written` whether year.dat exists
// afterwards.
void TestLifeCycle::exitPrompts_data()
{
    QTest::addColumn<bool>("viaClose");
    QTest::addColumn<int>("before"); // 0 untouched, 1 changed, 2 changed and saved
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("written");
    const QString end = u"終了確認"_s, save = u"ﾃﾞｰﾀ保存確認"_s;
    for (bool viaClose : {false, true}) {
        const char* via = viaClose ? "close box" : "menu";
        QTest::addRow("%s: untouched, No stays", via)
            << viaClose << 0 << QMessageBox::No << QString() << false << QStringList{end} << false;
        QTest::addRow("%s: untouched, Yes ends", via)
            << viaClose << 0 << QMessageBox::Yes << QString() << true << QStringList{end} << false;
        QTest::addRow("%s: changed, No ends unsaved", via)
            << viaClose << 1 << QMessageBox::No << QString() << true << QStringList{save} << false;
        // Two boxes are expected: the save question, then the notice that the file was saved.
        QTest::addRow("%s: changed, Yes saves and ends", via)
            << viaClose << 1 << QMessageBox::Yes << u"year.dat"_s << true
            << QStringList{save, u"ﾛｸﾀﾏ"_s} << true;
        // An empty saveAs means the save dialog is cancelled. The exit is then called off, since
        // going on would lose the entry the user asked to keep.
        QTest::addRow("%s: changed, Yes but no file chosen stays", via)
            << viaClose << 1 << QMessageBox::Yes << QString() << false
            << QStringList{save, u"ｴﾗｰ確認"_s} << false;
        // Here year.dat was written by the save during set-up, not by the exit, so `written` is
        // true although only the plain confirmation appears.
        QTest::addRow("%s: saved, plain confirmation", via)
            << viaClose << 2 << QMessageBox::Yes << QString() << true << QStringList{end} << true;
    }
}

void TestLifeCycle::exitPrompts()
{
    QFETCH(bool, viaClose);
    QFETCH(int, before);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, ends);
    QFETCH(QStringList, titles);
    QFETCH(bool, written);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // The steps build on each other: 1 registers an entry, 2 registers the same entry and saves it
    // as well.
    if (before >= 1)
        f.registerEntry(u"00/02/27"_s, u"5000"_s);
    if (before == 2) {
        f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
        f.trigger("mwrite");
    }
    // Drops the messages of the set-up save; otherwise its notice would come first in `shown` and
    // the titles would not match.
    f.prompts.reset();
    f.prompts.answers.enqueue(answer);
    if (!saveAs.isEmpty())
        f.prompts.fileNames.enqueue(f.path(saveAs));
    if (viaClose)
        frm.close();
    else
        f.trigger("syuryo");
    QStringList shown;
    for (const TestPrompts::Message& m : f.prompts.messages)
        shown.append(m.title);
    QCOMPARE(shown, titles);
    // Whichever question it is, the first box must offer Yes and No with Yes as the default.
    const TestPrompts::Message& question = f.prompts.messages.constFirst();
    QCOMPARE(question.icon, Prompts::Icon::Question);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    // Only unsaved changes bring up the save question; an untouched diary and a saved one get the
    // same plain confirmation.
    QCOMPARE(question.text,
             before == 1 ? u"ﾃﾞｰﾀの保存を行いますか？"_s : u"終了してもよろしいですか？"_s);
    QCOMPARE(frm.isVisible(), !ends);
    QCOMPARE(f.exists(u"year.dat"_s), written);
    // The parafile can exist without year.dat: after Yes with a cancelled dialog, the save still
    // writes the name list. For that row `written` is false, but before is 1 and the answer is
    // Yes, so the parafile is expected.
    QCOMPARE(f.exists(u"parafile"_s), written || (before == 1 && answer == QMessageBox::Yes));
    // An exit that was called off keeps the diary: one row if an entry was registered, none for
    // the untouched case.
    if (!ends)
        QCOMPARE(frm.ledger().rowCount(), before >= 1 ? 1 : 0);
}

// "ﾃﾞｰﾀの保存を行いますか？" at exit offers Yes and No only, and No throws the entries away:
// Esc and the close button of the question take the user back to the program with nothing
// saved and nothing discarded; ending again asks again.
void TestLifeCycle::escAtExitGoesBack_data()
{
    QTest::addColumn<bool>("viaClose");
    QTest::addColumn<QMessageBox::StandardButton>("then");
    for (bool viaClose : {false, true}) {
        const char* via = viaClose ? "close box" : "menu";
        QTest::addRow("%s: Esc, then No ends unsaved", via) << viaClose << QMessageBox::No;
        QTest::addRow("%s: Esc, then Yes saves", via) << viaClose << QMessageBox::Yes;
    }
}

void TestLifeCycle::escAtExitGoesBack()
{
    QFETCH(bool, viaClose);
    QFETCH(QMessageBox::StandardButton, then);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.reset();
    const auto end = [&] {
        if (viaClose)
            frm.close();
        else
            f.trigger("syuryo");
    };
    f.prompts.answers.enqueue(TestPrompts::PressEsc);
    end();
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"ﾃﾞｰﾀの保存を行いますか？"_s});
    QCOMPARE(f.prompts.messages.constFirst().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(f.prompts.messages.constFirst().escape, Prompts::Escape::Back);
    QVERIFY(f.prompts.fileDialogs.isEmpty());
    QVERIFY(frm.isVisible());
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QVERIFY(!f.exists(u"year.dat"_s));

    f.prompts.reset();
    f.prompts.answers.enqueue(then);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    end();
    QCOMPARE(f.prompts.messages.constFirst().text, u"ﾃﾞｰﾀの保存を行いますか？"_s);
    QVERIFY(!frm.isVisible());
    QCOMPARE(f.exists(u"year.dat"_s), then == QMessageBox::Yes);
}

// With every window of the year open, 終了 or the main window's close box closes them all at
// once and the program ends, as it does when the main window is the only one.
void TestLifeCycle::endingClosesEveryWindow_data()
{
    QTest::addColumn<bool>("viaClose");
    QTest::newRow("menu") << false;
    QTest::newRow("close box") << true;
}

void TestLifeCycle::endingClosesEveryWindow()
{
    QFETCH(bool, viaClose);
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    auto* menu = frm.findChild<AnalysisMenu*>();
    QVERIFY(menu);
    for (const char* name : {"mnuGraph", "mnuCalendar", "mnuStats", "mnuYears"})
        f.trigger(name);
    for (int item = AnalysisMenu::Chart; item <= AnalysisMenu::Years; ++item) {
        QVERIFY(menu->window(AnalysisMenu::Item(item)));
        QVERIFY(QTest::qWaitForWindowExposed(menu->window(AnalysisMenu::Item(item))));
    }
    f.prompts.answers.enqueue(QMessageBox::Yes); // 終了してもよろしいですか？
    QTimer::singleShot(0, &frm, [&] {
        if (viaClose)
            frm.close();
        else
            f.trigger("syuryo");
    });
    // A program that does not end is stopped after a while, and the test fails.
    QTimer::singleShot(10000, &frm, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"終了してもよろしいですか？"_s});
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->windowTitle()));
}

// Runs five answers for new and for open. `goesOn` says whether the command is carried out after
// the question, and `saveFlg` is the flag expected once it is over.
void TestLifeCycle::newAndOpenAskBeforeDroppingChanges_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<SaveFlag>("saveFlg");
    for (bool open : {false, true}) {
        const char* command = open ? "open" : "new";
        QTest::addRow("%s: Cancel changes nothing", command)
            << open << QMessageBox::Cancel << QString() << false << SaveFlag::Changed;
        // This question has a Cancel button, so Esc has a harmless meaning here and acts as
        // Cancel, unlike at exit, where it is refused.
        QTest::addRow("%s: Esc cancels", command)
            << open << TestPrompts::PressEsc << QString() << false << SaveFlag::Changed;
        // The flag is expected to stay Changed even though the entry is gone; new and open do not
        // set it back to Untouched.
        QTest::addRow("%s: No goes on unsaved", command)
            << open << QMessageBox::No << QString() << true << SaveFlag::Changed;
        QTest::addRow("%s: Yes saves, then goes on", command)
            << open << QMessageBox::Yes << u"year.dat"_s << true << SaveFlag::Saved;
        // The failure is a cancelled save dialog, given by the empty saveAs. The new or open is
        // then dropped and the entry stays.
        QTest::addRow("%s: Yes but the save fails", command)
            << open << QMessageBox::Yes << QString() << false << SaveFlag::Changed;
    }
}

void TestLifeCycle::newAndOpenAskBeforeDroppingChanges()
{
    QFETCH(bool, open);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, goesOn);
    QFETCH(SaveFlag, saveFlg);
    MainWindowFixture f;
    // A file with nothing but the quoted header line is a valid, empty diary. Opening it therefore
    // leaves no rows, just as new does, and one row count serves both commands.
    f.writeFile(u"other.dat"_s, '"' + Sjis::header + "\"\r\n");
    FrmMain& frm = f.start();
    // No question while nothing has changed.
    f.trigger(open ? "Toolbar1_2" : "Toolbar1_1");
    // For open, the file dialog did come up but had no name queued. Cancelling it raises no
    // message either.
    QVERIFY(f.prompts.messages.isEmpty());

    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.reset();
    f.prompts.answers.enqueue(answer);
    // A cancelled save needs an explicit empty name here. Without it the save dialog would take
    // the next name in the queue, other.dat, which is meant for the open dialog that follows.
    if (answer == QMessageBox::Yes) // the save dialog: a name, or cancelled
        f.prompts.fileNames.enqueue(saveAs.isEmpty() ? QString() : f.path(saveAs));
    if (open)
        f.prompts.fileNames.enqueue(f.path(u"other.dat"_s));
    f.trigger(open ? "Toolbar1_2" : "Toolbar1_1");
    const TestPrompts::Message& question = f.prompts.messages.constFirst();
    QCOMPARE(question.text, u"ﾃﾞｰﾀの保存を行いますか？"_s);
    QCOMPARE(question.title, u"ﾃﾞｰﾀ保存確認"_s);
    QCOMPARE(question.icon, Prompts::Icon::Question);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Counts 0 rows once the command went on, or 1 when the registered entry was kept.
    QCOMPARE(frm.ledger().rowCount(), goesOn ? 0 : 1);
    QCOMPARE(frm.state().saveFlg, saveFlg);
    QCOMPARE(f.exists(u"year.dat"_s), !saveAs.isEmpty());
    // Only a completed open sets a data file. After "new: Yes saves" the diary was written to
    // year.dat, but the new diary is not tied to that file, so the path is empty.
    QCOMPARE(frm.state().dataFile, goesOn && open ? f.path(u"other.dat"_s) : QString());
}

// Whichever way a diary takes the place of another, the window shows the new one alone: its
// totals, and the entry panel as after 新規, so that Enter does not register the entry taken
// from the diary before into this one.
void TestLifeCycle::replacedDiaryStartsAfresh_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("nenkei");
    QTest::newRow("新規") << u"new"_s << 0 << u"円"_s;
    QTest::newRow("読込") << u"mread"_s << 1 << u"-2,000円"_s;
    QTest::newRow("recent file") << u"recentFile2"_s << 1 << u"-2,000円"_s;
    QTest::newRow("dropped") << u"drop"_s << 1 << u"-2,000円"_s;
    QTest::newRow("handed over") << u"handOver"_s << 1 << u"-2,000円"_s;
}

void TestLifeCycle::replacedDiaryStartsAfresh()
{
    QFETCH(QString, way);
    QFETCH(int, rows);
    QFETCH(QString, nenkei);
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    f.writeFile(u"other.dat"_s, '"' + Sjis::header + "\"\r\n" +
                                    "\"99/05/01\",\"DEF\",\"3000\",\"1000\",\"-2000\",\"-2,000\","
                                    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    const QString other = f.path(u"other.dat"_s);
    FrmMain& frm = f.start(other);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mread"); // the recent files: year.dat, other.dat
    QCOMPARE(frm.totals().yearTotalLabel()->text(), u"7,000円"_s);
    f.clickRow(0);
    QCOMPARE(f.panel().investmentBox()->text(), u"5000"_s);
    f.prompts.reset();

    if (way == u"drop") {
        QWidget* target = frm.allEntriesList()->viewport();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(other)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    } else if (way == u"handOver") {
        frm.openFile(other);
    } else {
        f.prompts.fileNames.enqueue(other);
        f.trigger(way.toLatin1().constData());
    }
    QTRY_COMPARE(frm.state().dataFile, way == u"new"_s ? QString() : other);
    QCOMPARE(frm.ledger().rowCount(), rows);
    QCOMPARE(frm.totals().yearTotalLabel()->text(), nenkei);
    QCOMPARE(frm.state().editFlg, EditFlag::NewEntry);
    for (QWidget* box : {static_cast<QWidget*>(f.panel().investmentBox()),
                         static_cast<QWidget*>(f.panel().exchangeBox()),
                         static_cast<QWidget*>(f.panel().machineBox())})
        QCOMPARE(static_cast<QLineEdit*>(box)->text(), QString());
    QCOMPARE(f.panel().shopBox()->currentText(), QString());
    QCOMPARE(f.panel().modelBox()->currentText(), QString());
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s); // today, as after 新規
    QCOMPARE(QApplication::focusWidget(), f.panel().dateBox());

    // Enter in the date box registers nothing from the diary before.
    QTest::keyClick(f.panel().dateBox(), Qt::Key_Return);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"投資額を入力してください。"_s});
    QCOMPARE(frm.ledger().rowCount(), rows);
}

void TestLifeCycle::openFileThatIsNotADataFile()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    QByteArray almost = exampleBytes();
    // The opening quote is byte 0, and the last character takes two bytes in Shift_JIS, here bytes
    // 21 and 22. Removing both leaves a well-formed line that differs from the header by one
    // character, so a check of only its beginning would let it through.
    almost.remove(21, 2); // the header without its last character
    f.writeFile(u"almost.dat"_s, almost);
    FrmMain& frm = f.start();
    f.prompts.fileNames.enqueue(f.path(u"almost.dat"_s));
    f.trigger("mread");
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"ﾛｸﾀﾏのﾌｧｲﾙではありません"_s});
    QCOMPARE(f.prompts.messages[0].title, u"ｴﾗｰ確認"_s);
    QCOMPARE(f.prompts.messages[0].icon, Prompts::Icon::None);
    // The refused file must not disturb what is open: the row, the path and the status panel still
    // belong to year.dat, which start() loaded through the parafile.
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(frm.state().dataFile, f.path(u"year.dat"_s));
    QCOMPARE(frm.statusPanel(4)->text(), f.path(u"year.dat"_s));
    QCOMPARE(f.prompts.fileDialogs[0].request.filter,
             u"ロクタマファイル(*.dat);;すべてのファイル (*)"_s);
}

// The dialogs start in the folder of the open (or last used) data file, else in the user's
// documents; the save dialog proposes the diary's year for a new file.
void TestLifeCycle::fileDialogsStartWhereTheDiaryIs()
{
    MainWindowFixture f;
    f.start();
    // The year 99 of this entry is what the save dialog must turn into 1999.dat.
    f.registerEntry(u"99/05/01"_s, u"5000"_s);
    f.trigger("mwrite"); // cancelled
    // Takes a copy, because the list is cleared by the reset below and the folder is compared
    // again after it.
    const QList<TestPrompts::FileDialog> first = f.prompts.fileDialogs;
    QCOMPARE(first.size(), 1);
    // The documents folder differs from machine to machine, so only its being an existing folder
    // is checked.
    QVERIFY(QFileInfo(first[0].request.folder).isDir());
    QCOMPARE(first[0].request.name, u"1999.dat"_s);

    f.writeFile(u"year.dat"_s, exampleBytes());
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::No);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mread");
    // No data file has been used yet, so the open dialog starts in the same folder as the
    // cancelled save did.
    QCOMPARE(f.prompts.fileDialogs[0].request.folder, first[0].request.folder);
    // Opening after No leaves saveFlg at Changed, as the "open: No goes on unsaved" row expects,
    // so new needs an answer as well.
    f.prompts.answers.enqueue(QMessageBox::No); // new: drop the entry
    f.trigger("new");
    f.trigger("mwrite"); // cancelled
    // One dialog from mread and one from mwrite since the reset; new shows none.
    QCOMPARE(f.prompts.fileDialogs.size(), 2);
    // The diary is new and has no file, but the folder of the last used one is still proposed.
    QCOMPARE(f.prompts.fileDialogs[1].request.folder, f.dir.path());
    // An empty new diary is this year's.
    QCOMPARE(f.prompts.fileDialogs[1].request.name, u"2000.dat"_s);
}

// A file named on the command line opens in place of the last one; one handed over by a
// second start (or dropped, or chosen from the recent files) is opened as 読込 opens a file,
// after the save question. A file that is not there is said to be missing.
void TestLifeCycle::fileGivenAtStartOrHandedOver_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows"); // handed over: the rows left after it
    QTest::addColumn<QString>("message");
    for (bool atStart : {true, false}) {
        const char* how = atStart ? "at start" : "handed over";
        // An empty message stands for a file that opens; other.dat holds only the header, hence 0
        // rows.
        QTest::addRow("%s: a data file", how) << atStart << u"other.dat"_s << 0 << QString();
        // The 2 rows are the one read from year.dat and the one registered by hand; both must
        // survive a file that cannot be opened.
        QTest::addRow("%s: a missing file", how)
            << atStart << u"missing.dat"_s << 2 << u"ファイルが見つかりません。"_s;
        // The parafile serves as the wrong kind of file, since it is sure to exist in the folder.
        QTest::addRow("%s: not a data file", how)
            << atStart << u"parafile"_s << 2 << u"ﾛｸﾀﾏのﾌｧｲﾙではありません"_s;
    }
}

void TestLifeCycle::fileGivenAtStartOrHandedOver()
{
    QFETCH(bool, atStart);
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(QString, message);
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    f.writeFile(u"other.dat"_s, '"' + Sjis::header + "\"\r\n");
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start(atStart ? f.path(name) : QString());
    if (!atStart) {
        QCOMPARE(frm.ledger().rowCount(), 1);
        f.registerEntry(u"00/02/27"_s, u"5000"_s);
        f.prompts.reset();
        // No agrees to lose the entry, yet the entry is lost only if the new file really opens:
        // the failing rows still expect both rows afterwards.
        f.prompts.answers.enqueue(QMessageBox::No);
        frm.openFile(f.path(name));
        QCOMPARE(f.prompts.messages.constFirst().text, u"ﾃﾞｰﾀの保存を行いますか？"_s);
        QCOMPARE(f.prompts.messages.constFirst().buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Takes away the save question, which has been checked, so that the comparison below sees
        // only what opening the file reported, as it does at start.
        f.prompts.messages.removeFirst();
    }
    // Only the first line is compared, so a message may carry further lines. No message at all
    // joins to an empty string, which matches the rows where the file opens.
    QCOMPARE(f.prompts.messageTexts().join(u'|').section(u'\n', 0, 0), message);
    const bool opened = message.isEmpty();
    if (atStart) {
        // In place of the last file: when it cannot be opened, the program starts empty.
        QCOMPARE(frm.ledger().rowCount(), 0);
        QCOMPARE(frm.state().dataFile, opened ? f.path(name) : QString());
        return;
    }
    QCOMPARE(frm.ledger().rowCount(), rows);
    // After a failure the path still names year.dat, in step with the rows that were kept.
    QCOMPARE(frm.state().dataFile, opened ? f.path(name) : f.path(u"year.dat"_s));
}

// A file handed over while the save question is open waits until it is answered, and is then
// opened through the one save question, asked again only if the diary still has unsaved
// changes; never while another question is open, and not once the program is ending.
void TestLifeCycle::handedOverDuringTheSaveQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("opened");
    const QString save = u"ﾃﾞｰﾀの保存を行いますか？"_s;
    QTest::newRow("読込, Cancel: asked again")
        << u"mread"_s << QMessageBox::Cancel << QStringList{save, save} << true;
    QTest::newRow("新規, No: asked again")
        << u"new"_s << QMessageBox::No << QStringList{save, save} << true;
    QTest::newRow("新規, Yes: saved, opened without asking")
        << u"new"_s << QMessageBox::Yes << QStringList{save, u"保存しました。"_s} << true;
    QTest::newRow("終了, Esc: back, asked again")
        << u"syuryo"_s << TestPrompts::PressEsc << QStringList{save, save} << true;
    QTest::newRow("終了, No: the program ends")
        << u"syuryo"_s << QMessageBox::No << QStringList{save} << false;
}

void TestLifeCycle::handedOverDuringTheSaveQuestion()
{
    QFETCH(QString, command);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, asked);
    QFETCH(bool, opened);
    MainWindowFixture f;
    f.writeFile(u"other.dat"_s, exampleBytes());
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/26"_s, u"5000"_s);
    f.prompts.reset();
    const QString other = f.path(u"other.dat"_s);
    bool handedOver = false;
    f.prompts.whileShown = [&](const TestPrompts::Message&) {
        if (!std::exchange(handedOver, true))
            frm.openFile(other);
    };
    f.prompts.answers.enqueue(answer);
    f.prompts.answers.enqueue(QMessageBox::No); // the question asked again: drop the entries
    if (answer == QMessageBox::Yes)
        f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger(command.toLatin1().constData());
    QVERIFY(handedOver);
    QVERIFY(frm.state().dataFile != other); // it waits for the command to end
    QTRY_COMPARE(f.prompts.messageTexts(), asked);
    QCOMPARE(f.prompts.mostAtOnce, 1);
    if (opened) {
        QTRY_COMPARE(frm.state().dataFile, other);
        QCOMPARE(frm.ledger().rowCount(), 1);
        QCOMPARE(f.field(0, Ymd), u"00/02/27"_s);
        QVERIFY(frm.isVisible());
    } else {
        QTest::qWait(50);
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.state().dataFile, QString());
    }
    QCOMPARE(f.prompts.messageTexts(), asked);
}

// The class is declared in a .cpp, so its moc output has to be included here for the signals and
// slots to link.
QTEST_MAIN(TestLifeCycle)
#include "tst_lifecycle.moc"
