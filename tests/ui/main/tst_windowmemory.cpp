// The windows come back as they were left: the main window's size and place and the column
// widths the user set, each year window's size and place; a place that lies on no screen any
// more, and the first start, give the centred window.
#include "MainWindowFixture.h"

#include "ui/WindowMemory.h"
#include "ui/analysis/AnalysisWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// Drags the right edge of a column's header by `by` pixels, as a user does with the mouse.
void dragColumnEdge(QTableView* list, int column, int by)
{
    QHeaderView* header = list->horizontalHeader();
    QWidget* strip = header->viewport();
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = strip->height() / 2;
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(strip, QPoint(edge + by / 2, y));
    QTest::mouseMove(strip, QPoint(edge + by, y));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(edge + by, y));
}

bool centred(const QWidget* window)
{
    const QRect screen = window->screen()->geometry();
    const QRect frame = window->frameGeometry();
    return frame.topLeft() ==
           QPoint(screen.width() / 2 - frame.width() / 2, screen.height() / 2 - frame.height() / 2);
}

AnalysisWindow* shownYearWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return qobject_cast<AnalysisWindow*>(w);
    return nullptr;
}

} // namespace

class TestWindowMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainWindowComesBackAsLeft();
    void centredWithoutAPlaceOnAScreen_data();
    void centredWithoutAPlaceOnAScreen();
    void yearWindowComesBackAsLeft();
};

void TestWindowMemory::mainWindowComesBackAsLeft()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    FrmMain& frm = f.start(f.path(u"2000.dat"_s));
    frm.setGeometry(QRect(QPoint(20, 30), frm.size() + QSize(40, 30)));
    const QRect place = frm.geometry();
    QTableView* list = frm.allEntriesList();
    const int shopWidth = list->columnWidth(Tenmei);
    dragColumnEdge(list, Tenmei, 37);
    QCOMPARE(list->columnWidth(Tenmei), shopWidth + 37);
    // The date cannot be made narrower than its text.
    const int dateText = list->fontMetrics().horizontalAdvance(u"00/02/27"_s);
    dragColumnEdge(list, Ymd, -(list->columnWidth(Ymd) - 10));
    QVERIFY2(list->columnWidth(Ymd) >= dateText, qPrintable(QString::number(dateText)));
    const int dateWidth = list->columnWidth(Ymd);
    // Both lists show the width set.
    QCOMPARE(frm.monthEntriesList()->columnWidth(Tenmei), shopWidth + 37);
    // Set in the month list, it is set in the list of all entries too.
    dragColumnEdge(frm.monthEntriesList(), Memo, -20);
    const int memoWidth = frm.monthEntriesList()->columnWidth(Memo);
    QCOMPARE(list->columnWidth(Memo), memoWidth);
    QVERIFY(frm.close());

    FrmMain& again = f.start(f.path(u"2000.dat"_s));
    QCOMPARE(again.geometry(), place);
    QCOMPARE(again.allEntriesList()->columnWidth(Tenmei), shopWidth + 37);
    QCOMPARE(again.allEntriesList()->columnWidth(Memo), memoWidth);
    QCOMPARE(again.allEntriesList()->columnWidth(Ymd), dateWidth);
    QCOMPARE(again.monthEntriesList()->columnWidth(Tenmei), shopWidth + 37);
    // A width set stays when the window grows; the columns left alone take what it gains.
    again.resize(again.size() + QSize(300, 0));
    QCOMPARE(again.allEntriesList()->columnWidth(Tenmei), shopWidth + 37);
    QCOMPARE(again.allEntriesList()->columnWidth(Memo), memoWidth);

    // A width kept narrower than the date's text (another font then) grows to show it whole.
    QVERIFY(again.close());
    WindowMemory::keepColumnWidths(u"main"_s, {10});
    QVERIFY(f.start(f.path(u"2000.dat"_s)).allEntriesList()->columnWidth(Ymd) >= dateText);
}

void TestWindowMemory::centredWithoutAPlaceOnAScreen_data()
{
    QTest::addColumn<QPoint>("leftAt"); // where the last run left the window; (0, 0): no run
    QTest::newRow("first start") << QPoint();
    QTest::newRow("off every screen") << QPoint(9000, 9000);
    QTest::newRow("partly off the screen") << QPoint(-200, 10);
}

void TestWindowMemory::centredWithoutAPlaceOnAScreen()
{
    QFETCH(QPoint, leftAt);
    MainWindowFixture f;
    if (!leftAt.isNull()) {
        FrmMain& frm = f.start();
        frm.move(leftAt);
        QVERIFY(frm.close());
    }
    FrmMain& frm = f.start();
    QTRY_VERIFY(centred(&frm));
}

void TestWindowMemory::yearWindowComesBackAsLeft()
{
    MainWindowFixture f;
    f.start();
    f.trigger("mnuCalendar");
    AnalysisWindow* calendar = shownYearWindow("rokutama::FrmCalendar");
    QVERIFY(calendar);
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    calendar->setGeometry(QRect(QPoint(15, 25), calendar->size() + QSize(30, 20)));
    const QRect place = calendar->geometry();
    calendar->close(); // deleted as it closes
    QTRY_VERIFY(!shownYearWindow("rokutama::FrmCalendar"));

    f.trigger("mnuCalendar");
    calendar = shownYearWindow("rokutama::FrmCalendar");
    QVERIFY(calendar);
    QCOMPARE(calendar->geometry(), place);
    // Each kind of window its own place: statistics were never moved.
    f.trigger("mnuStats");
    AnalysisWindow* stats = shownYearWindow("rokutama::FrmStats");
    QVERIFY(stats);
    QTRY_VERIFY(centred(stats));
}

QTEST_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
