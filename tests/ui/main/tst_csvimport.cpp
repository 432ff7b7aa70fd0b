// インポート(CSV) in the window: the files a real spreadsheet wrote from a diary, dates without
// their year, rows whose date cannot be read, and texts the data file cannot hold.

#include "MainWindowFixture.h"
#include "ledger/LedgerStoreInternals.h"
#include "ui/main/FileProgress.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    return QDir(QStringLiteral(ROKUTAMA_SPREADSHEET_FIXTURES)).filePath(name);
}

void skipWithoutFixtures()
{
    if (!QFileInfo::exists(fixture(u"diary-2023.dat"_s)))
        QSKIP("The spreadsheet files are not there: ../shared/fixtures/spreadsheet beside the "
              "repository (ROKUTAMA_SPREADSHEET_FIXTURES) is missing.");
}

// Opens a file with 読込, no save question pending.
void openFile(MainWindowFixture& f, const QString& path)
{
    f.prompts.reset();
    f.prompts.fileNames.enqueue(path);
    f.trigger("mread");
}

QString importFile(MainWindowFixture& f, const QString& path,
                   QMessageBox::StandardButton answer = QMessageBox::Yes)
{
    f.prompts.reset();
    f.prompts.fileNames.enqueue(path);
    f.prompts.answers.enqueue(answer);
    f.trigger("mimport");
    return f.prompts.messages.isEmpty() ? QString() : f.prompts.messages.constFirst().text;
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Into the diary it came from, each file adds nothing and says that all 154 are there.
    void fixtureIntoItsDiary_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("the data file itself") << u"diary-2023.dat"_s;
        QTest::newRow("our export") << u"diary-2023-export.csv"_s;
        QTest::newRow("Calc, C locale") << u"diary-2023-calc-C-locale.csv"_s;
        QTest::newRow("Calc, Japanese locale") << u"diary-2023-calc-ja-locale.csv"_s;
    }
    void fixtureIntoItsDiary()
    {
        skipWithoutFixtures();
        QFETCH(QString, file);
        MainWindowFixture f;
        FrmMain& frm = f.start();
        openFile(f, fixture(u"diary-2023.dat"_s));
        const QStringList before = f.diaryTexts();
        QCOMPARE(frm.ledger().rowCount(), 154);
        const QString said = importFile(f, fixture(file));
        QVERIFY2(said.startsWith(
                     u"154件の記録が見つかりました。そのうち154件は、すでに日記にあります。"_s),
                 qPrintable(said));
        QVERIFY2(said.endsWith(u"加える記録はありません。"_s), qPrintable(said));
        QCOMPARE(f.prompts.numberPrompts.size(), 0); // the diary tells the year
        QCOMPARE(f.diaryTexts(), before);
    }

    // Into a new diary, the Japanese locale's dates (1月1日) are read in the year the player
    // gives (the current one proposed), and the diary is then the one the file came from.
    void yearlessDatesIntoANewDiary()
    {
        skipWithoutFixtures();
        MainWindowFixture f;
        f.start();
        openFile(f, fixture(u"diary-2023.dat"_s));
        const QStringList expected = f.diaryTexts();
        f.prompts.reset();
        f.prompts.answers.enqueue(QMessageBox::No);
        f.trigger("new");
        f.prompts.reset();
        f.prompts.fileNames.enqueue(fixture(u"diary-2023-calc-ja-locale.csv"_s));
        f.prompts.numbers.enqueue(2023);
        f.prompts.answers.enqueue(QMessageBox::Yes);
        f.trigger("mimport");
        QCOMPARE(f.prompts.numberPrompts.size(), 1);
        QCOMPARE(f.prompts.numberPrompts.constFirst().value,
                 MainWindowFixture::fixedNow().date().year());
        const QString said = f.prompts.messages.constFirst().text;
        QVERIFY2(said.contains(u"154件の日付は、表計算ソフトが書き換えた形から読みました。"_s),
                 qPrintable(said));
        QVERIFY2(said.contains(u"新しい154件を日記に加えますか？"_s), qPrintable(said));
        QCOMPARE(f.diaryTexts(), expected);

        // The year asked for and not given: nothing happens.
        f.prompts.reset();
        f.prompts.answers.enqueue(QMessageBox::No);
        f.trigger("new");
        f.prompts.reset();
        f.prompts.fileNames.enqueue(fixture(u"diary-2023-calc-ja-locale.csv"_s));
        f.prompts.numbers.enqueue(std::nullopt);
        f.trigger("mimport");
        QCOMPARE(f.prompts.messages.size(), 0);
        QCOMPARE(f.frm->ledger().rowCount(), 0);
    }

    // A row whose date cannot be read is listed, never added: the player skips it or cancels.
    void undatableRows_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("skip them") << int(QMessageBox::Yes) << 2;
        QTest::newRow("cancel the import") << int(QMessageBox::Cancel) << 0;
    }
    void undatableRows()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        MainWindowFixture f;
        f.writeFile(u"sheet.csv"_s, "00/02/26,A,1000,0,-1000,,,,,,,,,\r\n"
                                    "ある日,B,2000,0,-2000,,,,,,,,,\r\n"
                                    "2000-02-28,C,3000,0,-3000,,,,,,,,,\r\n"
                                    "2月30日,D,4000,0,-4000,,,,,,,,,\r\n");
        FrmMain& frm = f.start();
        f.registerEntry(u"00/02/01"_s, u"500"_s); // the diary's year: 2000
        const QString said =
            importFile(f, f.path(u"sheet.csv"_s), QMessageBox::StandardButton(answer));
        QVERIFY2(said.contains(u"日付が読めない行が2行あります。\n2行目：ある日,B,2000,0\n"
                               u"4行目：2月30日,D,4000,0"_s),
                 qPrintable(said));
        QVERIFY2(said.contains(u"1件の日付は"_s), qPrintable(said));
        QVERIFY(f.prompts.messages.constFirst().buttons.testFlag(QMessageBox::Cancel));
        QCOMPARE(frm.ledger().rowCount(), 1 + rows);
        if (rows > 0)
            QCOMPARE(f.field(2, Ymd), u"00/02/28"_s);
    }

    // An import shows the list afresh, with nothing selected: 削除 then removes nothing, not
    // the entry that was selected before the import.
    void deleteAfterAnImportRemovesNothingUnseen()
    {
        MainWindowFixture f;
        f.writeFile(u"sheet.csv"_s, "00/02/03,I1,100,0,-100,,,,,,,,,\r\n");
        FrmMain& frm = f.start();
        f.registerEntry(u"00/02/01"_s, u"1000"_s, u"0"_s, u"D1"_s);
        f.registerEntry(u"00/02/05"_s, u"2000"_s, u"0"_s, u"D2"_s);
        f.clickRow(0);
        importFile(f, f.path(u"sheet.csv"_s));
        QCOMPARE(frm.ledger().rowCount(), 3);
        QVERIFY(frm.allEntriesList()->selectionModel()->selectedRows().isEmpty());
        f.trigger("wdel");
        QCOMPARE(frm.ledger().rowCount(), 3);
        QCOMPARE(f.field(0, Tenmei), u"D1"_s);
    }

    // An import put in by date in one pass is one change: 元に戻す takes it all back, やり直し
    // puts it back, and the recovery journal replayed on the diary's base gives the same diary.
    void importUndoRedoAndJournal()
    {
        MainWindowFixture f;
        f.writeFile(u"sheet.csv"_s, "00/02/03,I1,100,0,-100,,,,,,,,,\r\n"
                                    "00/02/05,I2,200,0,-200,,,,,,,,,\r\n"
                                    "00/01/31,I3,300,0,-300,,,,,,,,,\r\n"
                                    "00/03/01,I4,400,0,-400,,,,,,,,,\r\n"
                                    "00/02/05,I5,500,0,-500,,,,,,,,,\r\n");
        FrmMain& frm = f.start();
        f.registerEntry(u"00/02/01"_s, u"1000"_s, u"0"_s, u"D1"_s);
        f.registerEntry(u"00/02/05"_s, u"2000"_s, u"0"_s, u"D2"_s);
        f.registerEntry(u"00/02/10"_s, u"3000"_s, u"0"_s, u"D3"_s);
        const QStringList before = f.diaryTexts();
        importFile(f, f.path(u"sheet.csv"_s));
        QStringList shops;
        for (int row = 0; row < frm.ledger().rowCount(); ++row)
            shops << f.field(row, Tenmei);
        // As registering them one by one: after the entries of their day, in the file's order.
        QCOMPARE(shops, (QStringList{u"I3"_s, u"D1"_s, u"I1"_s, u"D2"_s, u"I2"_s, u"I5"_s, u"D3"_s,
                                     u"I4"_s}));
        // The shops are learned as registering the entries in the diary's order would.
        QStringList learned;
        for (int i = 0; i < f.panel().shopBox()->count(); ++i)
            learned << f.panel().shopBox()->itemText(i);
        learned.removeAll(QString());
        QCOMPARE(learned, (QStringList{u"D1"_s, u"D2"_s, u"D3"_s, u"I3"_s, u"I1"_s, u"I2"_s,
                                       u"I5"_s, u"I4"_s}));
        const QStringList after = f.diaryTexts();
        // Twice: an undo takes the entries out of the diary, a redo gives them back to it.
        for (int round = 0; round < 2; ++round) {
            f.trigger("mundo");
            QCOMPARE(f.diaryTexts(), before);
            f.trigger("mredo");
            QCOMPARE(f.diaryTexts(), after);
        }

        const QDir recovery(f.path(u"recovery"_s));
        const QStringList journals = recovery.entryList({u"*.journal"_s}, QDir::Files);
        QCOMPARE(journals.size(), 1);
        const Journal::Loaded found = Journal::load(recovery.filePath(journals.constFirst()));
        QVERIFY2(found.ok(), qPrintable(found.error));
        Ledger replayed;
        QVERIFY(Journal::replay(found.changes, replayed).ok);
        QCOMPARE(replayed.rowCount(), frm.ledger().rowCount());
        for (int row = 0; row < replayed.rowCount(); ++row) {
            for (int field = 0; field < FieldCount; ++field) {
                if (field != Ruikei) // the totals are worked out after a replay
                    QCOMPARE(replayed.store().field(row, field), f.field(row, field));
            }
        }
        // An import's journal records are made from the stored texts: the same bytes as from
        // the records, a running total the totals rewrote included.
        const LedgerStore& store = frm.ledger().store();
        QVERIFY(LedgerStoreInternals::of(store).isRuikeiRewritten(0));
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(1234567, Qt::UTC);
        QCOMPARE(Journal::encodeInserts(time, {5, 7, 9}, store, 1, 3),
                 Journal::encodeChange({time, {}, {{7, store.record(1)}, {9, store.record(2)}}}));
        QCOMPARE(Journal::encodeInsertsAtRows(
                     time, {0, 2, 7}, LedgerStoreInternals::of(store).readSpans(), store, 0, 2),
                 Journal::encodeChange({time, {}, {{0, store.record(0)}, {2, store.record(2)}}}));
    }

    // The entries are added under the long-work progress window, labelled with the file.
    void addingShowsTheProgressWindow()
    {
        MainWindowFixture f;
        f.writeFile(u"sheet.csv"_s, "00/02/03,I1,100,0,-100,,,,,,,,,\r\n");
        FrmMain& frm = f.start();
        int reports = 0;
        bool labelled = false;
        FileProgress::setSlowDevice([&](FileProgress& progress) {
            ++reports;
            labelled = progress.dialog() &&
                       progress.dialog()->labelText().contains(u"sheet.csv"_s) &&
                       FileProgress::active();
        });
        importFile(f, f.path(u"sheet.csv"_s));
        FileProgress::setSlowDevice({});
        QCOMPARE(frm.ledger().rowCount(), 1);
        QVERIFY(reports >= 2); // from the start to the end of the adding
        QVERIFY(labelled);
        QVERIFY(!FileProgress::active());
    }

    // A memo holding a double quote, a shop with a look-alike: replaced as typed texts are, the
    // summary says so, and the diary can then be saved.
    void textsTheFileCannotHold()
    {
        MainWindowFixture f;
        f.writeFile(u"sheet.csv"_s,
                    "\xEF\xBB\xBF\"00/02/26\",\"店〜\",\"1000\",\"0\",\"-1000\",\"\","
                    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"「\"\"激熱\"\"」\"\r\n");
        FrmMain& frm = f.start();
        const QString said = importFile(f, f.path(u"sheet.csv"_s));
        QVERIFY2(said.contains(u"ファイルに保存できない文字を置き換えた記録が1件あります。\n"
                               u"1行目：店名：似た文字\n1行目：メモ：「\"」→「＂」"_s),
                 qPrintable(said));
        QCOMPARE(frm.ledger().rowCount(), 1);
        QCOMPARE(f.field(0, Tenmei), u"店～"_s);
        QCOMPARE(f.field(0, Memo), u"「＂激熱＂」"_s);
        f.prompts.reset();
        f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
        f.trigger("mwrite");
        QVERIFY2(f.prompts.messageTexts().contains(u"保存しました。"_s),
                 qPrintable(f.prompts.messageTexts().join(u" / "_s)));
    }
};

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
