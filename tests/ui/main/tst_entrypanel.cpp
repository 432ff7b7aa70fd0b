// The entry panel as the user meets it: key filters, the weekday indicator, the checks of 登録
// with their messages and focus, loading an entry from the list, and cancel.
#include "MainWindowFixture.h"
#include "ui/Ink.h"
#include "ui/PasteWays.h"

#include <QLabel>
#include <QPushButton>

using namespace rokutama;
using namespace rokutama::testing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(rokutama::testing::PasteWay)

class TestEntryPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithTodayAndItsWeekday();
    void weekdayOfTypedDate_data();
    void weekdayOfTypedDate();
    void keyFilters_data();
    void keyFilters();
    void dateBoxHoldsEightCharacters();
    void pasteObeysKeyFilters_data();
    void pasteObeysKeyFilters();
    void pasteIntoDateBoxIsCutAtEight();
    void fullWidthDigitsTurnAscii_data();
    void fullWidthDigitsTurnAscii();
    void editingKeysAndUndoAfterPaste();
    void loadedTextsStayUnfiltered();
    void longPastesAreTakenWhole_data();
    void longPastesAreTakenWhole();
    void veryLongTextsAreHeldWhole_data();
    void veryLongTextsAreHeldWhole();
    void accessibleNames_data();
    void accessibleNames();
    void checksOfRegister_data();
    void checksOfRegister();
    void textsTheFileCannotHold_data();
    void textsTheFileCannotHold();
    void lookalikesAreStored();
    void enterRegistersCtrlEnterBreaksMemoLine();
    void typingAfterRegisterReplacesProposedDate();
    void clickedRowFillsPanelAndCancelClears();
    void tabOrder();
    void nameBoxes();
};

static QColor textColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Text);
}

static QColor labelColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// The weekday table's colour as the panel writes it: in the nearest shade that reads on the
// background (pure red has 4.0:1 on white), and black as black.
static QColor readable(const QColor& colour, const QWidget* on, QPalette::ColorRole background)
{
    return colour == Qt::black ? colour : Ink::readableOn(colour, on->palette().color(background));
}
static QColor onLabel(const QColor& colour, const QLabel* label)
{
    return readable(colour, label, QPalette::Window);
}
static QColor onBox(const QColor& colour, const QLineEdit* box)
{
    return readable(colour, box, QPalette::Base);
}

void TestEntryPanel::startsWithTodayAndItsWeekday()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().weekdayLabel()->text(), u"日"_s);
    QCOMPARE(labelColour(f.panel().weekdayLabel()),
             onLabel(QColor(255, 0, 0), f.panel().weekdayLabel()));
    QCOMPARE(frm.statusPanel(3)->text(), u"日"_s);
    QCOMPARE(frm.focusWidget(), f.panel().dateBox());
    QCOMPARE(frm.state().editFlg, EditFlag::NewEntry);
}

void TestEntryPanel::weekdayOfTypedDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kanji");
    QTest::addColumn<QColor>("colour");
    // Each row starts from a Monday (00/02/28, black) so that a change shows.
    QTest::newRow("Sunday red") << u"00/02/27"_s << u"日"_s << QColor(255, 0, 0);
    QTest::newRow("Saturday blue") << u"00/02/26"_s << u"土"_s << QColor(0, 0, 255);
    QTest::newRow("Friday black") << u"00/03/03"_s << u"金"_s << QColor(0, 0, 0);
    QTest::newRow("seven characters keep the old day") << u"0/2/27"_s << u"月"_s << QColor(0, 0, 0);
    QTest::newRow("not a date keeps the old day") << u"00/02/30"_s << u"月"_s << QColor(0, 0, 0);
}

