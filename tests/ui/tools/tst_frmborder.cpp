#include "ui/DialogChecks.h"
#include "ui/PasteWays.h"
#include "ui/TestPrompts.h"
#include "ui/tools/FrmBorder.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

class TestFrmBorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAndControls();
    void tabOrderAndFocus();
    void borderLine_data();
    void borderLine();
    void requiredInputs_data();
    void requiredInputs();
    void enterPressesOkAndCancelCloses();
    void fullWidthNumbersTurnAscii_data();
    void fullWidthNumbersTurnAscii();
    void namesAndWholeResult_data();
    void namesAndWholeResult();

private:
    QLineEdit* box(const char* name) { return w->findChild<QLineEdit*>(QLatin1StringView(name)); }
    QLabel* result() { return w->findChild<QLabel*>(u"LblBorder"_s); }
    void fill(const QString& hit, const QString& ryo, const QString& mny)
    {
        for (auto [name, text] : {std::pair{"TxtHit", hit}, {"TxtRyo", ryo}, {"TxtMny", mny}}) {
            box(name)->clear();
            QTest::keyClicks(box(name), text);
        }
    }
    void pressOk() { QTest::mouseClick(w->findChild<QPushButton*>(u"CmdOk"_s), Qt::LeftButton); }

    TestPrompts prompts;
    FrmBorder* w = nullptr;
};

void TestFrmBorder::init()
{
    prompts.reset();
    w = new FrmBorder(prompts);
    showExposed(w);
}

void TestFrmBorder::cleanup()
{
    delete w;
    w = nullptr;
}

void TestFrmBorder::windowAndControls()
{
    checkFixedCentredWindow(w, u"ﾎﾞｰﾀﾞｰﾗｲﾝの算出..."_s, 4725, 3135);
    if (QTest::currentTestFailed())
        return;

    QStringList captions;
    for (const QLabel* label : w->findChildren<QLabel*>())
        captions.append(label->text());
    for (const QString& caption : {u"発 "_s, u"換金率         ："_s, u"回転です。 "_s})
        QVERIFY2(captions.contains(caption), qPrintable(caption));
    QCOMPARE(w->findChild<QPushButton*>(u"CmdCancel"_s)->text(), u"ｷｬﾝｾﾙ "_s);
    QVERIFY(w->findChild<QPushButton*>(u"CmdOk"_s)->isDefault());

    // The result reads inside the frame, in blue, 12 pt bold, right-aligned.
    QLabel* border = result();
    QCOMPARE(border->parentWidget()->objectName(), u"Frame1"_s);
    QCOMPARE(border->geometry(), QRect(2760 / 15, 330 / 15, 495 / 15, 255 / 15));
    QCOMPARE(border->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    QVERIFY(border->font().bold());
    QCOMPARE(border->font().pointSizeF(), 12.0);
    QVERIFY(border->alignment() & Qt::AlignRight);
    QVERIFY(box("TxtHit")->alignment() & Qt::AlignRight);
    QVERIFY(border->text().isEmpty());
}

void TestFrmBorder::tabOrderAndFocus()
{
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, (QStringList{u"TxtHit"_s, u"TxtRyo"_s, u"TxtMny"_s, u"CmdOk"_s, u"CmdCancel"_s,
                                 u"TxtHit"_s}));
}

// Each row starts from a shown result of 100; a failing computation leaves it.
void TestFrmBorder::borderLine_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("ryo");
    QTest::addColumn<QString>("mny");
    QTest::addColumn<QString>("shown");

    QTest::newRow("52.5 rounds down to even") << u"315"_s << u"2400"_s << u"2.5"_s << u"52"_s;
    QTest::newRow("17.5 rounds up to even") << u"105"_s << u"1500"_s << u"4"_s << u"18"_s;
    QTest::newRow("39.375") << u"315"_s << u"2000"_s << u"4"_s << u"39"_s;
    QTest::newRow("N 0 gives 0") << u"0"_s << u"2400"_s << u"2.5"_s << u"0"_s;
    QTest::newRow("negative N") << u"-315"_s << u"2400"_s << u"2.5"_s << u"-52"_s;
    QTest::newRow("negative rate") << u"315"_s << u"2000"_s << u"-4"_s << u"-39"_s;
    QTest::newRow("payout 0 keeps the result") << u"315"_s << u"0"_s << u"4"_s << u"100"_s;
    QTest::newRow("rate 0 keeps the result") << u"315"_s << u"2400"_s << u"0"_s << u"100"_s;
    QTest::newRow("0 / 0 keeps the result") << u"0"_s << u"0"_s << u"4"_s << u"100"_s;
    QTest::newRow("a fraction is not a number") << u"1/315"_s << u"2400"_s << u"2.5"_s << u"100"_s;
    QTest::newRow("letters are not a number") << u"315"_s << u"abc"_s << u"2.5"_s << u"100"_s;
    QTest::newRow("blanks are not empty, and not a number")
        << u"  "_s << u"2400"_s << u"2.5"_s << u"100"_s;
    QTest::newRow("beyond 32 bits keeps the result")
        << u"9999999999"_s << u"1"_s << u"1"_s << u"100"_s;
    QTest::newRow("the largest 32-bit result")
        << u"2147483647"_s << u"1"_s << u"1000"_s << u"2147483647"_s;
}

