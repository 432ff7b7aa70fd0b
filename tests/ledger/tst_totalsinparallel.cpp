// The totals of a large diary, worked out as prefix sums on several threads: the same running
// totals, month and year texts as the run entry by entry, and where an entry stops the run,
// the same stop. (A diary as large as this is the one that is totalled so.)

#include "LedgerFixture.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"
#include "ledger/Totals.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

bool fitsIn32(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

} // namespace

class TestTotalsInParallel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsEntryByEntry_data();
    void sameAsEntryByEntry();
};

void TestTotalsInParallel::sameAsEntryByEntry_data()
{
    QTest::addColumn<qsizetype>("stopRow"); // -1: the run goes through
    QTest::addColumn<QString>("stopInvestment");
    QTest::addColumn<QString>("stopDate");
    QTest::newRow("every entry counted") << qsizetype(-1) << QString() << QString();
    QTest::newRow("an investment that is no number, late")
        << qsizetype(239000) << u"x"_s << QString();
    // (The diary keeps such an entry after all others.)
    QTest::newRow("a date that does not read, last")
        << qsizetype(349'999) << QString() << u"00/13/40"_s;
    QTest::newRow("a running total past 32 bits, late")
        << qsizetype(230000) << u"2000000000"_s << QString();
}

void TestTotalsInParallel::sameAsEntryByEntry()
{
    QFETCH(qsizetype, stopRow);
    QFETCH(QString, stopInvestment);
    QFETCH(QString, stopDate);
    // Two years: the first year's entries count in the months, the later ones only in the
    // running totals.
    constexpr qsizetype Entries = 350'000;
    LedgerStore store;
    for (qsizetype i = 0; i < Entries; ++i) {
        const int year = i < 300'000 ? 0 : 1;
        // In date order, as the diary keeps its entries.
        const int month =
            i < 300'000 ? int(i * 12 / 300'000) + 1 : int((i - 300'000) * 12 / 50'000) + 1;
        QString ymd = u"%1/%2/05"_s.arg(year, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
        QString toshi = QString::number((i % 7) * 1000);
        if ((i == stopRow || i == stopRow + 1) && !stopInvestment.isEmpty())
            toshi = stopInvestment;
        if (i == stopRow && !stopDate.isEmpty())
            ymd = stopDate;
        store.append(makeEntry(ymd, toshi, QString::number((i % 5) * 1500), {}, u"old"_s));
    }
    // The rule, entry by entry, over the balances as the totals count them.
    QList<qint64> prefix;
    std::array<qint64, 12> months{};
    qint64 year = 0;
    qint64 running = 0;
    qsizetype written = Entries;
    bool outOfRange = false;
    for (qsizetype i = 0; i < Entries; ++i) {
        const std::optional<qint32> balance = LedgerStoreInternals::of(store).countedBalance(i);
        if (!balance || !fitsIn32(running + *balance)) {
            written = i;
            // Past 32 bits, ruikeiTotal is counted on, as far as the balances count.
            outOfRange = balance.has_value();
            for (qsizetype j = i;
                 outOfRange && j < Entries && LedgerStoreInternals::of(store).countedBalance(j);
                 ++j)
                running += *LedgerStoreInternals::of(store).countedBalance(j);
            break;
        }
        running += *balance;
        prefix.append(running);
        if (i == stopRow && !stopDate.isEmpty()) {
            written = i + 1; // its running total is written, then the run stops
            break;
        }
        if (i < 300'000) {
            year += *balance;
            months[std::size_t(i * 12 / 300'000)] += *balance;
        }
    }
    QVERIFY(stopRow < 0 || written <= stopRow + 2);

    Ledger ledger;
    ledger.replace(std::move(store));
    DiaryState state;
    QSignalSpy changed(&ledger, &Ledger::dataChanged);
    const TotalsResult r = computeTotals(ledger, state, QDate(2024, 5, 1));

    QCOMPARE(r.completed, stopRow < 0);
    QCOMPARE(state.ruikeiTotal, outOfRange ? running : qint64(qint32(running)));
    QCOMPARE(r.outOfRange, outOfRange);
    for (qsizetype i :
         {qsizetype(0), qsizetype(4095), qsizetype(4096), written - 1, written, Entries - 1}) {
        if (i < 0 || i >= Entries)
            continue;
        const QString text = i < written ? Money::grouped(prefix[i]) : u"old"_s;
        QCOMPARE(ledger.store().field(i, Ruikei), text);
    }
    if (stopRow < 0) {
        QCOMPARE(r.yearText, Money::grouped(year) + u"円"_s);
        for (std::size_t m = 0; m < 12; ++m)
            QCOMPARE((*r.monthTexts)[m], Money::grouped(months[m]) + u"円"_s);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), int(Entries - 1));
    } else {
        // Blank when a total left 32 bits; else the year label keeps its text.
        QCOMPARE(r.yearText, outOfRange ? std::optional<QString>(QString()) : std::nullopt);
    }
}

QTEST_GUILESS_MAIN(TestTotalsInParallel)
#include "tst_totalsinparallel.moc"
