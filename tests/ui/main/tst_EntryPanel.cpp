// The entry panel as the user meets it: key filters, the weekday indicator, the checks of 登録
// with their messages and focus, loading an entry from the list, and cancel.
#include "MainWindowFixture.h"

#include <QLabel>
#include <QPushButton>

using namespace rokutama;
using namespace Qt::StringLiterals;

// Drives the main window's entry panel with simulated keys and clicks, then compares the panel,
// the ledger, the window state and the recorded prompts. A test builds its own MainWindowFixture
// and starts the window, so nothing carries over from one test or data row to the next. The slots
// ending in _data supply the rows that the slot of the same name fetches. Files the program reads
// at start-up have to be written before start(), and a failed comparison leaves the test at once,
// so later lines can rely on earlier checks.
class TestEntryPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithTodayAndItsWeekday();
    void weekdayOfTypedDate_data();
    void weekdayOfTypedDate();
    void keyFilters_data();
    void keyFilters();
    void dateBoxHoldsEightCharacters();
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

// A line edit draws its content with the Text role, while a label uses WindowText, hence two
// helpers for reading the colour.
static QColor textColour(const QLineEdit* box)
{
    return box->palette().color(QPalette::Text);
}

static QColor labelColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

void TestEntryPanel::startsWithTodayAndItsWeekday()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // The tests rely on the start-up date being Sunday 27 February 2000; the red 日 below and the
    // dates expected after a registration or cancel follow from it.
    QCOMPARE(f.panel().txtymd->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().LblYobi->text(), u"日"_s);
    QCOMPARE(labelColour(f.panel().LblYobi), QColor(255, 0, 0));
    QCOMPARE(frm.statusPanel(3)->text(), u"日"_s);
    QCOMPARE(frm.focusWidget(), f.panel().txtymd);
    QCOMPARE(frm.state().editFlg, 0);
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
    // February 2000 has 29 days, so this text fills all eight characters and still names no day.
    // The label keeps the 月 of the date typed before it, and the colour stays black.
    QTest::newRow("not a date keeps the old day") << u"00/02/30"_s << u"月"_s << QColor(0, 0, 0);
}

void TestEntryPanel::weekdayOfTypedDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, kanji);
    QFETCH(QColor, colour);
    MainWindowFixture f;
    f.start();
    f.typeInto(f.panel().txtymd, u"00/02/28"_s);
    QCOMPARE(f.panel().LblYobi->text(), u"月"_s);
    // The date arrives key by key, so the box passes through incomplete texts on the way. Label
    // and box must both end in the colour of the row.
    f.typeInto(f.panel().txtymd, typed);
    QCOMPARE(f.panel().txtymd->text(), typed);
    QCOMPARE(f.panel().LblYobi->text(), kanji);
    QCOMPARE(labelColour(f.panel().LblYobi), colour);
    QCOMPARE(textColour(f.panel().txtymd), colour);
}

// The dateBox column picks the box: true for txtymd, false for txtgk. A refused character is
// dropped and costs one beep, while the rest of the text goes in: "-5,000" loses the minus and the
// comma, which leaves "5000" and 2 beeps.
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
    QLineEdit* box = dateBox ? f.panel().txtymd : f.panel().txtgk;
    // The date box starts out holding today's date, so it is emptied first; otherwise that text
    // would mix with the typed keys.
    box->clear();
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.prompts.beeps, beeps);
    // Backspace passes both filters.
    QTest::keyClick(box, Qt::Key_Backspace);
    // With "12/3" shown, one Backspace leaves "12/". The unchanged beep count proves that the key
    // is not treated as a refused character.
    QCOMPARE(box->text(), shown.chopped(1));
    QCOMPARE(f.prompts.beeps, beeps);
}

