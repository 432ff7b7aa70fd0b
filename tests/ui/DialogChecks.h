#pragma once

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Checks shared by the tests of the program's small fixed-size windows.
namespace rokutama::testing {

// Shows a window and waits until it is on the screen.
inline void showExposed(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// The window has its title, its fixed size given in twips, no minimise or maximise box, stands
// centred on its screen by its outer size, and no fixed text of it is cut off, whatever font
// the system gave it. The caller returns on a failure (QTest::currentTestFailed).
inline void checkFixedCentredWindow(const QWidget* window, const QString& title, int widthTwips,
                                    int heightTwips)
{
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->size(), QSize(widthTwips / 15, heightTwips / 15));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(
        !(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const QRect screen = window->screen()->geometry();
    const QRect outer = window->frameGeometry();
    QCOMPARE(outer.topLeft(), QPoint(screen.width() / 2 - outer.width() / 2,
                                     screen.height() / 2 - outer.height() / 2));
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
}

} // namespace rokutama::testing
