// 保存 over a data file that another program changed since it was read or last written asks
// first, says what changed, and does what was chosen; a file that is as it was is saved over
// without a question, also right after the program's own save.
#include "MainWindowFixture.h"

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// The file as another program leaves it: the example's entry and one more.
QByteArray otherWritersBytes()
{
    return exampleBytes() + "\"00/03/01\",\"DEF\",\"1000\",\"0\",\"-1000\",\"6,000\",\"\",\"\","
                            "\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
}

} // namespace

class TestChangedFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askedBeforeReplacingAnotherWritersChange_data();
    void askedBeforeReplacingAnotherWritersChange();
    void noQuestionWhileTheFileIsAsItWas();
};

void TestChangedFile::askedBeforeReplacingAnotherWritersChange_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("savedTo"); // empty: nothing is saved
    QTest::newRow("上書き") << QMessageBox::Yes << u"2000.dat"_s;
    QTest::newRow("別の名前で保存") << QMessageBox::Save << u"2000-2.dat"_s;
    QTest::newRow("キャンセル") << QMessageBox::Cancel << QString();
    QTest::newRow("Esc") << TestPrompts::PressEsc << QString();
}

void TestChangedFile::askedBeforeReplacingAnotherWritersChange()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, savedTo);
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    FrmMain& frm = f.start(f.path(u"2000.dat"_s));
    f.registerEntry(u"00/02/28"_s, u"2000"_s, u"0"_s);
    f.writeFile(u"2000.dat"_s, otherWritersBytes());
    f.prompts.reset();
    f.prompts.answers.enqueue(answer);
    f.prompts.fileNames.enqueue(f.path(u"2000-2.dat"_s));

    f.trigger("mwrite");
    QVERIFY(!f.prompts.messages.isEmpty());
    const TestPrompts::Message& asked = f.prompts.messages.constFirst();
    QCOMPARE(asked.buttonTexts, (QStringList{u"上書き"_s, u"別の名前で保存"_s, u"キャンセル"_s}));
    QCOMPARE(asked.defaultButton, QMessageBox::Cancel);
    QVERIFY2(asked.text.contains(f.path(u"2000.dat"_s)), qPrintable(asked.text));
    const QString sizes =
        u"大きさ：%1バイト → %2バイト"_s.arg(exampleBytes().size()).arg(otherWritersBytes().size());
    QVERIFY2(asked.text.contains(sizes) && asked.text.contains(u"更新日時："_s),
             qPrintable(asked.text));

    // Our diary: the example's entry and the one registered; the other writer's entry is not
    // in it.
    const QByteArray ours = f.readFile(savedTo.isEmpty() ? u"none"_s : savedTo);
    if (savedTo.isEmpty()) {
        QCOMPARE(f.prompts.messageTexts(), QStringList{asked.text});
        QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
        QCOMPARE(frm.state().dataFile, f.path(u"2000.dat"_s));
    } else {
        QCOMPARE(f.prompts.messageTexts().constLast(), u"保存しました。"_s);
        QVERIFY(ours.contains("\"00/02/28\""));
        QVERIFY(!ours.contains("DEF"));
        QCOMPARE(frm.state().dataFile, f.path(savedTo));
        QCOMPARE(frm.state().saveFlg, SaveFlag::Saved);
        // Saved under another name, the diary belongs to that file, as 名前を付けて保存 leaves it.
        if (savedTo != u"2000.dat"_s)
            QCOMPARE(frm.statusPanel(4)->text(), f.path(savedTo));
    }
    // 別の名前で保存 and キャンセル leave the other writer's file as it was.
    if (savedTo != u"2000.dat"_s)
        QCOMPARE(f.readFile(u"2000.dat"_s), otherWritersBytes());
}

void TestChangedFile::noQuestionWhileTheFileIsAsItWas()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.start(f.path(u"2000.dat"_s));
    // As read, then as the program itself last wrote it.
    for (const char* day : {"00/02/28", "00/02/29"}) {
        f.registerEntry(QString::fromLatin1(day), u"2000"_s, u"0"_s);
        f.prompts.reset();
        f.trigger("mwrite");
        QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});
        QVERIFY(f.readFile(u"2000.dat"_s).contains(day));
    }
}

QTEST_MAIN(TestChangedFile)
#include "tst_changedfile.moc"
