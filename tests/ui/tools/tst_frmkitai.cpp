#include "ui/DialogChecks.h"
#include "ui/PasteWays.h"
#include "ui/TestPrompts.h"
#include "ui/tools/FrmKitai.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

namespace {

const QStringList chanceNames = {u"Lbl50"_s,  u"Lbl100"_s, u"Lbl150"_s, u"Lbl200"_s,
                                 u"Lbl250"_s, u"Lbl300"_s, u"Lbl350"_s, u"Lbl400"_s};

} // namespace

Q_DECLARE_METATYPE(rokutama::testing::PasteWay)

class TestFrmKitai : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void windowAndControls();
    void tableRules();
    void chances_data();
    void chances();
    void requiredInput();
    void keyFilter_data();
    void keyFilter();
    void startsWithTheGivenProbability();
    void shortcutsPass();
    void pasteObeysKeyFilter_data();
    void pasteObeysKeyFilter();
    void namesAndWholeResults();

private:
    QLineEdit* ritu() { return w->findChild<QLineEdit*>(u"TxtRitu"_s); }
    QString shown()
    {
        QStringList texts;
        for (const QString& name : chanceNames)
            texts.append(w->findChild<QLabel*>(name)->text());
        return texts.join(u' ');
    }
    void compute(const QString& p)
    {
        ritu()->clear();
        QTest::keyClicks(ritu(), p);
        QTest::mouseClick(w->findChild<QPushButton*>(u"CmdOk"_s), Qt::LeftButton);
    }
    void open(const QString& text)
    {
        delete w;
        w = new FrmKitai(prompts, text);
        showExposed(w);
    }

    TestPrompts prompts;
    FrmKitai* w = nullptr;
};

void TestFrmKitai::init()
{
    prompts.reset();
    open(QString());
}

void TestFrmKitai::cleanup()
{
    delete w;
    w = nullptr;
}

void TestFrmKitai::windowAndControls()
{
    checkFixedCentredWindow(w, u"大当たり期待値の算出"_s, 5190, 4725);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(w->findChild<QPushButton*>(u"CmdOk"_s)->isDefault());
    QCOMPARE(QApplication::focusWidget(), ritu());
    QTest::keyClick(ritu(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdOk"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdCancel"_s);
    QVERIFY(ritu()->alignment() & Qt::AlignRight);

    // The spin labels in full-width digits, each row beside its chance label.
    const QWidget* frame = w->findChild<QGroupBox*>(u"Frame1"_s);
    const QStringList spins = {u"５０"_s,   u"１００"_s, u"１５０"_s, u"２００"_s,
                               u"２５０"_s, u"３００"_s, u"３５０"_s, u"４００"_s};
    for (int i = 0; i < 8; ++i) {
        const QLabel* chance = w->findChild<QLabel*>(chanceNames[i]);
        QCOMPARE(chance->parentWidget(), frame);
        QCOMPARE(chance->y(), (840 + 360 * (i % 4)) / 15);
        QVERIFY(chance->alignment() & Qt::AlignRight);
        QVERIFY(chance->text().isEmpty());
        bool found = false;
        for (const QLabel* l : frame->findChildren<QLabel*>())
            found = found || (l->text() == spins[i] && l->y() == chance->y());
        QVERIFY2(found, qPrintable(spins[i]));
    }
}

// Both grids are drawn in the frame: outline, head rule and column rule.
void TestFrmKitai::tableRules()
{
    QWidget* frame = w->findChild<QGroupBox*>(u"Frame1"_s);
    const QImage image = frame->grab().toImage();
    const QColor ink = frame->palette().color(QPalette::WindowText);
    const auto at = [&](int x, int y) { return image.pixelColor(x / 15, y / 15); };
    for (const int x0 : {360, 2400}) {
        QCOMPARE(at(x0 + 100, 360), ink);  // top
        QCOMPARE(at(x0 + 100, 720), ink);  // under the heads
        QCOMPARE(at(x0 + 100, 2280), ink); // bottom
        QCOMPARE(at(x0, 1500), ink);
        QCOMPARE(at(x0 + 840, 1500), ink); // between spins and chances
        QCOMPARE(at(x0 + 1920, 1500), ink);
        QVERIFY(at(x0 + 400, 2100) != ink);
    }
}

// Each row starts from the table for 315; a failing computation leaves it.
void TestFrmKitai::chances_data()
{
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("shown");

    const QString for315 = u"15% 27% 38% 47% 55% 61% 67% 72%"_s;
    QTest::newRow("315") << u"315"_s << for315;
    QTest::newRow("99") << u"99"_s << u"40% 64% 78% 87% 92% 95% 97% 98%"_s;
    QTest::newRow("400") << u"400"_s << u"12% 22% 31% 39% 47% 53% 58% 63%"_s;
    QTest::newRow("1") << u"1"_s << u"100% 100% 100% 100% 100% 100% 100% 100%"_s;
    QTest::newRow("2 rounds up to 100") << u"2"_s << u"100% 100% 100% 100% 100% 100% 100% 100%"_s;
    QTest::newRow("99999999") << u"99999999"_s << u"0% 0% 0% 0% 0% 0% 0% 0%"_s;
    QTest::newRow("0 keeps the table") << u"0"_s << for315;
    QTest::newRow("several zeros keep the table") << u"000"_s << for315;
    QTest::newRow("a fraction keeps the table") << u"1/315"_s << for315;
    QTest::newRow("a lone slash keeps the table") << u"/"_s << for315;
}

void TestFrmKitai::chances()
{
    QFETCH(QString, p);
    QFETCH(QString, shown);

    compute(u"315"_s);
    compute(p);
    QCOMPARE(ritu()->text(), p);
    QCOMPARE(this->shown(), shown);
    QVERIFY(prompts.messages.isEmpty());
}

void TestFrmKitai::requiredInput()
{
    compute(u"99"_s);
    compute(QString());
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(prompts.messages[0].text, u"大当たり確率は必須入力項目です。"_s);
    QCOMPARE(prompts.messages[0].title, u"ｴﾗｰ確認"_s);
    QCOMPARE(prompts.messages[0].icon, Prompts::Icon::None);
    QCOMPARE(shown(), u"40% 64% 78% 87% 92% 95% 97% 98%"_s);
}

void TestFrmKitai::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");

    QTest::newRow("digits and slash") << u"0123456789/"_s << u"0123456789/"_s << 0;
    QTest::newRow("letters") << u"1a2Z"_s << u"12"_s << 2;
    QTest::newRow("blank, minus, point") << u" -3.5"_s << u"35"_s << 3;
    QTest::newRow("full-width digits turn ASCII") << u"３1５"_s << u"315"_s << 0;
    QTest::newRow("full-width letter and minus") << u"ａ1－"_s << u"1"_s << 2;
}

