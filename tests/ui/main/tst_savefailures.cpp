// Saves that do not go as planned: a full disk, other failures, a name-list file that cannot
// be written, a file read only in part, texts the file cannot hold; and the progress dialog.
#include "MainWindowFixture.h"
#include "TestFileOps.h"
#include "storage/SafeFile.h"
#include "ui/main/FileProgress.h"

#include <QProgressDialog>

#include <cerrno>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

class TestSaveFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void diskFullOffersRetry_data();
    void diskFullOffersRetry();
    void otherSaveFailureIsReported();
    void parafileThatCannotBeWrittenIsToldOnce();
    void pathTheNameListCannotHoldKeepsTheNames();
    void partlyReadFileIsKeptWhenSavedOver();
    void endOfFileAsReadAndSaved_data();
    void endOfFileAsReadAndSaved();
    void entryTheFileCannotHoldIsNamed();
    void undecodableBytesAreKept();
    void progressDialogNamesTheFile();
};

void TestSaveFailures::diskFullOffersRetry_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Retry writes again") << QMessageBox::Retry;
    QTest::newRow("Cancel ends the save") << QMessageBox::Cancel;
}

void TestSaveFailures::diskFullOffersRetry()
{
    QFETCH(QMessageBox::StandardButton, answer);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    registerExampleEntry(f);
    TestFileOps full;
    full.fail(Step::Write, 1, ENOSPC);
    frm.setFileOps(&full);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.prompts.answers.enqueue(answer);
    f.trigger("mwrite");
    const TestPrompts::Message& shown = f.prompts.messages.constFirst();
    QCOMPARE(shown.text, u"ディスクの空き容量が不足しています。"_s);
    QCOMPARE(shown.title, u"ｴﾗｰ確認"_s);
    QCOMPARE(shown.icon, Prompts::Icon::None);
    QCOMPARE(shown.buttons, QMessageBox::Retry | QMessageBox::Cancel);
    QCOMPARE(shown.defaultButton, QMessageBox::Retry);
    const bool retried = answer == QMessageBox::Retry;
    QCOMPARE(f.prompts.messages.size(), retried ? 2 : 1);
    QCOMPARE(frm.state().saveFlg, retried ? SaveFlag::Saved : SaveFlag::Changed);
    QCOMPARE(f.exists(u"year.dat"_s), retried);
    if (retried)
        QCOMPARE(f.readFile(u"year.dat"_s), exampleBytes());
}

void TestSaveFailures::otherSaveFailureIsReported()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.fileNames.enqueue(f.path(u"no such folder/year.dat"_s));
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messages.size(), 1);
    const TestPrompts::Message& shown = f.prompts.messages.constFirst();
    QCOMPARE(shown.title, u"ｴﾗｰ確認"_s);
    QVERIFY2(shown.text.startsWith(u"ファイルを保存できませんでした。"_s), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(u"year.dat"_s), qPrintable(shown.text));
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    // The path chosen stays the current data file.
    QCOMPARE(frm.state().dataFile, f.path(u"no such folder/year.dat"_s));
}

void TestSaveFailures::parafileThatCannotBeWrittenIsToldOnce()
{
    MainWindowFixture f;
    f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s, {}, u"ABC"_s);
    ProgramFolder::overridePath(f.path(u"gone"_s)); // the program's folder cannot be written
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    f.trigger("mwrite");
    QStringList warnings;
    for (const TestPrompts::Message& m : f.prompts.messages) {
        if (m.title == u"ｴﾗｰ確認"_s)
            warnings.append(m.text);
    }
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(u"店名と機種名"_s), qPrintable(warnings[0]));
    QCOMPARE(f.prompts.messageTexts().count(u"保存しました。"_s), 2);
    QCOMPARE(f.readFile(u"year.dat"_s).isEmpty(), false);
}

void TestSaveFailures::pathTheNameListCannotHoldKeepsTheNames()
{
    MainWindowFixture f;
    f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s, {}, u"ABC"_s, u"XYZ"_s);
    // é has no code in code page 932.
    f.prompts.fileNames.enqueue(f.path(u"café.dat"_s));
    f.trigger("mwrite");
    f.trigger("mwrite");
    QCOMPARE(f.readFile(u"parafile"_s), parafileBytes(QString(), {"ABC"}, {"XYZ"}));
    QVERIFY(!f.readFile(u"café.dat"_s).isEmpty());
    QStringList warnings;
    for (const TestPrompts::Message& m : f.prompts.messages) {
        if (m.title == u"ｴﾗｰ確認"_s)
            warnings.append(m.text);
    }
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(f.path(u"café.dat"_s)), qPrintable(warnings[0]));
}

void TestSaveFailures::partlyReadFileIsKeptWhenSavedOver()
{
    MainWindowFixture f;
    // A record of 10 items at the end: it is dropped when read.
    const QByteArray partly =
        exampleBytes() + "\"00/02/28\",\"ABC\",\"1\",\"2\",\"1\",\"7,001\",\"\",\"\",\"\",\"\"\r\n";
    f.writeFile(u"year.dat"_s, partly);
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    QCOMPARE(frm.ledger().rowCount(), 1);
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messageTexts().constLast(), u"保存しました。"_s);
    QCOMPARE(f.readFile(u"year.dat.bak"_s), partly);
    QCOMPARE(f.readFile(u"year.dat"_s), exampleBytes());
}

