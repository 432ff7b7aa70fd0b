// 名前を付けて保存: the diary written to a file the user names, as 保存 writes it, which it then
// belongs to; a cancelled dialog or a failed write leaves everything as it was.
#include "MainWindowFixture.h"

#include "storage/Backups.h"
#include "storage/NameListFile.h"

#include <QDir>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestSaveAs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void diaryBelongsToTheNamedFile_data();
    void diaryBelongsToTheNamedFile();
    void nothingChangesWhenNotWritten_data();
    void nothingChangesWhenNotWritten();
    void theOpenFileIsSavedAsSaveSavesIt();

private:
    // A diary read from "mine.dat" (the example's entry of 2000) with one entry registered.
    static FrmMain& startChanged(MainWindowFixture& f)
    {
        f.writeFile(u"mine.dat"_s, exampleBytes());
        FrmMain& frm = f.start(f.path(u"mine.dat"_s));
        f.registerEntry(u"00/02/28"_s, u"2000"_s, u"0"_s);
        f.prompts.reset();
        return frm;
    }
    static QList<Backups::Generation> generations(const QString& path)
    {
        return Backups::list(path, QDir(QFileInfo(path).absolutePath()).filePath(u"none"_s));
    }
};

void TestSaveAs::diaryBelongsToTheNamedFile_data()
{
    QTest::addColumn<QByteArray>("before"); // what the named file held; empty: none
    QTest::newRow("a new file") << QByteArray();
    QTest::newRow("replacing a file") << QByteArray("\"x\"\r\n");
}

void TestSaveAs::diaryBelongsToTheNamedFile()
{
    QFETCH(QByteArray, before);
    MainWindowFixture f;
    FrmMain& frm = startChanged(f);
    const QString target = f.path(u"other.dat"_s);
    if (!before.isEmpty())
        f.writeFile(u"other.dat"_s, before);
    f.prompts.fileNames.enqueue(target);

    f.trigger("msaveas");
    // The dialog starts in the open file's folder and proposes the diary's year.
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    QVERIFY(f.prompts.fileDialogs[0].save);
    QCOMPARE(f.prompts.fileDialogs[0].request.name, u"2000.dat"_s);
    QCOMPARE(QDir(f.prompts.fileDialogs[0].request.folder), QDir(f.dir.path()));
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});

    const QByteArray written = f.readFile(u"other.dat"_s);
    QVERIFY(written.startsWith('"' + Sjis::header + "\"\r\n"));
    QVERIFY(written.contains("\"00/02/27\"") && written.contains("\"00/02/28\""));
    QCOMPARE(f.readFile(u"mine.dat"_s), exampleBytes());
    // A file replaced is kept as a generation; a new one has none, and neither has the old file.
    const QList<Backups::Generation> kept = generations(target);
    QCOMPARE(kept.size(), before.isEmpty() ? 0 : 1);
    if (!kept.isEmpty()) {
        QFile generation(kept[0].path);
        QVERIFY(generation.open(QIODevice::ReadOnly));
        QCOMPARE(generation.readAll(), before);
    }
    QVERIFY(generations(f.path(u"mine.dat"_s)).isEmpty());

    // The diary is the named file's now: state, status bar, recent files, parafile.
    QCOMPARE(frm.state().dataFile, target);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Saved);
    QCOMPARE(frm.statusPanel(4)->text(), target);
    QCOMPARE(RecentFiles(RecentFiles::defaultSettingsPath()).files().value(0), target);
    QCOMPARE(NameListFile::read(NameListFile::path()).lastFile, target);

    // The next 保存 writes there without asking; the first file stays as it was.
    f.registerEntry(u"00/02/29"_s, u"3000"_s, u"0"_s);
    f.prompts.reset();
    f.trigger("mwrite");
    QVERIFY(f.prompts.fileDialogs.isEmpty());
    QVERIFY(f.readFile(u"other.dat"_s).contains("\"00/02/29\""));
    QCOMPARE(f.readFile(u"mine.dat"_s), exampleBytes());
}

void TestSaveAs::nothingChangesWhenNotWritten_data()
{
    QTest::addColumn<QString>("name"); // under the fixture's folder; empty: cancelled
    QTest::addColumn<QString>("said"); // the message, before the path; empty: none
    QTest::newRow("cancelled") << QString() << QString();
    QTest::newRow("a folder") << u"folder"_s << u"ファイルを保存できませんでした。\n"_s;
    QTest::newRow("a missing folder")
        << u"missing/x.dat"_s << u"ファイルを保存できませんでした。\n"_s;
}

void TestSaveAs::nothingChangesWhenNotWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, said);
    MainWindowFixture f;
    FrmMain& frm = startChanged(f);
    QVERIFY(QDir(f.dir.path()).mkdir(u"folder"_s));
    const QByteArray parafile = f.readFile(u"parafile"_s);
    if (!name.isEmpty())
        f.prompts.fileNames.enqueue(f.path(name));

    f.trigger("msaveas");
    if (said.isEmpty()) {
        QVERIFY(f.prompts.messages.isEmpty());
        // Not even the name lists are written.
        QCOMPARE(f.readFile(u"parafile"_s), parafile);
    } else {
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages[0].text.startsWith(said + f.path(name)),
                 qPrintable(f.prompts.messages[0].text));
        QCOMPARE(NameListFile::read(NameListFile::path()).lastFile, f.path(u"mine.dat"_s));
    }
    QCOMPARE(frm.state().dataFile, f.path(u"mine.dat"_s));
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    QCOMPARE(frm.statusPanel(4)->text(), f.path(u"mine.dat"_s));
    QCOMPARE(f.readFile(u"mine.dat"_s), exampleBytes());
    QVERIFY(QFileInfo(f.path(u"folder"_s)).isDir());
    QVERIFY(!f.exists(u"missing"_s));
}

// The open file, even spelt another way, is saved as 保存 saves it: the question about another
// program's change included.
void TestSaveAs::theOpenFileIsSavedAsSaveSavesIt()
{
    MainWindowFixture f;
    FrmMain& frm = startChanged(f);
    const QString spelt = f.dir.path() + u"/./mine.dat"_s;
    f.prompts.fileNames.enqueue(spelt);
    f.trigger("msaveas");
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});
    QCOMPARE(frm.state().dataFile, f.path(u"mine.dat"_s));
    QVERIFY(f.readFile(u"mine.dat"_s).contains("\"00/02/28\""));
    QCOMPARE(generations(f.path(u"mine.dat"_s)).size(), 1);

    f.registerEntry(u"00/02/29"_s, u"3000"_s, u"0"_s);
    f.writeFile(u"mine.dat"_s, exampleBytes() + exampleBytes().mid(Sjis::header.size() + 4));
    f.prompts.reset();
    f.prompts.fileNames.enqueue(spelt);
    f.prompts.answers.enqueue(QMessageBox::Cancel);
    f.trigger("msaveas");
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages[0].buttonTexts.value(1), u"別の名前で保存"_s);
    QVERIFY(!f.readFile(u"mine.dat"_s).contains("\"00/02/29\""));
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
}

QTEST_MAIN(TestSaveAs)
#include "tst_saveas.moc"