void TestEntryPanel::dateBoxHoldsEightCharacters()
{
    MainWindowFixture f;
    f.start();
    // Nine permitted characters are typed; the last 9 finds the box full and is dropped.
    f.typeInto(f.panel().txtymd, u"00/02/289"_s);
    QCOMPARE(f.panel().txtymd->text(), u"00/02/28"_s);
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
    // Both boxes are empty here, yet only the date message is expected, which fixes the order of
    // the two checks.
    QTest::newRow("empty date before empty investment")
        << QString() << QString() << QString() << u"年月日を入力してください。"_s << u"txtymd"_s
        << QString();
    QTest::newRow("not a calendar date")
        << u"00/02/30"_s << u"5000"_s << QString() << wrong << u"txtymd"_s << QString();
    // Slashes pass the key filter of the date box, so this text can really be typed and has to be
    // caught when registering.
    QTest::newRow("slashes only") << u"//"_s << u"5000"_s << QString() << wrong << u"txtymd"_s
                                  << QString();
    QTest::newRow("empty investment") << u"00/02/27"_s << QString() << QString()
                                      << u"投資額を入力してください。"_s << u"txtgk"_s << QString();
    // A bad exchange amount sends the focus to the date box, not to TxtKokan, and the rejected
    // text stays there to be corrected.
    QTest::newRow("exchange not a number")
        << u"00/02/27"_s << u"5000"_s << u"12000円"_s << wrong << u"txtymd"_s << u"12000円"_s;
    // The balance is exchange minus investment: 3000000000 - 0 is above 2147483647, the largest
    // signed 32-bit value.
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
    // One message even where several boxes are wrong: the first failed check ends the
    // registration. The size is compared before constFirst(), which must not be called on an empty
    // list.
    QCOMPARE(f.prompts.messages.size(), 1);
    const TestPrompts::Message& shown = f.prompts.messages.constFirst();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, u"ｴﾗｰ確認"_s);
    QCOMPARE(shown.icon, Prompts::Icon::Exclamation);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QWidget* expectedFocus =
        focus == u"txtymd"_s ? static_cast<QWidget*>(f.panel().txtymd) : f.panel().txtgk;
    QCOMPARE(frm.focusWidget(), expectedFocus);
    QCOMPARE(f.panel().TxtKokan->text(), kokanAfter);
    // A refused entry leaves no trace: no row, no change to save and nothing added to the running
    // total.
    QCOMPARE(frm.ledger().rowCount(), 0);
    QCOMPARE(frm.state().saveFlg, u"0"_s);
    QCOMPARE(frm.state().ruikeiTotal, 0);
}

void TestEntryPanel::textsTheFileCannotHold_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // The data file puts its fields between double quotes, so a quote inside a text would end the
    // field early.
    QTest::newRow("double quote in the shop") << int(Tenmei) << u"A\"B"_s;
    QTest::newRow("character outside the code page in the model") << int(Kishu) << u"한"_s;
    // The first character lies above U+FFFF and takes two UTF-16 units in a QString, so the check
    // has to cope with surrogate pairs.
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
    // The text is set directly rather than typed, so the check made on registering is what refuses
    // it. The last branch takes the box to be a QLineEdit; a new data row needs a field whose box
    // is one of these three classes.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setEditText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
        memo->setPlainText(text);
    else
        qobject_cast<QLineEdit*>(box)->setText(text);
    // With an investment entered and today's date already proposed, the text under test is the
    // only thing wrong.
    f.typeInto(f.panel().txtgk, u"5000"_s);
    QTest::mouseClick(f.panel().cmdadd, Qt::LeftButton);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"入力値に誤りがあります。"_s});
    QCOMPARE(f.prompts.messages.constFirst().icon, Prompts::Icon::Exclamation);
    // Here the focus goes to the offending box itself, unlike the bad exchange amount in
    // checksOfRegister, which leads to the date box.
    QCOMPARE(frm.focusWidget(), box);
    QCOMPARE(frm.ledger().rowCount(), 0);
    // The shop name must not enter the name list either when its entry is refused.
    QVERIFY(frm.shops().isEmpty());
    QCOMPARE(frm.state().saveFlg, u"0"_s);
}