void TestEntryPanel::weekdayOfTypedDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, kanji);
    QFETCH(QColor, colour);
    MainWindowFixture f;
    f.start();
    f.typeInto(f.panel().dateBox(), u"00/02/28"_s);
    QCOMPARE(f.panel().weekdayLabel()->text(), u"月"_s);
    f.typeInto(f.panel().dateBox(), typed);
    QCOMPARE(f.panel().dateBox()->text(), typed);
    QCOMPARE(f.panel().weekdayLabel()->text(), kanji);
    QCOMPARE(labelColour(f.panel().weekdayLabel()), onLabel(colour, f.panel().weekdayLabel()));
    QCOMPARE(textColour(f.panel().dateBox()), onBox(colour, f.panel().dateBox()));
}

void TestEntryPanel::keyFilters_data()
{
    QTest::addColumn<bool>("dateBox");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("date: digits and slash") << true << u"12/3"_s << u"12/3"_s << 0;
    QTest::newRow("date: letter") << true << u"1a2"_s << u"12"_s << 1;
    QTest::newRow("date: minus and full stop") << true << u"1-2.3"_s << u"123"_s << 2;
    QTest::newRow("date: blank") << true << u"1 2"_s << u"12"_s << 1;
    QTest::newRow("investment: digits") << false << u"5000"_s << u"5000"_s << 0;
    QTest::newRow("investment: slash") << false << u"50/0"_s << u"500"_s << 1;
    QTest::newRow("investment: minus and comma") << false << u"-5,000"_s << u"5000"_s << 2;
}

void TestEntryPanel::keyFilters()
{
    QFETCH(bool, dateBox);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    MainWindowFixture f;
    f.start();
    QLineEdit* box = dateBox ? f.panel().dateBox() : f.panel().investmentBox();
    box->clear();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.prompts.beeps, beeps);
    // Backspace passes both filters.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), shown.chopped(1));
    QCOMPARE(f.prompts.beeps, beeps);
}

void TestEntryPanel::dateBoxHoldsEightCharacters()
{
    MainWindowFixture f;
    f.start();
    f.typeInto(f.panel().dateBox(), u"00/02/289"_s);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/28"_s);
}

void TestEntryPanel::pasteObeysKeyFilters_data()
{
    QTest::addColumn<bool>("dateBox");
    QTest::addColumn<PasteWay>("way");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    struct Case {
        const char* name;
        QString pasted, date, amount;
    };
    const QList<Case> cases = {
        {"letters", u"abc"_s, QString(), QString()},
        {"grouped amount", u"1,000"_s, u"1000"_s, u"1000"_s},
        {"full-width letters", u"ａｂ"_s, QString(), QString()},
        {"decimal point", u"1.5"_s, u"15"_s, u"15"_s},
        {"slash and letter", u"12/3a"_s, u"12/3"_s, u"123"_s},
        {"line break", u"12\n3"_s, u"123"_s, u"123"_s},
    };
    for (const PasteWay way : allPasteWays()) {
        for (const bool dateBox : {true, false}) {
            const char* box = dateBox ? "date" : "investment";
            for (const Case& c : cases) {
                const QString shown = dateBox ? c.date : c.amount;
                QTest::addRow("%s, %s: %s", box, pasteWayName(way), c.name)
                    << dateBox << way << c.pasted << shown << 1;
            }
            const QString clean = dateBox ? u"12/34"_s : u"5000"_s;
            QTest::addRow("%s, %s: what the box takes", box, pasteWayName(way))
                << dateBox << way << clean << clean << 0;
        }
    }
}

void TestEntryPanel::pasteObeysKeyFilters()
{
    QFETCH(bool, dateBox);
    QFETCH(PasteWay, way);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    if (!pasteWayAvailable(way))
        QSKIP("this platform has no selection to paste");
    MainWindowFixture f;
    f.start();
    FilteredLineEdit* box = dateBox ? f.panel().dateBox() : f.panel().investmentBox();
    box->clear();
    box->setFocus();
    pasteInto(box, pasted, way);
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.prompts.beeps, beeps);
}

