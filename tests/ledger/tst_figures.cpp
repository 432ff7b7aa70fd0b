// The figures of a year: by day, month, weekday, shop and model, on a small diary whose
// every figure was worked out by hand.
#include "LedgerFixture.h"
#include "ledger/FigureTexts.h"
#include "ledger/Figures.h"

#include <QTest>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(rokutama::Figures)

namespace {

PlayRecord entry(const QString& ymd, const QString& shop, const QString& model,
                 const QString& toshi, const QString& kokan)
{
    PlayRecord r = makeEntry(ymd, toshi, kokan);
    r.field(Tenmei) = shop;
    r.field(Kishu) = model;
    return r;
}

// 2000: 01/05 holds two entries that cancel out (a draw); 01/09 has an investment that is not
// a number; 02/02 counts 3.5 - 1.5 as the totals do (4 - 1.5 = 2.5, rounded to even: 2); one
// entry of 2001 and one without a date.
LedgerStore diary()
{
    return storeOf({
        entry(u"00/01/05"_s, u"A"_s, u"X"_s, u"10000"_s, u"15000"_s), // +5000
        entry(u"00/01/05"_s, u"B"_s, u"Y"_s, u"5000"_s, u"0"_s),      // -5000
        entry(u"00/01/06"_s, u"A"_s, u"Y"_s, u"3000"_s, u"9000"_s),   // +6000
        entry(u"00/01/08"_s, u"A"_s, u"X"_s, u"2000"_s, u"1000"_s),   // -1000
        entry(u"00/01/09"_s, u"B"_s, u"X"_s, u"abc"_s, u"500"_s),     // not a number
        entry(u"00/02/01"_s, u"B"_s, u"X"_s, u"0"_s, u"2,500"_s),     // +2500
        entry(u"00/02/02"_s, u"A"_s, u"X"_s, u"1.5"_s, u"3.5"_s),     // +2
        entry(u"00/02/03"_s, u"B"_s, u"Y"_s, u"4000"_s, u"0"_s),      // -4000
        entry(u"00/02/04"_s, u"B"_s, u"Y"_s, u"1000"_s, u"0"_s),      // -1000
        entry(u"01/12/31"_s, u"A"_s, u"X"_s, u"1000"_s, u"2000"_s),   // another year
        entry(u"xx/01/01"_s, u"A"_s, u"X"_s, u"1000"_s, u"2000"_s),   // no date
    });
}

DayTotal day(quint32 key, qint32 entries, qint64 invested, qint64 exchanged)
{
    return DayTotal{key, entries, invested, exchanged, exchanged - invested};
}

struct Expect {
    qint32 days;
    qint64 entries;
    qint32 wins, losses, draws;
    qint64 invested, exchanged;
    std::optional<DayTotal> best, worst;
    qint32 winRun, lossRun;
};

Figures figures(const Expect& e)
{
    Figures f;
    f.days = e.days;
    f.entries = e.entries;
    f.wins = e.wins;
    f.losses = e.losses;
    f.draws = e.draws;
    f.invested = e.invested;
    f.exchanged = e.exchanged;
    f.balance = e.exchanged - e.invested;
    f.bestDay = e.best;
    f.worstDay = e.worst;
    f.longestWinRun = e.winRun;
    f.longestLossRun = e.lossRun;
    return f;
}

const Figures& pick(const YearFigures& y, const QList<NamedFigures>& shops,
                    const QList<NamedFigures>& models, const QString& which)
{
    static const Figures none;
    if (which == u"year"_s)
        return y.total;
    if (which.startsWith(u"month"_s))
        return y.months[which.mid(5).toUInt() - 1];
    if (which.startsWith(u"weekday"_s))
        return y.weekdays[which.mid(7).toUInt() - 1];
    const auto& list = which.startsWith(u"shop"_s) ? shops : models;
    for (const NamedFigures& n : list)
        if (n.name == which.section(u' ', 1))
            return n.figures;
    return none;
}

} // namespace

class TestFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void figuresOfTheDiary_data();
    void figuresOfTheDiary();
    void daysAndWhatIsLeftOut();
    void namesComeFromTheEntries();
    void entriesOutOfDateOrderMakeOneDay();
    void sumsGoPastThirtyTwoBits();
    void yearWithoutInvestmentOrEntries();
    void texts_data();
    void texts();
};