void TestFrmKitai::keyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, beeps);

    for (const QChar c : typed) {
        if (c.unicode() < 0x80)
            QTest::keyClick(ritu(), c.toLatin1());
        else // typed with a key of its own, as a keyboard without an input method does
            QTest::sendKeyEvent(QTest::Click, ritu(), Qt::Key_unknown, QString(c), {});
    }
    QCOMPARE(ritu()->text(), text);
    QCOMPARE(prompts.beeps, beeps);
}

// Keys that type no character pass the filter: backspace deletes, arrows move, Enter presses
// OK.
void TestFrmKitai::startsWithTheGivenProbability()
{
    open(u"3150"_s);
    QCOMPARE(ritu()->text(), u"3150"_s);
    QTest::keyClick(ritu(), Qt::Key_End);
    QTest::keyClick(ritu(), Qt::Key_Backspace);
    QTest::keyClick(ritu(), Qt::Key_Home);
    QTest::keyClick(ritu(), Qt::Key_Right);
    QTest::keyClick(ritu(), Qt::Key_Delete);
    QCOMPARE(ritu()->text(), u"35"_s);
    QTest::keyClicks(ritu(), u"1"_s);
    QTest::keyClick(ritu(), Qt::Key_Return);
    QCOMPARE(ritu()->text(), u"315"_s);
    QCOMPARE(prompts.beeps, 0);
    QCOMPARE(shown(), u"15% 27% 38% 47% 55% 61% 67% 72%"_s);

    // Whatever the border line window held is put in as it stands, unfiltered.
    open(u"-5"_s);
    QCOMPARE(ritu()->text(), u"-5"_s);
    QTest::keyClick(ritu(), Qt::Key_Return);
    QCOMPARE(shown(), u"       "_s); // out of range: nothing written
}

void TestFrmKitai::shortcutsPass()
{
    QTest::keyClicks(ritu(), u"400"_s);
    QTest::keyClick(ritu(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ritu(), u"99"_s);
    QCOMPARE(ritu()->text(), u"99"_s);
    QCOMPARE(prompts.beeps, 0);
}

void TestFrmKitai::pasteObeysKeyFilter_data()
{
    QTest::addColumn<PasteWay>("way");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    for (const PasteWay way : allPasteWays()) {
        const char* name = pasteWayName(way);
        QTest::addRow("%s: digits and slash", name) << way << u"1/315"_s << u"1/315"_s << 0;
        QTest::addRow("%s: letters", name) << way << u"abc"_s << QString() << 1;
        QTest::addRow("%s: grouped", name) << way << u"1,000"_s << u"1000"_s << 1;
        QTest::addRow("%s: full-width digits", name) << way << u"３/１５"_s << u"3/15"_s << 0;
        QTest::addRow("%s: full-width letters", name) << way << u"ａｂ"_s << QString() << 1;
        QTest::addRow("%s: point", name) << way << u"31.5"_s << u"315"_s << 1;
    }
}

void TestFrmKitai::pasteObeysKeyFilter()
{
    QFETCH(PasteWay, way);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    if (!pasteWayAvailable(way))
        QSKIP("this platform has no selection to paste");
    pasteInto(ritu(), pasted, way);
    QCOMPARE(ritu()->text(), text);
    QCOMPARE(prompts.beeps, beeps);
}

// The box and the result labels carry names for a screen reader, and a result shows whole in
// the font the window actually gets.
void TestFrmKitai::namesAndWholeResults()
{
    QCOMPARE(ritu()->accessibleName(), u"大当たり確率"_s);
    QCOMPARE(w->findChild<QLabel*>(u"Lbl50"_s)->accessibleName(), u"５０回転の期待値"_s);
    QCOMPARE(w->findChild<QLabel*>(u"Lbl400"_s)->accessibleName(), u"４００回転の期待値"_s);
    QCOMPARE(w->findChild<QPushButton*>(u"CmdOk"_s)->accessibleName(), u"OK"_s);
    compute(u"1"_s);
    // Said with their values.
    QCOMPARE(w->findChild<QLabel*>(u"Lbl50"_s)->accessibleName(), u"５０回転の期待値 100%"_s);
    compute(u"315"_s);
    QCOMPARE(w->findChild<QLabel*>(u"Lbl400"_s)->accessibleName(), u"４００回転の期待値 72%"_s);
    compute(u"1"_s);
    for (const QString& name : chanceNames) {
        const QLabel* l = w->findChild<QLabel*>(name);
        QCOMPARE(l->text(), u"100%"_s);
        QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->contentsRect().width(),
                 qPrintable(name));
    }
}

QTEST_MAIN(TestFrmKitai)
#include "tst_frmkitai.moc"