// The digits a Japanese input method types, and its minus in the exchange box where a minus
// may stand, arrive as ASCII however they are put in; what the filters refuse still beeps.
void TestEntryPanel::fullWidthDigitsTurnAscii_data()
{
    QTest::addColumn<int>("box"); // 0 date, 1 investment, 2 exchange
    QTest::addColumn<int>("way"); // a TypeWay, or 10 + a PasteWay
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    struct Case {
        const char* name;
        int box;
        QString put, shown;
        int beeps;
    };
    const QList<Case> cases = {
        {"date", 0, u"００/０２/２７"_s, u"00/02/27"_s, 0},
        {"investment", 1, u"１２０００"_s, u"12000"_s, 0},
        {"investment refuses a full-width minus", 1, u"－５"_s, u"5"_s, 1},
        {"exchange", 2, u"１２０００"_s, u"12000"_s, 0},
        {"exchange, full-width minus", 2, u"－３５００"_s, u"-3500"_s, 0},
        {"exchange, minus sign", 2, u"−７"_s, u"-7"_s, 0},
    };
    for (const Case& c : cases) {
        for (const TypeWay way : {TypeWay::Keys, TypeWay::InputMethod})
            QTest::addRow("%s, %s", c.name, typeWayName(way))
                << c.box << int(way) << c.put << c.shown << c.beeps;
        for (const PasteWay way : {PasteWay::CtrlV, PasteWay::Drop})
            QTest::addRow("%s, %s", c.name, pasteWayName(way))
                << c.box << 10 + int(way) << c.put << c.shown << c.beeps;
    }
}

void TestEntryPanel::fullWidthDigitsTurnAscii()
{
    QFETCH(int, box);
    QFETCH(int, way);
    QFETCH(QString, put);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    MainWindowFixture f;
    f.start();
    FilteredLineEdit* boxes[] = {f.panel().dateBox(), f.panel().investmentBox(),
                                 f.panel().exchangeBox()};
    FilteredLineEdit* target = boxes[box];
    target->clear();
    target->setFocus();
    if (way >= 10)
        pasteInto(target, put, PasteWay(way - 10));
    else
        typeInto(target, put, TypeWay(way));
    QCOMPARE(target->text(), shown);
    QCOMPARE(f.prompts.beeps, beeps);
}

// A paste beyond the eight characters is cut with the beep; what was there is kept, and one
// undo takes the paste back.
void TestEntryPanel::pasteIntoDateBoxIsCutAtEight()
{
    MainWindowFixture f;
    f.start();
    FilteredLineEdit* box = f.panel().dateBox();
    box->clear();
    QTest::keyClicks(box, u"00/"_s);
    pasteInto(box, u"02/2799"_s, PasteWay::CtrlV);
    QCOMPARE(box->text(), u"00/02/27"_s);
    QCOMPARE(f.prompts.beeps, 1);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), u"00/"_s);
    // Pasting over the proposed date, all selected, replaces it.
    box->setText(u"00/02/27"_s);
    box->selectAll();
    pasteInto(box, u"00/02/26"_s, PasteWay::CtrlV);
    QCOMPARE(box->text(), u"00/02/26"_s);
    QCOMPARE(f.prompts.beeps, 1);
}

void TestEntryPanel::editingKeysAndUndoAfterPaste()
{
    MainWindowFixture f;
    f.start();
    FilteredLineEdit* box = f.panel().investmentBox();
    QTest::keyClicks(box, u"12"_s);
    pasteInto(box, u"3,4"_s, PasteWay::CtrlV);
    QCOMPARE(box->text(), u"1234"_s);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), u"124"_s);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), u"24"_s);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), u"12"_s);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"12"_s);
    QCOMPARE(f.prompts.beeps, 1);
}