void TestFigures::figuresOfTheDiary_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<Figures>("expected");
    const DayTotal d0106 = day(20000106, 1, 3000, 9000), d0108 = day(20000108, 1, 2000, 1000),
                   d0201 = day(20000201, 1, 0, 2500), d0202 = day(20000202, 1, 2, 4),
                   d0203 = day(20000203, 1, 4000, 0);
    // Draw, win, loss, win, win, loss, loss.
    QTest::newRow("year") << u"year"_s
                          << figures({7, 8, 3, 3, 1, 25002, 27504, d0106, d0203, 2, 2});
    QTest::newRow("January") << u"month1"_s
                             << figures({3, 4, 1, 1, 1, 20000, 25000, d0106, d0108, 1, 1});
    QTest::newRow("February") << u"month2"_s
                              << figures({4, 4, 2, 2, 0, 5002, 2504, d0201, d0203, 2, 2});
    QTest::newRow("March, not played") << u"month3"_s << Figures{};
    QTest::newRow("Sunday, not played") << u"weekday1"_s << Figures{};
    // 01/05 (a draw) and 02/02 were Wednesdays, 01/06 and 02/03 Thursdays.
    QTest::newRow("Wednesday") << u"weekday4"_s
                               << figures({2, 3, 1, 0, 1, 15002, 15004, d0202, {}, 1, 0});
    QTest::newRow("Thursday") << u"weekday5"_s
                              << figures({2, 2, 1, 1, 0, 7000, 9000, d0106, d0203, 1, 1});
    QTest::newRow("Saturday") << u"weekday7"_s
                              << figures({1, 1, 0, 1, 0, 2000, 1000, {}, d0108, 0, 1});
    // A shop's day is the sum of its own entries of that day: A won 01/05, B lost it.
    QTest::newRow("shop A") << u"shop A"_s
                            << figures({4, 4, 3, 1, 0, 15002, 25004, day(20000106, 1, 3000, 9000),
                                        d0108, 2, 1});
    QTest::newRow("shop B") << u"shop B"_s
                            << figures({4, 4, 1, 3, 0, 10000, 2500, d0201,
                                        day(20000105, 1, 5000, 0), 1, 2});
    QTest::newRow("model X") << u"model X"_s
                             << figures({4, 4, 3, 1, 0, 12002, 18504,
                                         day(20000105, 1, 10000, 15000), d0108, 2, 1});
    QTest::newRow("model Y") << u"model Y"_s
                             << figures({4, 4, 1, 3, 0, 13000, 9000, d0106,
                                         day(20000105, 1, 5000, 0), 1, 2});
}

void TestFigures::figuresOfTheDiary()
{
    QFETCH(QString, which);
    QFETCH(Figures, expected);
    const LedgerStore store = diary();
    const YearFigures y = yearFigures(store);
    const auto shops = namedFigures(store, Tenmei, y.year);
    const auto models = namedFigures(store, Kishu, y.year);
    const Figures& got = pick(y, shops, models, which);
    QCOMPARE(got.days, expected.days);
    QCOMPARE(got.entries, expected.entries);
    QCOMPARE(got.wins, expected.wins);
    QCOMPARE(got.losses, expected.losses);
    QCOMPARE(got.draws, expected.draws);
    QCOMPARE(got.invested, expected.invested);
    QCOMPARE(got.exchanged, expected.exchanged);
    QCOMPARE(got.balance, expected.balance);
    QCOMPARE(got.bestDay, expected.bestDay);
    QCOMPARE(got.worstDay, expected.worstDay);
    QCOMPARE(got.longestWinRun, expected.longestWinRun);
    QCOMPARE(got.longestLossRun, expected.longestLossRun);
}

void TestFigures::daysAndWhatIsLeftOut()
{
    const YearFigures y = yearFigures(diary());
    QCOMPARE(y.year, 2000);
    QCOMPARE(y.days.size(), 7);
    QCOMPARE(y.days.first(), day(20000105, 2, 15000, 15000));
    QCOMPARE(y.days.last(), day(20000204, 1, 1000, 0));
    QCOMPARE(y.count, (EntryCount{8, 1, 1, 1}));
    QCOMPARE(y.count.leftOut(), 2);
    // Shown as the window shows them.
    QCOMPARE(FigureTexts::percent(y.total.winRate()), u"42.9%"_s);       // 3 / 7
    QCOMPARE(FigureTexts::percent(y.total.recoveryRate()), u"110.0%"_s); // 27504 / 25002
    QCOMPARE(FigureTexts::average(y.total.averageBalance()), u"357"_s);  // 2502 / 7
    QCOMPARE(FigureTexts::percent(y.months[1].recoveryRate()), u"50.1%"_s);
    QCOMPARE(
        FigureTexts::leftOut(y.count),
        u"投資・交換が数字でない 1 件と日付が読めない 1 件とほかの年の 1 件は数えていません。"_s);
}

