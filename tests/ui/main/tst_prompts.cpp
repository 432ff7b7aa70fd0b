// The real message boxes: Esc and the close button answer a free box as the toolkit does, and
// close one whose Esc goes back without any of its buttons; a question with buttons of its own
// shows their texts.
#include "ui/QtPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestPrompts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeAndCloseButton_data();
    void escapeAndCloseButton();
    void choiceShowsItsButtonsTexts_data();
    void choiceShowsItsButtonsTexts();
};

void TestPrompts::escapeAndCloseButton_data()
{
    QTest::addColumn<Prompts::Escape>("escape");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    const auto yesNoCancel = yesNo | QMessageBox::Cancel;
    QTest::newRow("yes/no, Esc free")
        << Prompts::Escape::Free << QMessageBox::StandardButtons(yesNo) << false << QMessageBox::No;
    QTest::newRow("yes/no/cancel, Esc free")
        << Prompts::Escape::Free << QMessageBox::StandardButtons(yesNoCancel) << false
        << QMessageBox::Cancel;
    QTest::newRow("yes/no/cancel, close button free")
        << Prompts::Escape::Free << QMessageBox::StandardButtons(yesNoCancel) << true
        << QMessageBox::Cancel;
    QTest::newRow("yes/no, Esc goes back")
        << Prompts::Escape::Back << QMessageBox::StandardButtons(yesNo) << false
        << QMessageBox::Cancel;
    QTest::newRow("yes/no, close button goes back")
        << Prompts::Escape::Back << QMessageBox::StandardButtons(yesNo) << true
        << QMessageBox::Cancel;
}

void TestPrompts::escapeAndCloseButton()
{
    QFETCH(Prompts::Escape, escape);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(bool, byCloseButton);
    QFETCH(QMessageBox::StandardButton, answer);
    bool stayedOpen = false;
    qsizetype shown = 0;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->buttons().size();
        if (byCloseButton) {
            QCloseEvent close; // as the window system sends it
            QSpontaneKeyEvent::setSpontaneous(&close);
            QApplication::instance()->notify(box, &close);
        } else {
            QTest::keyClick(box, Qt::Key_Escape);
        }
        QCoreApplication::processEvents();
        stayedOpen = box->isVisible();
        if (stayedOpen)
            box->button(QMessageBox::No)->click();
    });
    QtPrompts prompts;
    const QMessageBox::StandardButton got =
        prompts.message(nullptr, u"ﾃﾞｰﾀの保存を行いますか？"_s, u"ﾃﾞｰﾀ保存確認"_s,
                        Prompts::Icon::Question, buttons, QMessageBox::Yes, escape);
    // Only the buttons asked for, whatever Esc does; Esc closed the box.
    QCOMPARE(shown, qsizetype(buttons.testFlag(QMessageBox::Cancel) ? 3 : 2));
    QVERIFY(!stayedOpen);
    QCOMPARE(got, answer);
}

void TestPrompts::choiceShowsItsButtonsTexts_data()
{
    QTest::addColumn<QString>("press"); // a button's text, or "Esc"
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("上書き") << u"上書き"_s << QMessageBox::Yes;
    QTest::newRow("別の名前で保存") << u"別の名前で保存"_s << QMessageBox::Save;
    QTest::newRow("キャンセル") << u"キャンセル"_s << QMessageBox::Cancel;
    QTest::newRow("Esc") << u"Esc"_s << QMessageBox::Cancel;
}

void TestPrompts::choiceShowsItsButtonsTexts()
{
    QFETCH(QString, press);
    QFETCH(QMessageBox::StandardButton, answer);
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons())
            shown << b->text();
        if (press == u"Esc"_s) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press)
                b->click();
    });
    QtPrompts prompts;
    const QMessageBox::StandardButton got = prompts.choose(
        nullptr, u"書き換えられています。"_s, u"ﾃﾞｰﾀ保存確認"_s, Prompts::Icon::Exclamation,
        {{QMessageBox::Yes, u"上書き"_s},
         {QMessageBox::Save, u"別の名前で保存"_s},
         {QMessageBox::Cancel, u"キャンセル"_s}},
        QMessageBox::Cancel);
    shown.sort();
    QStringList expected{u"上書き"_s, u"別の名前で保存"_s, u"キャンセル"_s};
    expected.sort();
    QCOMPARE(shown, expected);
    QCOMPARE(got, answer);
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