// What a row holds reaches the panel as it is: no filter, no length limit.
void TestEntryPanel::loadedTextsStayUnfiltered()
{
    MainWindowFixture f;
    f.start();
    PlayRecord r;
    r.field(Ymd) = u"2000/02/27"_s;
    r.field(Toshi) = u"5,000円"_s;
    r.field(Kokan) = u"１２０００"_s;
    r.field(Memo) = u"a\r\nb"_s;
    f.panel().showRecord(r);
    QCOMPARE(f.panel().dateBox()->text(), u"2000/02/27"_s);
    QCOMPARE(f.panel().investmentBox()->text(), u"5,000円"_s);
    QCOMPARE(f.panel().exchangeBox()->text(), u"１２０００"_s);
    const PanelTexts t = f.panel().texts();
    QCOMPARE(t.ymd, u"2000/02/27"_s);
    QCOMPARE(t.toshi, u"5,000円"_s);
    QCOMPARE(t.memo, u"a\r\nb"_s);
    QCOMPARE(f.prompts.beeps, 0);
}

static QString digitsOfLength(qsizetype n)
{
    QString text(n, u'0');
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(u'0' + int(i % 10));
    return text;
}

void TestEntryPanel::longPastesAreTakenWhole_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("length");
    for (const int field : {int(Tenmei), int(Kishu), int(Daiban), int(Yuryo1), int(Yuryo5),
                            int(Kokan), int(Toshi), int(Memo)}) {
        // Beyond the toolkit's default limit of 32,767, and beyond what a box lays out.
        QTest::addRow("field %d, 100,000 characters", field) << field << 100'000;
        QTest::addRow("field %d, 1,000,000 characters", field) << field << 1'000'000;
    }
}

// A long paste is taken whole, and registration stores all of it.
void TestEntryPanel::longPastesAreTakenWhole()
{
    QFETCH(int, field);
    QFETCH(int, length);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QWidget* box = f.panel().boxOf(field);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    box->setFocus();
    const QString text = digitsOfLength(length);
    pasteInto(box, text, PasteWay::CtrlV);
    QCOMPARE(f.prompts.beeps, 0);
    if (field != Toshi)
        f.typeInto(f.panel().investmentBox(), u"5000"_s);
    if (field == Toshi || field == Kokan) { // too large an amount: refused, but kept whole
        QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
        QCOMPARE(frm.ledger().rowCount(), 0);
        const PanelTexts t = f.panel().texts();
        QCOMPARE(field == Toshi ? t.toshi : t.kokan, text);
        return;
    }
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messageTexts().join(u'|')));
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, field), text);
}

void TestEntryPanel::veryLongTextsAreHeldWhole_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("shop") << int(Tenmei);
    QTest::newRow("machine number") << int(Daiban);
    QTest::newRow("memo") << int(Memo);
}

// A row holding a text of millions of characters is shown by its start and registered whole;
// it cannot be edited in part, and select all with Delete empties it.
void TestEntryPanel::veryLongTextsAreHeldWhole()
{
    QFETCH(int, field);
    MainWindowFixture f;
    f.start();
    PlayRecord r;
    r.field(Ymd) = u"00/02/27"_s;
    r.field(Toshi) = u"5000"_s;
    const QString text = digitsOfLength(3'000'000);
    r.field(field) = text;
    f.panel().showRecord(r);
    QWidget* box = f.panel().boxOf(field);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    const auto shownLength = [&] {
        if (auto* memo = qobject_cast<MemoBox*>(box))
            return memo->toPlainText().size();
        return qobject_cast<QLineEdit*>(box)->text().size();
    };
    QVERIFY(shownLength() < text.size());
    QVERIFY(!box->toolTip().isEmpty());
    QCOMPARE(f.panel().texts().toshi, u"5000"_s);
    const PanelTexts before = f.panel().texts();
    QCOMPARE(field == Memo ? before.memo : field == Tenmei ? before.tenmei : before.daiban, text);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, u"9"_s);
    QTest::keyClick(box, Qt::Key_Backspace);
    pasteInto(box, u"9"_s, PasteWay::CtrlV);
    QCOMPARE(f.prompts.beeps, 3);
    const PanelTexts after = f.panel().texts();
    QCOMPARE(field == Memo ? after.memo : field == Tenmei ? after.tenmei : after.daiban, text);

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(shownLength(), 0);
    QTest::keyClicks(box, u"12"_s);
    const PanelTexts edited = f.panel().texts();
    QCOMPARE(field == Memo     ? edited.memo
             : field == Tenmei ? edited.tenmei
                               : edited.daiban,
             u"12"_s);
    QVERIFY(box->toolTip().isEmpty());
}