void TestFigures::namesComeFromTheEntries()
{
    const LedgerStore store = diary();
    QStringList names;
    for (const NamedFigures& n : namedFigures(store, Tenmei, 2000))
        names << n.name;
    QCOMPARE(names, (QStringList{u"A"_s, u"B"_s}));
    // The entries of 2001 make a year of their own.
    const auto of2001 = namedFigures(store, Kishu, 2001);
    QCOMPARE(of2001.size(), 1);
    QCOMPARE(of2001[0].name, u"X"_s);
    QCOMPARE(of2001[0].figures.balance, 1000);
}

void TestFigures::entriesOutOfDateOrderMakeOneDay()
{
    const LedgerStore store = storeOf({
        entry(u"00/03/02"_s, u"A"_s, u"X"_s, u"1000"_s, u"0"_s),
        entry(u"00/03/01"_s, u"A"_s, u"X"_s, u"1000"_s, u"3000"_s),
        entry(u"00/03/02"_s, u"A"_s, u"X"_s, u"1000"_s, u"500"_s),
    });
    const YearFigures y = yearFigures(store);
    QCOMPARE(y.days, (QList<DayTotal>{day(20000301, 1, 1000, 3000), day(20000302, 2, 2000, 500)}));
    QCOMPARE(namedFigures(store, Tenmei, 2000).at(0).figures, y.total);
}

void TestFigures::sumsGoPastThirtyTwoBits()
{
    const LedgerStore store = storeOf({
        entry(u"00/03/01"_s, u"A"_s, u"X"_s, u"0"_s, u"2000000000"_s),
        entry(u"00/03/01"_s, u"A"_s, u"X"_s, u"0"_s, u"2000000000"_s),
        entry(u"00/03/02"_s, u"A"_s, u"X"_s, u"0"_s, u"2000000000"_s),
    });
    const YearFigures y = yearFigures(store);
    QCOMPARE(y.days.first().balance, 4'000'000'000LL);
    QCOMPARE(y.total.balance, 6'000'000'000LL);
    QCOMPARE(FigureTexts::money(y.total.exchanged), u"6,000,000,000"_s);
}

void TestFigures::yearWithoutInvestmentOrEntries()
{
    const YearFigures free = yearFigures(storeOf({
        entry(u"00/03/01"_s, u"A"_s, u"X"_s, u"0"_s, u"0"_s),
        entry(u"00/03/04"_s, u"A"_s, u"X"_s, u"0"_s, u"1500"_s),
    }));
    QCOMPARE(free.total.invested, 0);
    QCOMPARE(free.total.draws, 1);
    QCOMPARE(free.total.recoveryRate(), std::nullopt);
    QCOMPARE(FigureTexts::percent(free.total.recoveryRate()), u"－"_s);
    QCOMPARE(FigureTexts::percent(free.total.winRate()), u"50.0%"_s);

    const YearFigures empty = yearFigures(LedgerStore());
    QCOMPARE(empty.year, 0);
    QVERIFY(empty.days.isEmpty());
    QCOMPARE(empty.total, Figures{});
    QCOMPARE(FigureTexts::percent(empty.total.winRate()), u"－"_s);
    QCOMPARE(FigureTexts::average(empty.total.averageBalance()), u"－"_s);
    QCOMPARE(FigureTexts::leftOut(empty.count), QString());
}

void TestFigures::texts_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero yen") << FigureTexts::money(0) << u"0"_s;
    QTest::newRow("loss") << FigureTexts::money(-12000) << u"-12,000"_s;
    QTest::newRow("percent") << FigureTexts::percent(112.5) << u"112.5%"_s;
    QTest::newRow("percent rounds") << FigureTexts::percent(100.0 * 2 / 3) << u"66.7%"_s;
    QTest::newRow("negative average") << FigureTexts::average(-1234.5) << u"-1,235"_s;
    QTest::newRow("day") << FigureTexts::day(day(20000106, 1, 3000, 9000))
                         << u"6,000 (2000/01/06)"_s;
    QTest::newRow("no day") << FigureTexts::day(std::nullopt) << u"－"_s;
}

void TestFigures::texts()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestFigures)
#include "tst_figures.moc"
