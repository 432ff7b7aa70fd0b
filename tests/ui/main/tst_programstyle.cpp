// The program's style: the overflow pictures of the bars are made when first used, and are
// then the desktop style's own.
#include "ui/DeferredIconEngine.h"
#include "ui/ProgramStyle.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace rokutama;

// Checks that an icon built on DeferredIconEngine calls its factory late and a single time, and
// that ProgramStyle's standard icons match its base style's in sizes and pixels. Qt Test runs the
// private slots as tests, and the slot ending in _data supplies the rows that its namesake
// fetches. The two tests share no state.
class TestProgramStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deferredIconIsMadeOnceWhenFirstUsed();
    void overflowPicturesAreTheBaseStylesOwn_data();
    void overflowPicturesAreTheBaseStylesOwn();
};

void TestProgramStyle::deferredIconIsMadeOnceWhenFirstUsed()
{
    int made = 0;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QIcon icon(new DeferredIconEngine([&] {
        ++made;
        return QIcon(red);
    }));
    const QIcon copy = icon; // copies share the engine and make nothing
    QVERIFY(!icon.isNull());
    // Neither copying the icon nor asking isNull() may run the factory.
    QCOMPARE(made, 0);
    // This first pixmap goes through the copy and takes the count from 0 to 1. The later calls on
    // the original icon must leave it there.
    QCOMPARE(copy.pixmap(16).toImage(), red.toImage());
    QCOMPARE(made, 1);
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(16, 16));
    QImage painted(16, 16, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&painted);
        icon.paint(&painter, painted.rect());
    }
    QCOMPARE(painted, red.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(made, 1);
}

void TestProgramStyle::overflowPicturesAreTheBaseStylesOwn_data()
{
    QTest::addColumn<int>("picture");
    QTest::newRow("menu bar and horizontal toolbar")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("vertical toolbar") << int(QStyle::SP_ToolBarVerticalExtensionButton);
    QTest::newRow("another picture, passed on") << int(QStyle::SP_DialogOkButton);
}

void TestProgramStyle::overflowPicturesAreTheBaseStylesOwn()
{
    QFETCH(int, picture);
    const auto sp = QStyle::StandardPixmap(picture);
    ProgramStyle style;
    const QIcon ours = style.standardIcon(sp);
    const QIcon base = style.baseStyle()->standardIcon(sp);
    // Without this check, two empty icons would compare equal and the test would prove nothing.
    QVERIFY(!base.isNull());
    QCOMPARE(ours.availableSizes(), base.availableSizes());
    for (int size : {8, 16, 32})
        QCOMPARE(ours.pixmap(size).toImage(), base.pixmap(size).toImage());
}

QTEST_MAIN(TestProgramStyle)
#include "tst_programstyle.moc"