void TestEntryPanel::accessibleNames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    const QStringList names = {u"年月日"_s,         u"投資"_s,           u"交換"_s,
                               u"店名"_s,           u"機種"_s,           u"台番号"_s,
                               u"当日の優良台 1"_s, u"当日の優良台 2"_s, u"当日の優良台 3"_s,
                               u"当日の優良台 4"_s, u"当日の優良台 5"_s, u"メモ"_s,
                               u"登録"_s,           u"ｷｬﾝｾﾙ"_s,          u"曜日 日"_s};
    for (int i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << i << names[i];
}

void TestEntryPanel::accessibleNames()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    MainWindowFixture f;
    f.start();
    EntryPanel& p = f.panel();
    const QList<QWidget*> widgets = {p.dateBox(),         p.investmentBox(),   p.exchangeBox(),
                                     p.shopBox(),         p.modelBox(),        p.machineBox(),
                                     p.goodMachineBox(0), p.goodMachineBox(1), p.goodMachineBox(2),
                                     p.goodMachineBox(3), p.goodMachineBox(4), p.memoBox(),
                                     p.registerButton(),  p.cancelButton(),    p.weekdayLabel()};
    QWidget* w = widgets[index];
    QCOMPARE(w->accessibleName(), name);
    // The edit field of a combo box is what takes the focus: it carries the name too.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        QCOMPARE(combo->lineEdit()->accessibleName(), name);
}

void TestEntryPanel::checksOfRegister_data()
{
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<QString>("kokan");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("kokanAfter");
    const QString wrong = u"入力値に誤りがあります。"_s;
    QTest::newRow("empty date before empty investment")
        << QString() << QString() << QString() << u"年月日を入力してください。"_s << u"txtymd"_s
        << QString();
    QTest::newRow("not a calendar date")
        << u"00/02/30"_s << u"5000"_s << QString() << wrong << u"txtymd"_s << QString();
    QTest::newRow("slashes only") << u"//"_s << u"5000"_s << QString() << wrong << u"txtymd"_s
                                  << QString();
    QTest::newRow("empty investment") << u"00/02/27"_s << QString() << QString()
                                      << u"投資額を入力してください。"_s << u"txtgk"_s << QString();
    QTest::newRow("exchange not a number")
        << u"00/02/27"_s << u"5000"_s << u"12000円"_s << wrong << u"txtymd"_s << u"12000円"_s;
    QTest::newRow("balance beyond 32 bits")
        << u"00/02/27"_s << u"0"_s << u"3000000000"_s << wrong << u"txtymd"_s << u"3000000000"_s;
}

void TestEntryPanel::checksOfRegister()
{
    QFETCH(QString, ymd);
    QFETCH(QString, toshi);
    QFETCH(QString, kokan);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, kokanAfter);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(ymd, toshi, kokan);
    QCOMPARE(f.prompts.messages.size(), 1);
    const TestPrompts::Message& shown = f.prompts.messages.constFirst();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, u"ｴﾗｰ確認"_s);
    QCOMPARE(shown.icon, Prompts::Icon::Exclamation);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QWidget* expectedFocus = focus == u"txtymd"_s ? static_cast<QWidget*>(f.panel().dateBox())
                                                  : f.panel().investmentBox();
    QCOMPARE(frm.focusWidget(), expectedFocus);
    QCOMPARE(f.panel().exchangeBox()->text(), kokanAfter);
    QCOMPARE(frm.ledger().rowCount(), 0);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Untouched);
    QCOMPARE(frm.state().ruikeiTotal, 0);
}

