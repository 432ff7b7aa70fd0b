// The balance chart's bars: every day (or month) played is drawn exactly once, at its place on
// the date axis, from 0 to its balance, in the colour of its sign, and nothing is drawn where
// nothing was played; pointing at a bar shows its text.
#include "ledger/LedgerFixture.h"
#include "ui/TestPrompts.h"
#include "ui/analysis/FrmGraph.h"
#include "ui/analysis/GraphBars.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QXmlStreamReader>

#include <cmath>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

const QColor Win(0x1e, 0x5a, 0xdc);
const QColor Loss(0xdc, 0x1e, 0x1e);

// A bar the chart should draw: [left, right) on the date axis.
struct Expected {
    double left, right, balance;
};

// Seen in a picture of the chart: the colour of a bar, or of no bar.
enum class Seen { Win, Loss, None };

Seen seen(const QColor& c)
{
    // Antialiased edges and the line over a bar mix other colours in; the middle of a bar is
    // its own colour.
    if (c.blue() > 150 && c.red() < 100 && c.green() < 140)
        return Seen::Win;
    if (c.red() > 150 && c.blue() < 100 && c.green() < 100)
        return Seen::Loss;
    return Seen::None;
}

} // namespace

class TestFrmGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyBarIsDrawnOnceInTheColourOfItsSign_data();
    void everyBarIsDrawnOnceInTheColourOfItsSign();
    void pointingAtABarShowsItsText();
    void chartLooksAsItsThemePaintsIt();
    void amountsOnTheAxesAreGrouped();
    void savesAtALargerSizeOrAsADrawing_data();
    void savesAtALargerSizeOrAsADrawing();

private:
    // The bars' series of reference: the legend's key of the wins, on the dates and amounts.
    static QAbstractSeries* amountsSeries(const FrmGraph& w);
};

QAbstractSeries* TestFrmGraph::amountsSeries(const FrmGraph& w)
{
    for (QAbstractSeries* s : w.chart()->series()) {
        if (s->name() == u"勝ち"_s)
            return s;
    }
    return nullptr;
}

void TestFrmGraph::everyBarIsDrawnOnceInTheColourOfItsSign_data()
{
    // One sign a day from January 1st (per day), or a month from January (per month): + a win,
    // - a loss, 0 a draw, . not played. A month is played on two days, a win of 3,000 and a
    // day that gives the month its sign.
    QTest::addColumn<QString>("signs");
    QTest::addColumn<bool>("perMonth");
    QTest::newRow("wins and losses by turns") << u"+-+-+-0+-"_s << false;
    QTest::newRow("days not played between") << u"+..-.+0.-"_s << false;
    QTest::newRow("no loss") << u"+++0++"_s << false;
    QTest::newRow("no win") << u"--0-"_s << false;
    QTest::newRow("a year of days") << (QString(70, u'+') + QString(45, u'-') + u"..0.."_s +
                                        QString(200, u'+') + QString(40, u'-'))
                                    << false;
    QTest::newRow("months") << u"+-0.+-+-+-.+"_s << true;
    QTest::newRow("months, no win") << u"--.-"_s << true;
}

