// Where a window stands when it opens: centred on its screen, and within the part of the
// screen free of panels, shrunk where it is larger.
#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace rokutama;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placedOnScreen_data();
    void placedOnScreen();
    void windowLargerThanScreenIsShrunk();
};

void TestWindowPlacement::placedOnScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("placed");
    const QRect wide(0, 0, 1280, 800);
    QTest::newRow("fits: centred") << wide << wide << QSize(600, 400) << QRect(340, 200, 600, 400);
    QTest::newRow("as large as the screen") << wide << wide << QSize(1280, 800) << wide;
    // 統計 at a scale of 2 on a 1600×1000 screen, with a panel along the top.
    QTest::newRow("larger both ways, panel on top")
        << QRect(0, 0, 800, 500) << QRect(0, 24, 800, 476) << QSize(1160, 524)
        << QRect(0, 24, 800, 476);
    QTest::newRow("wider only") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << QSize(900, 300)
                                << QRect(0, 150, 800, 300);
    QTest::newRow("taller than the part above a bottom panel")
        << wide << QRect(0, 0, 1280, 760) << QSize(600, 790) << QRect(340, 0, 600, 760);
    QTest::newRow("fits, centre under a left panel")
        << QRect(0, 0, 1024, 768) << QRect(100, 0, 924, 768) << QSize(900, 400)
        << QRect(100, 184, 900, 400);
    QTest::newRow("second screen to the right")
        << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 768) << QSize(400, 300)
        << QRect(1592, 234, 400, 300);
    QTest::newRow("second screen, larger") << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 740)
                                           << QSize(1100, 800) << QRect(1280, 0, 1024, 740);
}

void TestWindowPlacement::placedOnScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QSize, outer);
    QFETCH(QRect, placed);
    QCOMPARE(rokutama::placedOnScreen(screen, available, outer), placed);
}

void TestWindowPlacement::windowLargerThanScreenIsShrunk()
{
    // A window of fixed size larger than the screen, as a window made at a large scale is.
    QWidget window;
    const QRect available = window.screen()->availableGeometry();
    window.setFixedSize(available.size() + QSize(300, 200));
    centreOnScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