void TestEntryPanel::textsTheFileCannotHold_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote in the shop") << int(Tenmei) << u"A\"B"_s;
    QTest::newRow("character outside the code page in the model") << int(Kishu) << u"한"_s;
    QTest::newRow("character beyond the BMP in the memo") << int(Memo) << u"𠮷野家"_s;
    QTest::newRow("double quote in a good machine") << int(Yuryo3) << u"1\"2"_s;
}

void TestEntryPanel::textsTheFileCannotHold()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    MainWindowFixture f;
    FrmMain& frm = f.start();
    QWidget* box = f.panel().boxOf(field);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        memo->setPlainText(text);
    else
        qobject_cast<QLineEdit*>(box)->setText(text);
    f.typeInto(f.panel().investmentBox(), u"5000"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"入力値に誤りがあります。"_s});
    QCOMPARE(f.prompts.messages.constFirst().icon, Prompts::Icon::Exclamation);
    QCOMPARE(frm.focusWidget(), box);
    QCOMPARE(frm.ledger().rowCount(), 0);
    QVERIFY(frm.shops().isEmpty());
    QCOMPARE(frm.state().saveFlg, SaveFlag::Untouched);
}

void TestEntryPanel::lookalikesAreStored()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.panel().shopBox()->setEditText(u"A〜B"_s);
    f.panel().memoBox()->setPlainText(u"−5 — ¥"_s);
    f.typeInto(f.panel().investmentBox(), u"5000"_s);
    QTest::mouseClick(f.panel().registerButton(), Qt::LeftButton);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messageTexts().join(u'|')));
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Tenmei), u"A～B"_s);
    QCOMPARE(f.field(0, Memo), u"－5 ― ￥"_s);
    QCOMPARE(frm.shops(), QStringList{u"A～B"_s});
}

void TestEntryPanel::enterRegistersCtrlEnterBreaksMemoLine()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.typeInto(f.panel().investmentBox(), u"5000"_s);
    QTest::keyClicks(f.panel().memoBox(), u"a,b"_s);
    QTest::keyClick(f.panel().memoBox(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(f.panel().memoBox(), u"c"_s);
    QCOMPARE(frm.ledger().rowCount(), 0);
    QTest::keyClick(f.panel().memoBox(), Qt::Key_Return);
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Memo), u"a,b\r\nc"_s);

    // Enter in a line box presses 登録 too.
    f.typeInto(f.panel().investmentBox(), u"1000"_s);
    QTest::keyClick(f.panel().goodMachineBox(4), Qt::Key_Enter);
    QCOMPARE(frm.ledger().rowCount(), 2);
    QVERIFY(f.prompts.messages.isEmpty());

    // Enter on a focused button presses that button: ｷｬﾝｾﾙ clears the panel, nothing is added.
    f.typeInto(f.panel().investmentBox(), u"1000"_s);
    f.panel().cancelButton()->setFocus();
    QTest::keyClick(f.panel().cancelButton(), Qt::Key_Return);
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.panel().investmentBox()->text(), QString());
    f.typeInto(f.panel().investmentBox(), u"1000"_s);
    f.panel().registerButton()->setFocus();
    QTest::keyClick(f.panel().registerButton(), Qt::Key_Enter);
    QCOMPARE(frm.ledger().rowCount(), 3);
}

void TestEntryPanel::typingAfterRegisterReplacesProposedDate()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // Straight after start-up and after each registration the next date can be typed at once.
    QTest::keyClicks(f.panel().dateBox(), u"00/02/26"_s);
    f.typeInto(f.panel().investmentBox(), u"5000"_s);
    QTest::keyClick(f.panel().investmentBox(), Qt::Key_Return);
    QCOMPARE(frm.focusWidget(), f.panel().dateBox());
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QTest::keyClicks(f.panel().dateBox(), u"00/02/25"_s);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/25"_s);
    QCOMPARE(f.prompts.beeps, 0);
    QCOMPARE(f.field(0, Ymd), u"00/02/26"_s);
}