void TestFrmGraph::everyBarIsDrawnOnceInTheColourOfItsSign()
{
    QFETCH(QString, signs);
    QFETCH(bool, perMonth);
    QList<PlayRecord> records;
    QList<Expected> expected;
    const auto play = [&records](const QDate& day, int balance) {
        records.append(makeEntry(day.toString(u"yy/MM/dd"_s), u"1000000"_s,
                                 QString::number(1000000 + balance)));
    };
    double highest = 0, lowest = 0;
    for (qsizetype i = 0; i < signs.size(); ++i) {
        const QChar s = signs.at(i);
        if (s == u'.')
            continue;
        const int size = 1000 * int(i % 20);
        const int balance = s == u'+' ? 20000 + size : s == u'-' ? -10000 - size / 2 : 0;
        if (perMonth) {
            play(QDate(2000, int(i) + 1, 5), 3000);
            play(QDate(2000, int(i) + 1, 20), balance - 3000);
        } else {
            play(QDate(2000, 1, 1).addDays(i), balance);
        }
        highest = std::max(highest, double(balance));
        lowest = std::min(lowest, double(balance));
        if (balance != 0)
            expected.append({double(i), double(i + 1), double(balance)});
    }
    Ledger ledger;
    ledger.replace(storeOf(records));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Several pixels a day: larger than the screen, which a window is first placed within.
    w.resize(3700, 600);
    if (perMonth)
        w.findChild<QRadioButton*>(u"OptMonth"_s)->click();
    QCOMPARE(w.perMonth(), perMonth);
    QTRY_VERIFY(w.chart()->plotArea().width() > 1000);
    QAbstractSeries* axes = amountsSeries(w);
    QVERIFY(axes);

    // The scale of the amounts leaves room beyond the tallest bars of either sign.
    QValueAxis* amounts = nullptr;
    for (QAbstractAxis* axis : axes->attachedAxes()) {
        if (axis->orientation() == Qt::Vertical)
            amounts = qobject_cast<QValueAxis*>(axis);
    }
    QVERIFY(amounts);
    QVERIFY2(highest == 0 || amounts->max() >= highest * 1.04,
             qPrintable(u"%1"_s.arg(amounts->max())));
    QVERIFY2(lowest == 0 || amounts->min() <= lowest * 1.04,
             qPrintable(u"%1"_s.arg(amounts->min())));

    // As the bars are laid out: one for each bar expected, at its place, of its sign.
    QList<GraphBars::Shown> shown = w.barItem()->shown();
    QCOMPARE(shown.size(), expected.size());
    QList<bool> found(expected.size(), false);
    for (const GraphBars::Shown& bar : std::as_const(shown)) {
        const QPointF low = w.chart()->mapToValue(bar.rect.bottomLeft(), axes);
        const QPointF high = w.chart()->mapToValue(bar.rect.topRight(), axes);
        const auto at = std::find_if(expected.cbegin(), expected.cend(), [&](const Expected& e) {
            return low.x() > e.left && high.x() < e.right;
        });
        QVERIFY2(at != expected.cend(), qPrintable(u"a bar at %1"_s.arg(low.x())));
        const qsizetype i = at - expected.cbegin();
        QVERIFY2(!found[i], qPrintable(u"two bars at %1"_s.arg(at->left)));
        found[i] = true;
        QCOMPARE(bar.win, at->balance > 0);
        const double top = at->balance > 0 ? high.y() : low.y();
        const double base = at->balance > 0 ? low.y() : high.y();
        QVERIFY(std::abs(top - at->balance) < 1e-6 * std::abs(at->balance));
        QVERIFY(std::abs(base) < 1e-6 * std::abs(at->balance));
    }

    // As they are painted: the middle of each bar in the colour of its sign, and no bar's
    // colour in the middle of a day without a bar, above 0 or below it.
    QChartView* view = w.view();
    const QImage picture = view->viewport()->grab().toImage();
    const auto colourAt = [&](double x, double y) {
        const QPoint p = view->mapFromScene(w.chart()->mapToPosition(QPointF(x, y), axes));
        return seen(picture.pixelColor(p));
    };
    for (const Expected& e : std::as_const(expected)) {
        // Up each half of the bar; the running total's line may cross one of them.
        const Seen sign = e.balance > 0 ? Seen::Win : Seen::Loss;
        int own = 0;
        for (const double share : {0.2, 0.4, 0.6, 0.8}) {
            const Seen a = colourAt(e.left + 0.35, e.balance * share);
            const Seen b = colourAt(e.right - 0.35, e.balance * share);
            QVERIFY(a == sign || a == Seen::None);
            QVERIFY(b == sign || b == Seen::None);
            own += a == sign || b == sign;
        }
        QVERIFY2(own >= 3, qPrintable(u"the bar at %1"_s.arg(e.left)));
    }
    for (qsizetype i = 0; i < signs.size(); ++i) {
        if (std::any_of(expected.cbegin(), expected.cend(),
                        [i](const Expected& e) { return e.left == double(i); }))
            continue;
        QCOMPARE(colourAt(i + 0.5, highest / 2), Seen::None);
        QCOMPARE(colourAt(i + 0.5, lowest / 2), Seen::None);
    }
}

