// The balance chart's bars: every day played is one bar in an area of its sign, wherever the
// bars are cut into areas and in whatever order an area lists them.
#include "ledger/LedgerFixture.h"
#include "ui/TestPrompts.h"
#include "ui/analysis/FrmGraph.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QTest>

#include <algorithm>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

class TestFrmGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyBarIsInOneAreaOfItsSign_data();
    void everyBarIsInOneAreaOfItsSign();
};

// One bar as an area draws it: from 0 up (or down) to its balance and back, inside its day.
struct Drawn {
    double left, right, balance;
    bool win;
    bool operator<(const Drawn& o) const { return left < o.left; }
};

void TestFrmGraph::everyBarIsInOneAreaOfItsSign_data()
{
    QTest::addColumn<QString>("signs"); // one a day from January 1st: + win, - loss, 0 draw
    QTest::newRow("wins and losses by turns") << u"+-+-+-0+-"_s;
    QTest::newRow("no loss") << u"+++0++"_s;
    QTest::newRow("no win") << u"--0-"_s;
    QTest::newRow("a year of wins, several areas") << QString(200, u'+');
    QTest::newRow("runs of each") << (QString(70, u'+') + QString(45, u'-') + QString(40, u'+'));
}

void TestFrmGraph::everyBarIsInOneAreaOfItsSign()
{
    QFETCH(QString, signs);
    QList<PlayRecord> records;
    QList<Drawn> expected;
    for (qsizetype d = 0; d < signs.size(); ++d) {
        const QChar s = signs.at(d);
        const int balance = s == u'+' ? 1000 * int(d + 1) : s == u'-' ? -500 * int(d + 1) : 0;
        records.append(makeEntry(QDate(2000, 1, 1).addDays(d).toString(u"yy/MM/dd"_s), u"100000"_s,
                                 QString::number(100000 + balance)));
        if (balance != 0)
            expected.append({double(d), double(d + 1), double(balance), balance > 0});
    }
    Ledger ledger;
    ledger.replace(storeOf(records));
    TestPrompts prompts;
    FrmGraph w(ledger, prompts);
    w.refresh();

    QList<Drawn> drawn;
    int winAreas = 0, lossAreas = 0;
    for (QAbstractSeries* series : w.chart()->series()) {
        auto* area = qobject_cast<QAreaSeries*>(series);
        if (!area)
            continue;
        const bool win = area->color() == QColor(0x1e, 0x5a, 0xdc);
        ++(win ? winAreas : lossAreas);
        const QList<QPointF> p = area->upperSeries()->points();
        if (p.size() < 4)
            continue; // the empty area of a sign without bars, kept for the legend
        QCOMPARE(p.size() % 4, 0);
        double lowest = p.first().x(), highest = lowest;
        for (qsizetype i = 0; i < p.size(); i += 4) {
            // Up from 0 at one side, across at the balance, down to 0 at the other side.
            QCOMPARE(p[i].y(), 0.0);
            QCOMPARE(p[i + 1].y(), p[i + 2].y());
            QCOMPARE(p[i + 3].y(), 0.0);
            QCOMPARE(p[i].x(), p[i + 1].x());
            QCOMPARE(p[i + 2].x(), p[i + 3].x());
            const double a = std::min(p[i].x(), p[i + 2].x()), b = std::max(p[i].x(), p[i + 2].x());
            drawn.append({std::floor(a), std::floor(a) + 1, p[i + 1].y(), win});
            QVERIFY(a > std::floor(a) && b < std::floor(a) + 1); // a gap on each side
            lowest = std::min(lowest, a);
            highest = std::max(highest, b);
        }
        // The area closes along 0 under all of its bars.
        const QList<QPointF> base = area->lowerSeries()->points();
        QCOMPARE(base.size(), 2);
        QCOMPARE(std::min(base[0].x(), base[1].x()), lowest);
        QCOMPARE(std::max(base[0].x(), base[1].x()), highest);
        QCOMPARE(base[0].y(), 0.0);
        QCOMPARE(base[1].y(), 0.0);
    }
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn.size(), expected.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QCOMPARE(drawn[i].left, expected[i].left);
        QCOMPARE(drawn[i].balance, expected[i].balance);
        QCOMPARE(drawn[i].win, expected[i].win);
    }
    QVERIFY(winAreas >= 1);
    QVERIFY(lossAreas >= 1);
}

QTEST_MAIN(TestFrmGraph)
#include "tst_frmgraph.moc"
