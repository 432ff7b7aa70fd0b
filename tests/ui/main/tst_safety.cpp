// The safety nets beside the file: a generation kept before each save and opened again from
// バックアップから復元, and the diary exported for spreadsheets and imported back.
#include "MainWindowFixture.h"
#include "ui/main/FrmRestore.h"
#include "ui/main/TotalsPanel.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesKeepGenerationsToRestore();
    void exportThenImportGivesTheSameDiary();
    void importAddsOnlyNewEntriesAndCanBeUndone();
};

void TestSafety::savesKeepGenerationsToRestore()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/26"_s, u"1000"_s, u"3000"_s, u"A"_s);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    const QByteArray first = f.readFile(u"year.dat"_s);
    const QStringList firstDiary = f.diaryTexts();
    f.registerEntry(u"00/02/27"_s, u"2000"_s, u"0"_s, u"B"_s);
    f.trigger("mwrite");
    QVERIFY(f.readFile(u"year.dat"_s) != first);

    // The file the second save replaced is kept beside it, as it was.
    const QDir backups(f.path(u".ロクタマ-backup"_s));
    const QStringList kept = backups.entryList({u"year.dat.*"_s}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(f.readFile(u".ロクタマ-backup/"_s + kept[0]), first);

    // Restored, it is the diary again, unsaved; the file itself is untouched.
    const QByteArray second = f.readFile(u"year.dat"_s);
    bool listed = false;
    QTimer::singleShot(0, this, [&] {
        auto* restore = qobject_cast<FrmRestore*>(QApplication::activeModalWidget());
        QVERIFY(restore);
        listed = restore->table()->rowCount() == 1 &&
                 restore->table()->item(0, 1)->text() == u"1件"_s &&
                 restore->table()->item(0, 2)->text() == u"2,000円"_s;
        restore->findChild<QPushButton*>(u"open"_s)->click();
    });
    f.prompts.reset();
    f.trigger("mrestore");
    QVERIFY(listed);
    QCOMPARE(f.diaryTexts(), firstDiary);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QCOMPARE(frm.state().dataFile, f.path(u"year.dat"_s));
    QCOMPARE(f.readFile(u"year.dat"_s), second);
}

void TestSafety::exportThenImportGivesTheSameDiary()
{
    MainWindowFixture f;
    f.start();
    f.registerEntry(u"00/02/26"_s, u"1000"_s, u"3000"_s, u"店, \"A\""_s.remove(u'"'));
    f.registerEntry(u"00/02/27"_s, u"2000"_s, u"0"_s, u"B"_s, u"機種"_s);
    f.registerEntry(u"00/02/27"_s, u"3000"_s, u"9000"_s, u"C"_s);
    const QStringList diary = f.diaryTexts();
    f.prompts.reset();
    f.prompts.fileNames.enqueue(f.path(u"year.csv"_s));
    f.trigger("mexport");
    QCOMPARE(f.prompts.fileDialogs.constFirst().request.name, u"2000.csv"_s);
    QVERIFY(f.readFile(u"year.csv"_s).startsWith("\xEF\xBB\xBF"));

    f.prompts.answers.enqueue(QMessageBox::No);
    f.trigger("new");
    f.prompts.reset();
    f.prompts.fileNames.enqueue(f.path(u"year.csv"_s));
    f.prompts.answers.enqueue(QMessageBox::Yes);
    f.trigger("mimport");
    QVERIFY2(f.prompts.messages.constFirst().text.contains(u"3件"_s),
             qPrintable(f.prompts.messages.constFirst().text));
    QCOMPARE(f.diaryTexts(), diary);
}

// Entries already in the diary are told and left out; the rest go in as one change.
void TestSafety::importAddsOnlyNewEntriesAndCanBeUndone()
{
    MainWindowFixture f;
    // As a spreadsheet writes a data file back: a wide header row, numbers without quotes.
    const QByteArray csv = '"' + Sjis::header +
                           "\",,,,,,,,,,,,,\r\n"
                           "00/02/27,ABC,5000,12000,7000,\"7,000\",123,XYZ,125,131,,,,\r\n"
                           "00/02/28,DEF,1000,0,-1000,\"6,000\",,XYZ,,,,,,\r\n"
                           "broken line\r\n"
                           "00/02/26,GHI,2000,5000,3000,\"9,000\",,,,,,,,\r\n";
    f.writeFile(u"sheet.csv"_s, csv);
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s, u"12000"_s, u"ABC"_s, u"XYZ"_s);
    // The entry as the example file has it, machine numbers and all.
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::No);
    f.prompts.fileNames.enqueue(f.path(u"other.dat"_s));
    f.writeFile(u"other.dat"_s, exampleBytes());
    f.trigger("mread");
    const QStringList before = f.diaryTexts();
    QCOMPARE(frm.ledger().rowCount(), 1);

    f.prompts.reset();
    f.prompts.fileNames.enqueue(f.path(u"sheet.csv"_s));
    f.prompts.answers.enqueue(QMessageBox::Yes);
    f.trigger("mimport");
    const QString said = f.prompts.messages.constFirst().text;
    QVERIFY2(said.contains(u"3件の記録"_s) && said.contains(u"1件は、すでに"_s), qPrintable(said));
    QVERIFY2(said.contains(u"4行目"_s), qPrintable(said));
    QCOMPARE(frm.ledger().rowCount(), 3);
    QCOMPARE(f.field(0, Tenmei), u"GHI"_s); // in date order
    QCOMPARE(f.field(2, Tenmei), u"DEF"_s);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QVERIFY(frm.shops().contains(u"GHI"_s));

    f.trigger("mundo");
    QCOMPARE(f.diaryTexts(), before);
}

QTEST_MAIN(TestSafety)
#include "tst_safety.moc"