void TestFrmGraph::pointingAtABarShowsItsText()
{
    // January 2nd a win, the 3rd a loss, the 4th not played.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/02"_s, u"1000"_s, u"5000"_s),
                            makeEntry(u"00/01/03"_s, u"3000"_s, u"0"_s),
                            makeEntry(u"00/01/05"_s, u"1000"_s, u"2000"_s)}));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(1800, 600); // larger than the screen, which a window is first placed within
    QAbstractSeries* axes = amountsSeries(w);
    QWidget* viewport = w.view()->viewport();
    const auto pointAt = [&](double x, double y) {
        QCoreApplication::processEvents(); // the chart laid out for what it shows
        QTest::mouseMove(viewport,
                         w.view()->mapFromScene(w.chart()->mapToPosition(QPointF(x, y), axes)));
        QCoreApplication::processEvents();
    };
    auto* label = w.findChild<QLabel*>(u"LblPoint"_s);

    pointAt(1.5, 2000);
    QCOMPARE(label->text(),
             u"2000/01/02　投資 1,000円　回収 5,000円　収支 4,000円　累計 4,000円"_s);
    QCOMPARE(label->text(), w.pointText(1.5));
    // Along to the next bar, a loss, without leaving the chart.
    pointAt(2.5, -1500);
    QCOMPARE(label->text(), u"2000/01/03　投資 3,000円　回収 0円　収支 -3,000円　累計 1,000円"_s);
    // Above the loss, and on a day not played: no bar, no text.
    pointAt(2.5, 2000);
    QCOMPARE(label->text(), QString());
    pointAt(1.5, 2000);
    QVERIFY(!label->text().isEmpty());
    pointAt(3.5, -1500);
    QCOMPARE(label->text(), QString());

    // Per month, the month's bar.
    w.setPerMonth(true);
    QTRY_COMPARE(w.barItem()->shown().size(), 1);
    pointAt(0.5, 1000);
    QCOMPARE(label->text(), u"2000年1月　投資 5,000円　回収 7,000円　収支 2,000円　累計 2,000円"_s);
}

void TestFrmGraph::chartLooksAsItsThemePaintsIt()
{
    // The background is filled with a plain colour instead of the theme's gradient of that
    // one colour: the same pixels, with no gradient to blend.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/02"_s, u"1000"_s, u"5000"_s),
                            makeEntry(u"00/03/03"_s, u"3000"_s, u"0"_s)}));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.chart()->backgroundBrush().style(), Qt::SolidPattern);
    const QImage plain = w.view()->grab().toImage();
    const QChart theme;
    QVERIFY(theme.backgroundBrush().gradient());
    w.chart()->setBackgroundBrush(theme.backgroundBrush());
    QCoreApplication::processEvents();
    QCOMPARE(w.view()->grab().toImage(), plain);
}

// The texts on the chart's value axes that are amounts: every text of the scene that reads as
// a number, with or without separators.
static QStringList amountLabels(const FrmGraph& w)
{
    static const QRegularExpression number(u"^-?[0-9][0-9,]*$"_s);
    QStringList labels;
    for (QGraphicsItem* item : w.view()->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            if (number.match(text->toPlainText()).hasMatch())
                labels << text->toPlainText();
    }
    return labels;
}

void TestFrmGraph::amountsOnTheAxesAreGrouped()
{
    // A day won by 1,200,000 and one lost by 700,000: both scales run past a million.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/02"_s, u"0"_s, u"1200000"_s),
                            makeEntry(u"00/01/03"_s, u"700000"_s, u"0"_s)}));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const QStringList labels = amountLabels(w);
    QVERIFY2(labels.contains(u"1,000,000"_s), qPrintable(labels.join(u' ')));
    QVERIFY2(labels.contains(u"-500,000"_s), qPrintable(labels.join(u' ')));
    static const QRegularExpression grouped(u"^-?[0-9]{1,3}(,[0-9]{3})*$"_s);
    for (const QString& label : labels)
        QVERIFY2(grouped.match(label).hasMatch(), qPrintable(label));
}