void TestSaveFailures::endOfFileAsReadAndSaved_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said"); // what the message names, or empty: no message
    QTest::addColumn<bool>("changed"); // an entry registered before saving
    const QByteArray cut =
        "\"00/02/28\",\"ABC\",\"1\",\"2\",\"1\",\"7,001\",\"\",\"\",\"\",\"\"\r\n";
    const QByteArray odd =
        "\"00/03/01\",\"A\xa0\x80\",\"1\",\"2\",\"1\",\"7,001\",\"\",\"\",\"\",\"\",\"\","
        "\"\",\"\",\"\"\r\n";
    QTest::newRow("a blank line at the end") << exampleBytes() + "\r\n" << QString() << false;
    QTest::newRow("two blank lines at the end") << exampleBytes() + "\r\n\r\n"
                                                << QString() << false;
    QTest::newRow("LF line ends, a blank line at the end")
        << QByteArray(exampleBytes()).replace("\r\n", "\n") + "\n"
        << QString() << false;
    QTest::newRow("a blank line, then a record cut short")
        << exampleBytes() + "\r\n" + cut << u"4行目からの最後の記録"_s << false;
    QTest::newRow("bytes that do not decode, saved unchanged")
        << exampleBytes() + odd << u"1か所"_s << false;
    QTest::newRow("bytes that do not decode, saved changed")
        << exampleBytes() + odd << u"1か所"_s << true;
}

// What the end of a file says when it is read, and that what the message promises of a save
// over it holds: the original bytes are still there afterwards, as the file or as its .bak.
void TestSaveFailures::endOfFileAsReadAndSaved()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    QFETCH(bool, changed);
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, bytes);
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    f.start();
    if (said.isEmpty()) {
        QCOMPARE(f.prompts.messageTexts(), QStringList());
    } else {
        QCOMPARE(f.prompts.messages.size(), 1);
        const QString text = f.prompts.messages[0].text;
        QVERIFY2(text.contains(said) && text.contains(u"year.dat.bak"_s), qPrintable(text));
    }
    if (changed)
        f.registerEntry(u"00/03/02"_s, u"5000"_s, {}, u"ABC"_s, u"XYZ"_s);
    f.prompts.reset();
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});
    if (said.isEmpty()) {
        QVERIFY(!f.exists(u"year.dat.bak"_s));
        return;
    }
    if (changed)
        QCOMPARE(f.readFile(u"year.dat.bak"_s), bytes);
    else
        QVERIFY(f.readFile(u"year.dat"_s) == bytes || f.readFile(u"year.dat.bak"_s) == bytes);
}

void TestSaveFailures::entryTheFileCannotHoldIsNamed()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    // An entry that reached the diary with a character code page 932 lacks.
    PlayRecord record;
    record.field(Ymd) = u"00/03/01"_s;
    record.field(Tenmei) = u"café"_s;
    frm.ledger().insertEntry(record);
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messages.size(), 1);
    const QString text = f.prompts.messages[0].text;
    QVERIFY2(text.startsWith(u"ファイルを保存できませんでした。"_s), qPrintable(text));
    QVERIFY2(text.contains(u"2件目"_s) && text.contains(u"店名"_s), qPrintable(text));
    QCOMPARE(f.readFile(u"year.dat"_s), exampleBytes());
    QCOMPARE(frm.state().saveFlg, SaveFlag::Untouched);
}

// Bytes that are no character of code page 932 are kept as they are: opening the file says
// how many places there are, and saving it unedited writes the same bytes again.
void TestSaveFailures::undecodableBytesAreKept()
{
    MainWindowFixture f;
    const QByteArray odd = exampleBytes() +
                           "\"00/03/01\",\"A\xa0\x80\",\"1\",\"2\",\"1\","
                           "\"7,001\",\"\",\"\xfd\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    f.writeFile(u"year.dat"_s, odd);
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.prompts.messages.size(), 1);
    const QString said = f.prompts.messages[0].text;
    QVERIFY2(said.contains(u"2か所"_s), qPrintable(said));
    QVERIFY2(said.contains(u"そのまま"_s), qPrintable(said));
    const QString shop = f.field(1, Tenmei);
    QCOMPARE(shop.size(), 3);
    QVERIFY(!shop.contains(QChar(0xFFFD)));
    f.prompts.reset();
    f.trigger("mwrite");
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});
    QCOMPARE(f.readFile(u"year.dat"_s), odd);
    // Nothing was lost, so there was nothing to keep a copy of.
    QVERIFY(!f.exists(u"year.dat.bak"_s));
}

void TestSaveFailures::progressDialogNamesTheFile()
{
    FileProgress progress(nullptr, u"/some/folder/year.dat"_s);
    QVERIFY(!progress.dialog());
    const DataFile::Progress report = progress.callback();
    report(0, 4000);
    report(1000, 4000);
    QVERIFY(progress.dialog());
    QCOMPARE(progress.dialog()->labelText(), u"year.dat"_s);
    QCOMPARE(progress.dialog()->minimumDuration(), 500);
    QCOMPARE(progress.dialog()->value(), 250);
    QVERIFY(progress.dialog()->isModal() || progress.dialog()->windowModality() != Qt::NonModal);
}

QTEST_MAIN(TestSaveFailures)
#include "tst_savefailures.moc"
