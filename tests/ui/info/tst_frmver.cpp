#include "ui/info/FrmVer.h"
#include "ui/DialogChecks.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

namespace {

const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

} // namespace

// The blinking state lasts for the whole run, so the rows of the blink test run in this order
// and no other test ticks the timer.
class TestFrmVer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blinking_data();
    void blinking();
    void windowAndControls();
    void okCloses();

private:
    static void stopRealTicks(FrmVer& ver)
    {
        QTimer* timer = ver.findChild<QTimer*>(u"Timer1"_s);
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        timer->stop();
    }
};

// The title's colour on opening and after each of three ticks.
void TestFrmVer::blinking_data()
{
    QTest::addColumn<QList<QColor>>("seen");
    QTest::newRow("first opening blinks yellow, then red")
        << QList<QColor>{yellow, red, yellow, red};
    // The first row closed on red.
    QTest::newRow("opening after closing on red stays yellow for two ticks")
        << QList<QColor>{yellow, yellow, red, yellow};
}

void TestFrmVer::blinking()
{
    QFETCH(QList<QColor>, seen);
    FrmVer ver;
    stopRealTicks(ver);
    if (QTest::currentTestFailed())
        return;
    QList<QColor> colours{ver.titleColour()};
    for (int tick = 0; tick < 3; ++tick) {
        ver.blinkTitle();
        colours.append(ver.titleColour());
    }
    QCOMPARE(colours, seen);
}

void TestFrmVer::windowAndControls()
{
    FrmVer ver;
    showExposed(&ver);
    checkFixedCentredWindow(&ver, u"ﾊﾞｰｼﾞｮﾝ情報"_s, 4680, 2685);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!ver.windowIcon().isNull());

    const QLabel* title = ver.findChild<QLabel*>(u"LblTitle"_s);
    QCOMPARE(title->text(), u"ロクタマ"_s);
    QVERIFY(title->autoFillBackground());
    QCOMPARE(title->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(title->font().bold());
    QCOMPARE(title->font().pointSizeF(), 12.0);
    QCOMPARE(ver.findChild<QLabel*>(u"Label1"_s)->text(), u"ロクタマ  version 1.10"_s);

    // The maker's lines are there and not cut off.
    for (const QString& name : {u"Label1"_s, u"Label2"_s, u"Label3"_s}) {
        const QLabel* l = ver.findChild<QLabel*>(name);
        QVERIFY2(!l->text().isEmpty(), qPrintable(name));
        QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()), qPrintable(name));
    }

    const QLabel* contact = ver.findChild<QLabel*>(u"Label3"_s);
    QVERIFY(qAbs(contact->geometry().center().x() - (1320 + 1815 / 2) / 15) <= 1);
    QCOMPARE(contact->y(), 1680 / 15);

    // The icon: a ball with a red sign on it, transparent around it.
    const QImage icon = ver.findChild<QLabel*>(u"Picture1"_s)->pixmap().toImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
    bool redInk = false;
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x)
            redInk = redInk || icon.pixelColor(x, y) == red;
    }
    QVERIFY(redInk);

    // Line1 across the window in the window-background colour.
    const QImage shot = ver.grab().toImage();
    const QColor base = ver.palette().color(QPalette::Base);
    QCOMPARE(shot.pixelColor(5, 2025 / 15), base);
    QCOMPARE(shot.pixelColor(4680 / 15 - 2, 2025 / 15), base);
}

void TestFrmVer::okCloses()
{
    FrmVer ver;
    showExposed(&ver);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdOk"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!ver.isVisible());
    QCOMPARE(ver.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestFrmVer)
#include "tst_frmver.moc"
