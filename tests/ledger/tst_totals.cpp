#include "LedgerFixture.h"
#include "ledger/DiaryYear.h"
#include "ledger/Registration.h"
#include "ledger/Totals.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

const QDate Today(2024, 5, 1);

std::array<QString, 12> months(std::initializer_list<std::pair<int, QString>> texts)
{
    std::array<QString, 12> out;
    for (const auto& [month, text] : texts)
        out[std::size_t(month - 1)] = text;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<int>)

class TestTotals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void example();
    void emptyLedgerNamesTodaysYear();
    void zeroTotalsAndOtherYears();
    void exchangeRoundedBeforeInvestment();
    void stopsAtNonNumericInvestment();
    void stopsAtRunningTotalOverflow();
    void stopsAtUnreadableDate();
    void unreadableFirstDateWritesNothing();
    void diaryYear_data();
    void diaryYear();
};

void TestTotals::example()
{
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"5000"_s, u"0"_s),
                            makeEntry(u"00/01/20"_s, u"2000"_s, u"10000"_s),
                            makeEntry(u"00/03/02"_s, u"1500"_s, u"0"_s)}));
    DiaryState state;
    state.ruikeiTotal = 99;
    QSignalSpy changed(&ledger, &Ledger::dataChanged);

    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(r.completed);
    QCOMPARE(r.monthFrameCaption, u"【2000年月計】"_s);
    QCOMPARE(r.yearFrameCaption, u"【2000年計】"_s);
    QCOMPARE(column(ledger.store(), Ruikei), (QStringList{u"-5,000"_s, u"3,000"_s, u"1,500"_s}));
    QCOMPARE(r.monthTexts, months({{1, u"3,000円"_s}, {3, u"-1,500円"_s}}));
    QCOMPARE(r.yearText, u"1,500円"_s);
    QCOMPARE(state.ruikeiTotal, 1500);

    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), ledger.index(0, Ruikei));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), ledger.index(2, Ruikei));

    // A second run over its own output gives the same.
    const TotalsResult again = computeTotals(ledger, state, Today);
    QCOMPARE(again.monthTexts, r.monthTexts);
    QCOMPARE(state.ruikeiTotal, 1500);
}

void TestTotals::emptyLedgerNamesTodaysYear()
{
    Ledger ledger;
    DiaryState state;
    state.ruikeiTotal = 1234;
    QSignalSpy changed(&ledger, &Ledger::dataChanged);
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(r.completed);
    QCOMPARE(r.monthFrameCaption, u"【2024年月計】"_s);
    QCOMPARE(r.yearFrameCaption, u"【2024年計】"_s);
    QCOMPARE(r.monthTexts, months({}));
    QCOMPARE(r.yearText, u"円"_s);
    QCOMPARE(state.ruikeiTotal, 0);
    QCOMPARE(changed.size(), 0);
}

void TestTotals::zeroTotalsAndOtherYears()
{
    // Y is the year of the first entry; the later year counts only in the running totals.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"99/12/30"_s, u"3000"_s, u"0"_s),
                            makeEntry(u"99/12/31"_s, u"0"_s, u"3000"_s),
                            makeEntry(u"00/01/02"_s, u"0"_s, u"500"_s),
                            makeEntry(u"2000/12/31"_s, u"0"_s, u"700"_s)}));
    DiaryState state;
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(r.completed);
    QCOMPARE(r.yearFrameCaption, u"【1999年計】"_s);
    QCOMPARE(column(ledger.store(), Ruikei),
             (QStringList{u"-3,000"_s, u""_s, u"500"_s, u"1,200"_s}));
    QCOMPARE(r.monthTexts, months({{12, u"円"_s}}));
    QCOMPARE(r.yearText, u"円"_s);
    QCOMPARE(state.ruikeiTotal, 1200);
}

void TestTotals::exchangeRoundedBeforeInvestment()
{
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"0.5"_s, u"3.5"_s, {}, u"3"_s),
                            makeEntry(u"00/01/06"_s, u"０"_s, u"２．５"_s)}));
    DiaryState state;
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(r.completed);
    QCOMPARE(column(ledger.store(), Ruikei), (QStringList{u"4"_s, u"6"_s}));
    QCOMPARE(r.yearText, u"6円"_s);
}

void TestTotals::stopsAtNonNumericInvestment()
{
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"5000"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/02/10"_s, u"1000"_s, u"3000"_s, {}, u"old"_s),
                            makeEntry(u"00/03/02"_s, u"abc"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/04/01"_s, u"100"_s, u"0"_s, {}, u"old"_s)}));
    DiaryState state;
    QSignalSpy changed(&ledger, &Ledger::dataChanged);

    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(!r.completed);
    QCOMPARE(r.monthFrameCaption, u"【2000年月計】"_s);
    QCOMPARE(column(ledger.store(), Ruikei),
             (QStringList{u"-5,000"_s, u"-3,000"_s, u"old"_s, u"old"_s}));
    QCOMPARE(r.monthTexts, months({{1, u"-5,000円"_s}, {2, u"2,000円"_s}}));
    QVERIFY(!r.yearText); // the year label keeps the previous run's text
    QCOMPARE(state.ruikeiTotal, -3000);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), ledger.index(1, Ruikei));
}