void TestFrmGraph::savesAtALargerSizeOrAsADrawing_data()
{
    QTest::addColumn<int>("choice"); // the item of 画像の大きさ
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale"); // 0: an SVG drawing
    QTest::newRow("PNG at the size on the screen") << 0 << u"chart.png"_s << 1;
    QTest::newRow("PNG at twice the size") << 1 << u"chart"_s << 2;
    QTest::newRow("PNG at three times the size") << 2 << u"chart.png"_s << 3;
    QTest::newRow("SVG") << 0 << u"chart.svg"_s << 0;
    QTest::newRow("SVG whatever the size chosen") << 2 << u"chart.SVG"_s << 0;
}

void TestFrmGraph::savesAtALargerSizeOrAsADrawing()
{
    QFETCH(int, choice);
    QFETCH(QString, name);
    QFETCH(int, scale);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"diary"_s));
    const QString dataFile = dir.filePath(u"diary/2000.dat"_s);
    // Two wins and a loss.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/02"_s, u"1000"_s, u"5000"_s),
                            makeEntry(u"00/01/03"_s, u"3000"_s, u"0"_s),
                            makeEntry(u"00/02/05"_s, u"1000"_s, u"2000"_s)}));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts, nullptr, [dataFile] { return dataFile; });
    w.refresh();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    w.saveScaleBox()->setCurrentIndex(choice);
    prompts.fileNames.enqueue(dir.filePath(name));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(prompts.fileDialogs.size(), 1);
    QCOMPARE(prompts.fileDialogs[0].request.folder, QFileInfo(dataFile).absolutePath());
    QVERIFY(prompts.fileDialogs[0].request.filter.contains(u"(*.svg)"_s));
    QVERIFY(prompts.messages.isEmpty());
    const QString saved =
        dir.filePath(QFileInfo(name).suffix().isEmpty() ? name + u".png"_s : name);
    const QSize size = w.chart()->size().toSize();

    if (scale != 0) {
        const QImage picture(saved, "PNG");
        QCOMPARE(picture.size(), size * scale);
        // Drawn anew at that size, not enlarged: a bar's edge stays as sharp as on the screen.
        const QRectF bar = w.barItem()->shown().constFirst().rect;
        const QPointF inside = (bar.center() - w.chart()->scenePos()) * scale;
        QCOMPARE(seen(picture.pixelColor(inside.toPoint())), Seen::Win);
        return;
    }
    // A drawing that parses, of the chart's size, that holds each bar as a shape of its colour.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&file);
    const auto colourName = [&](const char* series) {
        for (QAbstractSeries* s : w.chart()->series())
            if (s->name() == QString::fromUtf8(series))
                return static_cast<QAreaSeries*>(s)->color().name();
        return QString();
    };
    const QString win = colourName("勝ち"), loss = colourName("負け（赤字）");
    QVERIFY(!win.isEmpty() && !loss.isEmpty());
    int wins = 0, losses = 0;
    bool sized = false;
    QStringList fills; // the fill of each group the reader is in
    while (!svg.atEnd()) {
        const QXmlStreamReader::TokenType token = svg.readNext();
        if (token == QXmlStreamReader::EndElement && svg.name() == u"g"_s)
            fills.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = svg.attributes();
        if (svg.name() == u"svg"_s)
            sized = a.value(u"viewBox"_s) == u"0 0 %1 %2"_s.arg(size.width()).arg(size.height());
        if (svg.name() == u"g"_s)
            fills.append(a.hasAttribute(u"fill"_s) ? a.value(u"fill"_s).toString()
                                                   : fills.value(fills.size() - 1));
        if (svg.name() == u"rect"_s && !fills.isEmpty()) {
            wins += fills.constLast() == win;
            losses += fills.constLast() == loss;
        }
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QVERIFY(sized);
    // Each bar a rectangle, and the legend's key of each colour one more.
    QCOMPARE(wins, 2 + 1);
    QCOMPARE(losses, 1 + 1);
}

QTEST_MAIN(TestFrmGraph)
#include "tst_frmgraph.moc"
