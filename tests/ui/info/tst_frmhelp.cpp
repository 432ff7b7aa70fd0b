#include "ui/DialogChecks.h"
#include "ui/info/FrmHelp.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

namespace {

const QChar ideo(0x3000);

// The usage text as its lines read: the leading blanks, then the text.
QStringList expectedLines()
{
    const QString one(1, ideo), three(3, ideo);
    return {
        u"【前提条件】"_s,
        QString(),
        one + u"１．データファイルは１年間のデータをひとつのファイルとして作成してください。"_s,
        QString(),
        u"【使用方法】"_s,
        QString(),
        one + u"１．日付（自動設定）、投資額、換金額等を入力し登録ボタンを押します。"_s,
        three + u"月別の収支、年の収支が即時計算され、表示されます。"_s,
        three + u"店名および機種名については、新規に入力する場合は直接入力してください。"_s + ideo,
        three + u"すでに、入力済みの場合はｺﾝﾎﾞﾎﾞｯｸｽ内より選択してください。"_s + ideo,
        QString(),
        one + u"２．データの修正を行う場合はデータ一覧内の日付をクリックしてください。"_s,
        three + u"入力エリアに選択されたデータが表示されます。"_s,
        QString(),
        three + u"※データの修正・削除は、ALLのTABに表示されている一覧から行ってください。"_s,
        u"      "_s + one + u"削除は複数行の指定が可能です。"_s,
        QString(),
        u"【店名および機種名について】"_s + ideo,
        QString(),
        one + u"１．店名や機種名（ｺﾝﾎﾞﾎﾞｯｸｽ内）はデータを保存する毎に更新されます。"_s,
        three + u"修正を行いたい場合は、\"parafile\"をメモ帳で開いて行ってください。"_s,
    };
}

} // namespace

class TestFrmHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAndControls();
    void textLineForLine();
    void readOnlyScrollableSelectable();
    void enterInTheTextPressesOk();
    void closesWithItsParent();

private:
    QPlainTextEdit* text() { return help->findChild<QPlainTextEdit*>(u"Text1"_s); }

    QWidget* mainWindow = nullptr;
    QPointer<FrmHelp> help;
};

void TestFrmHelp::init()
{
    mainWindow = new QWidget;
    mainWindow->show();
    help = new FrmHelp(mainWindow);
    showExposed(help);
}

void TestFrmHelp::cleanup()
{
    delete mainWindow;
    QVERIFY(help.isNull());
}

void TestFrmHelp::windowAndControls()
{
    checkFixedCentredWindow(help, u"使用方法"_s, 7170, 4155);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!help->windowIcon().isNull());
    QVERIFY(!help->isModal());
    QVERIFY(help->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(help->isWindow());

    QCOMPARE(text()->geometry(), QRect(120 / 15, 120 / 15, 6915 / 15, 3435 / 15));
    QCOMPARE(text()->palette().color(QPalette::Base), help->palette().color(QPalette::Button));
    QVERIFY(help->findChild<QPushButton*>(u"CmdOK"_s)->isDefault());
}

void TestFrmHelp::textLineForLine()
{
    const QStringList expected = expectedLines();
    QCOMPARE(expected.size(), 21);

    // Every line of the text, the last one included, ends with CR LF.
    QStringList stored = FrmHelp::helpText().split(u"\r\n"_s);
    QCOMPARE(stored.takeLast(), QString());
    QCOMPARE(stored, expected);

    // What the box shows: the same lines, then the empty line after the last line end.
    QStringList shown = text()->toPlainText().split(u'\n');
    QCOMPARE(shown.size(), 22);
    QCOMPARE(shown.takeLast(), QString());
    QCOMPARE(shown, expected);
}

void TestFrmHelp::readOnlyScrollableSelectable()
{
    const QString before = text()->toPlainText();
    QTest::keyClicks(text(), u"abc"_s);
    QTest::keyClick(text(), Qt::Key_Delete);
    QTest::keyClick(text(), Qt::Key_Backspace);
    QCOMPARE(text()->toPlainText(), before);

    QScrollBar* bar = text()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->maximum() > 0);
    // Ctrl+End brings the end of the text into view: the last line of text and the empty
    // line after its line end, where the cursor stands. How far the scroll bar has to go for
    // that depends on the heights of the lines in the font the system gave.
    QTest::keyClick(text(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    const QRect view = text()->viewport()->rect();
    QTextCursor endOfLastLine(text()->document()->lastBlock().previous());
    endOfLastLine.movePosition(QTextCursor::EndOfBlock);
    QVERIFY2(view.contains(text()->cursorRect(endOfLastLine)),
             qPrintable(QString::number(bar->value())));
    QVERIFY(view.contains(text()->cursorRect()));

    QTest::keyClick(text(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(text()->textCursor().selectedText().size(), before.size());
}

void TestFrmHelp::enterInTheTextPressesOk()
{
    text()->setFocus();
    QTest::keyClick(text(), Qt::Key_Return);
    QTRY_VERIFY(help.isNull());
}

void TestFrmHelp::closesWithItsParent()
{
    QVERIFY(mainWindow->isVisible() && help->isVisible()); // both usable at once
    delete mainWindow;
    mainWindow = nullptr;
    QVERIFY(help.isNull());
}

QTEST_MAIN(TestFrmHelp)
#include "tst_frmhelp.moc"