void TestEntryPanel::lookalikesAreStored()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // Unicode has near-identical pairs of these signs, and the code page takes only one of each.
    // The wave dash U+301C is stored as the fullwidth tilde U+FF5E; the minus, dash and yen sign
    // in the memo are swapped in the same way.
    f.panel().CmbTenmei->setEditText(u"A〜B"_s);
    f.panel().TxtMemo->setPlainText(u"−5 — ¥"_s);
    f.typeInto(f.panel().txtgk, u"5000"_s);
    QTest::mouseClick(f.panel().cmdadd, Qt::LeftButton);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messageTexts().join(u'|')));
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(f.field(0, Tenmei), u"A～B"_s);
    QCOMPARE(f.field(0, Memo), u"－5 ― ￥"_s);
    // The name list gets the converted spelling too, so it matches the shop name in the ledger.
    QCOMPARE(frm.shops(), QStringList{u"A～B"_s});
}

void TestEntryPanel::enterRegistersCtrlEnterBreaksMemoLine()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.typeInto(f.panel().txtgk, u"5000"_s);
    QTest::keyClicks(f.panel().TxtMemo, u"a,b"_s);
    QTest::keyClick(f.panel().TxtMemo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(f.panel().TxtMemo, u"c"_s);
    QCOMPARE(frm.ledger().rowCount(), 0);
    QTest::keyClick(f.panel().TxtMemo, Qt::Key_Return);
    QCOMPARE(frm.ledger().rowCount(), 1);
    // The memo's line break is stored as CR LF, and the comma is kept as ordinary text.
    QCOMPARE(f.field(0, Memo), u"a,b\r\nc"_s);

    // Enter in a line box presses 登録 too.
    f.typeInto(f.panel().txtgk, u"1000"_s);
    // Key_Enter is the keypad key and Key_Return the main one; both have to register.
    QTest::keyClick(f.panel().TxtNoN[4], Qt::Key_Enter);
    QCOMPARE(frm.ledger().rowCount(), 2);
    QVERIFY(f.prompts.messages.isEmpty());

    // Enter on a focused button presses that button: ｷｬﾝｾﾙ clears the panel, nothing is added.
    f.typeInto(f.panel().txtgk, u"1000"_s);
    f.panel().CmdCancel->setFocus();
    QTest::keyClick(f.panel().CmdCancel, Qt::Key_Return);
    QCOMPARE(frm.ledger().rowCount(), 2);
    QCOMPARE(f.panel().txtgk->text(), QString());
    f.typeInto(f.panel().txtgk, u"1000"_s);
    f.panel().cmdadd->setFocus();
    QTest::keyClick(f.panel().cmdadd, Qt::Key_Enter);
    // The count rises by exactly one, from 2 to 3: Enter on the focused 登録 button must not
    // register a second time through the panel's own Enter handling.
    QCOMPARE(frm.ledger().rowCount(), 3);
}

void TestEntryPanel::typingAfterRegisterReplacesProposedDate()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    // Straight after start-up and after each registration the next date can be typed at once.
    QTest::keyClicks(f.panel().txtymd, u"00/02/26"_s);
    f.typeInto(f.panel().txtgk, u"5000"_s);
    QTest::keyClick(f.panel().txtgk, Qt::Key_Return);
    QCOMPARE(frm.focusWidget(), f.panel().txtymd);
    QCOMPARE(f.panel().txtymd->text(), u"00/02/27"_s);
    QTest::keyClicks(f.panel().txtymd, u"00/02/25"_s);
    QCOMPARE(f.panel().txtymd->text(), u"00/02/25"_s);
    QCOMPARE(f.prompts.beeps, 0);
    QCOMPARE(f.field(0, Ymd), u"00/02/26"_s);
}