void TestFrmBorder::borderLine()
{
    QFETCH(QString, hit);
    QFETCH(QString, ryo);
    QFETCH(QString, mny);
    QFETCH(QString, shown);

    fill(u"100"_s, u"1000"_s, u"1"_s);
    pressOk();
    QCOMPARE(result()->text(), u"100"_s);

    fill(hit, ryo, mny);
    pressOk();
    QCOMPARE(result()->text(), shown);
    QCOMPARE(box("TxtHit")->text(), hit);
    QVERIFY(prompts.messages.isEmpty());
}

void TestFrmBorder::requiredInputs_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("ryo");
    QTest::addColumn<QString>("mny");
    QTest::addColumn<QString>("message");

    QTest::newRow("all empty: the probability first")
        << QString() << QString() << QString() << u"大当たり確率は必須入力項目です。"_s;
    QTest::newRow("payout and rate empty: the payout")
        << u"315"_s << QString() << QString() << u"大当たり出玉数は必須入力項目です。"_s;
    QTest::newRow("only the rate empty")
        << u"315"_s << u"2400"_s << QString() << u"換金率は必須入力項目です。"_s;
    QTest::newRow("only the payout empty")
        << u"315"_s << QString() << u"4"_s << u"大当たり出玉数は必須入力項目です。"_s;
}

void TestFrmBorder::requiredInputs()
{
    QFETCH(QString, hit);
    QFETCH(QString, ryo);
    QFETCH(QString, mny);
    QFETCH(QString, message);

    fill(u"100"_s, u"1000"_s, u"1"_s);
    pressOk();
    fill(hit, ryo, mny);
    pressOk();

    QCOMPARE(prompts.messages.size(), 1);
    const TestPrompts::Message& m = prompts.messages.first();
    QCOMPARE(m.text, message);
    QCOMPARE(m.title, u"ｴﾗｰ確認"_s);
    QCOMPARE(m.icon, Prompts::Icon::None);
    QCOMPARE(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(result()->text(), u"100"_s);
}

void TestFrmBorder::enterPressesOkAndCancelCloses()
{
    fill(u"315"_s, u"2000"_s, u"4"_s);
    QTest::keyClick(box("TxtMny"), Qt::Key_Return);
    QCOMPARE(result()->text(), u"39"_s);
    QVERIFY(w->isVisible());
    QCOMPARE(w->hitText(), u"315"_s);

    QTest::mouseClick(w->findChild<QPushButton*>(u"CmdCancel"_s), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(w->hitText(), u"315"_s);
}

// The digits and the minus a Japanese input method types arrive in the boxes as ASCII, however
// they are put in; the probability handed on to the jackpot table is ASCII too.
void TestFrmBorder::fullWidthNumbersTurnAscii_data()
{
    QTest::addColumn<int>("way"); // a TypeWay, or 10 + a PasteWay
    for (const TypeWay way : {TypeWay::Keys, TypeWay::InputMethod})
        QTest::newRow(typeWayName(way)) << int(way);
    for (const PasteWay way : {PasteWay::CtrlV, PasteWay::Menu, PasteWay::Drop})
        QTest::newRow(pasteWayName(way)) << 10 + int(way);
}

void TestFrmBorder::fullWidthNumbersTurnAscii()
{
    QFETCH(int, way);
    for (auto [name, text] :
         {std::pair{"TxtHit", u"３１５"_s}, {"TxtRyo", u"２０００"_s}, {"TxtMny", u"－４"_s}}) {
        box(name)->setFocus();
        if (way >= 10)
            pasteInto(box(name), text, PasteWay(way - 10));
        else
            typeInto(box(name), text, TypeWay(way));
    }
    QCOMPARE(box("TxtHit")->text(), u"315"_s);
    QCOMPARE(box("TxtRyo")->text(), u"2000"_s);
    QCOMPARE(box("TxtMny")->text(), u"-4"_s);
    pressOk();
    QCOMPARE(result()->text(), u"-39"_s);
    QCOMPARE(w->hitText(), u"315"_s);
    QCOMPARE(prompts.beeps, 0);
}

void TestFrmBorder::namesAndWholeResult_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two digits") << u"315"_s << u"52"_s;
    QTest::newRow("the largest") << u"2147483647"_s << u"2147483647"_s;
    QTest::newRow("negative") << u"-2147483648"_s << u"-2147483648"_s;
}

void TestFrmBorder::namesAndWholeResult()
{
    QFETCH(QString, hit);
    QFETCH(QString, shown);
    QCOMPARE(box("TxtHit")->accessibleName(), u"大当たり確率"_s);
    QCOMPARE(box("TxtRyo")->accessibleName(), u"大当たり出玉"_s);
    QCOMPARE(box("TxtMny")->accessibleName(), u"換金率"_s);
    QCOMPARE(result()->accessibleName(), u"１０００円当たりの理想回転数"_s);
    fill(hit, hit == u"315"_s ? u"2400"_s : u"1"_s, hit == u"315"_s ? u"2.5"_s : u"1000"_s);
    pressOk();
    QCOMPARE(result()->text(), shown);
    // Said with its value.
    QCOMPARE(result()->accessibleName(), u"１０００円当たりの理想回転数 "_s + shown);
    QVERIFY(QFontMetrics(result()->font()).horizontalAdvance(shown) <=
            result()->contentsRect().width());
    // It keeps its right edge, next to "回転です。".
    QCOMPARE(result()->geometry().right(), QRect(2760 / 15, 330 / 15, 495 / 15, 255 / 15).right());
}

QTEST_MAIN(TestFrmBorder)
#include "tst_frmborder.moc"