void TestEntryPanel::clickedRowFillsPanelAndCancelClears()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/26"_s, u"5000"_s, u"12000"_s, u"ABC"_s, u"XYZ"_s);
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.panel().shopBox()->currentText(), QString());

    QTableView* list = frm.allEntriesList();
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(frm.state().editFlg, EditFlag::Modifying);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/26"_s);
    QCOMPARE(f.panel().investmentBox()->text(), u"5000"_s);
    QCOMPARE(f.panel().exchangeBox()->text(), u"12000"_s);
    QCOMPARE(f.panel().shopBox()->currentText(), u"ABC"_s);
    QCOMPARE(f.panel().modelBox()->currentText(), u"XYZ"_s);
    QCOMPARE(f.panel().weekdayLabel()->text(), u"土"_s);
    QCOMPARE(textColour(f.panel().dateBox()), onBox(QColor(0, 0, 255), f.panel().dateBox()));
    QCOMPARE(frm.focusWidget(), list);

    QTest::mouseClick(f.panel().cancelButton(), Qt::LeftButton);
    QCOMPARE(frm.state().editFlg, EditFlag::NewEntry);
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().weekdayLabel()->text(), u"日"_s);
    QCOMPARE(f.panel().investmentBox()->text(), QString());
    QCOMPARE(f.panel().exchangeBox()->text(), QString());
    QCOMPARE(f.panel().shopBox()->currentText(), QString());
    QCOMPARE(f.panel().modelBox()->currentText(), QString());
    QCOMPARE(frm.focusWidget(), f.panel().dateBox());
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
}

void TestEntryPanel::tabOrder()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    EntryPanel& p = f.panel();
    const QList<QWidget*> order = {p.investmentBox(),   p.exchangeBox(),     p.shopBox(),
                                   p.modelBox(),        p.machineBox(),      p.goodMachineBox(0),
                                   p.goodMachineBox(1), p.goodMachineBox(2), p.goodMachineBox(3),
                                   p.goodMachineBox(4), p.memoBox(),         p.registerButton(),
                                   p.cancelButton()};
    QCOMPARE(frm.focusWidget(), p.dateBox());
    for (QWidget* next : order) {
        QTest::keyClick(frm.focusWidget(), Qt::Key_Tab);
        QCOMPARE(frm.focusWidget(), next);
    }
}

void TestEntryPanel::nameBoxes()
{
    MainWindowFixture f;
    f.writeFile(u"parafile"_s, parafileBytes({}, {"ABC", "ABD"}, {"XYZ"}));
    f.start();
    QComboBox* shops = f.panel().shopBox();
    // Filled from the name list, but nothing chosen.
    QVERIFY(shops->isEditable());
    QCOMPARE(shops->count(), 2);
    QCOMPARE(shops->currentIndex(), -1);
    QCOMPARE(shops->currentText(), QString());
    QCOMPARE(f.panel().modelBox()->currentText(), QString());
    // What is typed stays as typed: no completion.
    QVERIFY(!shops->lineEdit()->completer());
    f.typeInto(shops, u"AB"_s);
    QCOMPARE(shops->currentText(), u"AB"_s);
    // A name chosen from the drop-down list goes into the box.
    shops->showPopup();
    QTRY_VERIFY(shops->view()->isVisible());
    shops->view()->setCurrentIndex(shops->model()->index(1, 0));
    QTest::keyClick(shops->view(), Qt::Key_Return);
    QTRY_VERIFY(!shops->view()->isVisible());
    QCOMPARE(shops->currentText(), u"ABD"_s);
}

QTEST_MAIN(TestEntryPanel)
#include "tst_entrypanel.moc"