void TestTotals::stopsAtRunningTotalOverflow()
{
    // The running total leaves 32 bits in June: what was counted before stays, the months from
    // there on and the year are blank (not a part of a sum), the entries from there keep their
    // texts, and ruikeiTotal is counted on, wider.
    const QString max = QString::number(std::numeric_limits<qint32>::max());
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"1000"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/05/10"_s, u"2000000000"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/05/20"_s, u"2000000000"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/06/01"_s, u"0"_s, u"5000"_s, {}, u"old"_s),
                            makeEntry(u"01/01/01"_s, u"0"_s, u"5000"_s, {}, u"old"_s)}));
    DiaryState state;
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(!r.completed);
    QVERIFY(r.outOfRange);
    QCOMPARE(column(ledger.store(), Ruikei),
             (QStringList{u"-1,000"_s, u"-2,000,001,000"_s, u"old"_s, u"old"_s, u"old"_s}));
    QCOMPARE(state.ruikeiTotal, qint64(-4'000'001'000) + 10'000);
    QCOMPARE(r.monthTexts, months({{1, u"-1,000円"_s}}));
    std::array<bool, 12> blank{};
    blank[4] = blank[5] = true; // May was counted in part, June not at all
    QCOMPARE(r.monthsOutOfRange, blank);
    QCOMPARE(r.yearText, QString()); // blank, never the text of a run before

    // An entry registered now carries its true running total, in the form of the others, and
    // keeps it through the next run.
    QStringList shops, models;
    PanelTexts panel;
    panel.ymd = u"01/02/01"_s;
    panel.toshi = u"1000"_s;
    panel.kokan = u"0"_s;
    QVERIFY(registerEntry(ledger, shops, models, state, panel).registered);
    QCOMPARE(ledger.store().field(5, Ruikei), u"-3,999,992,000"_s);
    QVERIFY(computeTotals(ledger, state, Today).outOfRange);
    QCOMPARE(ledger.store().field(5, Ruikei), u"-3,999,992,000"_s);
    QCOMPARE(state.ruikeiTotal, qint64(-3'999'992'000));

    // Back in range, the run is whole again.
    ledger.replace(
        storeOf({makeEntry(u"00/01/05"_s, u"0"_s, max), makeEntry(u"00/01/06"_s, u"1"_s, u"0"_s)}));
    const TotalsResult again = computeTotals(ledger, state, Today);
    QVERIFY(again.completed && !again.outOfRange);
    QCOMPARE(again.monthsOutOfRange, (std::array<bool, 12>{}));
}

void TestTotals::stopsAtUnreadableDate()
{
    // The diary keeps unreadable dates last; such an entry still gets its running total,
    // then the run stops before counting it in a month.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"bad"_s, u"100"_s, u"0"_s, {}, u"old"_s),
                            makeEntry(u"00/01/05"_s, u"5000"_s, u"0"_s, {}, u"old"_s)}));
    QCOMPARE(ledger.store().field(1, Ymd), u"bad"_s);
    DiaryState state;
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(!r.completed);
    QCOMPARE(column(ledger.store(), Ruikei), (QStringList{u"-5,000"_s, u"-5,100"_s}));
    QCOMPARE(r.monthTexts, months({{1, u"-5,000円"_s}}));
    QVERIFY(!r.yearText);
    QCOMPARE(state.ruikeiTotal, -5100);
}

void TestTotals::unreadableFirstDateWritesNothing()
{
    LedgerStore store = storeOf({makeEntry(u"00/02/30"_s, u"100"_s, u"0"_s, {}, u"old"_s)});
    Ledger ledger;
    ledger.replace(std::move(store));
    DiaryState state;
    state.ruikeiTotal = 777;
    QSignalSpy changed(&ledger, &Ledger::dataChanged);
    const TotalsResult r = computeTotals(ledger, state, Today);
    QVERIFY(!r.completed);
    QVERIFY(!r.monthFrameCaption && !r.yearFrameCaption && !r.monthTexts && !r.yearText);
    QCOMPARE(state.ruikeiTotal, 777);
    QCOMPARE(ledger.store().field(0, Ruikei), u"old"_s);
    QCOMPARE(changed.size(), 0);
}

void TestTotals::diaryYear_data()
{
    QTest::addColumn<QStringList>("dates"); // in the order of the store
    QTest::addColumn<std::optional<int>>("year");
    QTest::newRow("no entry") << QStringList() << std::optional<int>();
    QTest::newRow("in date order")
        << QStringList{u"03/06/01"_s, u"05/03/01"_s, u"07/01/01"_s} << std::optional<int>(2003);
    // A file read apart keeps its order: neither its first nor its last record is the earliest.
    QTest::newRow("in the order of a file")
        << QStringList{u"05/03/01"_s, u"03/06/01"_s, u"07/01/01"_s} << std::optional<int>(2003);
    QTest::newRow("an unreadable date first")
        << QStringList{u"2/27"_s, u"99/12/30"_s, u"00/01/01"_s} << std::optional<int>(1999);
    QTest::newRow("no date reads") << QStringList{u"2/27"_s, u""_s} << std::optional<int>();
}

void TestTotals::diaryYear()
{
    QFETCH(QStringList, dates);
    QFETCH(std::optional<int>, year);
    QList<PlayRecord> records;
    for (const QString& date : dates)
        records << makeEntry(date, u"0"_s, u"0"_s);
    const LedgerStore store = storeOf(records);
    QCOMPARE(rokutama::diaryYear(store), year);
    QCOMPARE(rokutama::diaryYear(store, Today), year.value_or(Today.year()));
}

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