void TestEntryPanel::clickedRowFillsPanelAndCancelClears()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/26"_s, u"5000"_s, u"12000"_s, u"ABC"_s, u"XYZ"_s);
    QCOMPARE(frm.ledger().rowCount(), 1);
    // Registering has emptied the panel, so the values compared after the click can only come from
    // the clicked row.
    QCOMPARE(f.panel().CmbTenmei->currentText(), QString());

    QTableView* list = frm.LvData();
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the table itself.
    const QRect cell = list->visualRect(frm.ledger().index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(frm.state().editFlg, 1);
    QCOMPARE(f.panel().txtymd->text(), u"00/02/26"_s);
    QCOMPARE(f.panel().txtgk->text(), u"5000"_s);
    QCOMPARE(f.panel().TxtKokan->text(), u"12000"_s);
    QCOMPARE(f.panel().CmbTenmei->currentText(), u"ABC"_s);
    QCOMPARE(f.panel().CmbKishu->currentText(), u"XYZ"_s);
    QCOMPARE(f.panel().LblYobi->text(), u"土"_s);
    QCOMPARE(textColour(f.panel().txtymd), QColor(0, 0, 255));
    // Loading a row fills the panel but leaves the focus in the list.
    QCOMPARE(frm.focusWidget(), list);

    QTest::mouseClick(f.panel().CmdCancel, Qt::LeftButton);
    QCOMPARE(frm.state().editFlg, 0);
    QCOMPARE(f.panel().txtymd->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().LblYobi->text(), u"日"_s);
    QCOMPARE(f.panel().txtgk->text(), QString());
    QCOMPARE(f.panel().TxtKokan->text(), QString());
    QCOMPARE(f.panel().CmbTenmei->currentText(), QString());
    QCOMPARE(f.panel().CmbKishu->currentText(), QString());
    QCOMPARE(frm.focusWidget(), f.panel().txtymd);
    // Cancel resets only the panel: the registered row stays, and the diary still counts as
    // changed since its last save.
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(frm.state().saveFlg, u"1"_s);
}

void TestEntryPanel::tabOrder()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    EntryPanel& p = f.panel();
    const QList<QWidget*> order = {p.txtgk,     p.TxtKokan,  p.CmbTenmei, p.CmbKishu,  p.TxtNo,
                                   p.TxtNoN[0], p.TxtNoN[1], p.TxtNoN[2], p.TxtNoN[3], p.TxtNoN[4],
                                   p.TxtMemo,   p.cmdadd,    p.CmdCancel};
    QCOMPARE(frm.focusWidget(), p.txtymd);
    for (QWidget* next : order) {
        // Tab goes to whichever widget has the focus now, so one wrong stop fails the test there.
        // From the multi-line memo box it must move on to 登録 instead of inserting a tab character.
        QTest::keyClick(frm.focusWidget(), Qt::Key_Tab);
        QCOMPARE(frm.focusWidget(), next);
    }
}

void TestEntryPanel::nameBoxes()
{
    MainWindowFixture f;
    // Written before start() because the name lists are filled at start-up: two shops and one
    // model, with no data file named.
    f.writeFile(u"parafile"_s, parafileBytes({}, {"ABC", "ABD"}, {"XYZ"}));
    f.start();
    QComboBox* shops = f.panel().CmbTenmei;
    // Filled from the name list, but nothing chosen.
    QVERIFY(shops->isEditable());
    QCOMPARE(shops->count(), 2);
    QCOMPARE(shops->currentIndex(), -1);
    QCOMPARE(shops->currentText(), QString());
    QCOMPARE(f.panel().CmbKishu->currentText(), QString());
    // What is typed stays as typed: no completion.
    QVERIFY(!shops->lineEdit()->completer());
    // "AB" begins both ABC and ABD, so any completion would show up as a longer text.
    f.typeInto(shops, u"AB"_s);
    QCOMPARE(shops->currentText(), u"AB"_s);
    // A name chosen from the drop-down list goes into the box.
    shops->showPopup();
    QTRY_VERIFY(shops->view()->isVisible());
    // Row 1 is the second name, ABD; Return in the list accepts it, and it replaces the typed
    // "AB".
    shops->view()->setCurrentIndex(shops->model()->index(1, 0));
    QTest::keyClick(shops->view(), Qt::Key_Return);
    QTRY_VERIFY(!shops->view()->isVisible());
    QCOMPARE(shops->currentText(), u"ABD"_s);
}

// QTEST_MAIN supplies main() with the application object the widgets need. The moc include below
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEntryPanel)
#include "tst_EntryPanel.moc"
