#include "ledger/Budget.h"
#include "ledger/Figures.h"
#include "ledger/LedgerFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;

Q_DECLARE_METATYPE(rokutama::BudgetAmount::Kind)

// A month's sums against the budget and the loss limit, how a typed budget reads, and which
// months are told once.
class TestBudget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standing_data();
    void standing();
    void readAmount_data();
    void readAmount();
    void textsNameTheMonthAndWhatIsSet();
    void toldOnceUntilBackWithinOrChanged();
};

namespace {

// A diary of 2000 (its earliest entry) with entries in February and March, one of 2001 in
// February, and one whose investment is not a number.
LedgerStore diary()
{
    return test::storeOf({
        test::makeEntry(u"00/02/05"_s, u"20000"_s, u"5000"_s),  // -15,000
        test::makeEntry(u"00/02/20"_s, u"30000"_s, u"10000"_s), // -20,000
        test::makeEntry(u"00/02/21"_s, u"abc"_s, u"0"_s),       // left out
        test::makeEntry(u"00/03/01"_s, u"10000"_s, u"40000"_s), // +30,000
        test::makeEntry(u"01/02/10"_s, u"90000"_s, u"0"_s),     // another year
    });
}

} // namespace

void TestBudget::standing_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<qint64>("budget"); // 0: none
    QTest::addColumn<qint64>("limit");  // 0: none
    QTest::addColumn<qint64>("invested");
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<bool>("pastBudget");
    QTest::addColumn<bool>("pastLimit");

    QTest::newRow("under the budget")
        << 2000 << 2 << 60000ll << 0ll << 50000ll << -35000ll << false << false;
    QTest::newRow("at the budget")
        << 2000 << 2 << 50000ll << 0ll << 50000ll << -35000ll << false << false;
    QTest::newRow("a yen over the budget")
        << 2000 << 2 << 49999ll << 0ll << 50000ll << -35000ll << true << false;
    QTest::newRow("under the loss limit")
        << 2000 << 2 << 0ll << 40000ll << 50000ll << -35000ll << false << false;
    QTest::newRow("at the loss limit")
        << 2000 << 2 << 0ll << 35000ll << 50000ll << -35000ll << false << false;
    QTest::newRow("over the loss limit")
        << 2000 << 2 << 0ll << 34999ll << 50000ll << -35000ll << false << true;
    QTest::newRow("both past") << 2000 << 2 << 1000ll << 1000ll << 50000ll << -35000ll << true
                               << true;
    QTest::newRow("a won month is past no limit")
        << 2000 << 3 << 0ll << 1ll << 10000ll << 30000ll << false << false;
    QTest::newRow("a month without entries")
        << 2000 << 4 << 1ll << 1ll << 0ll << 0ll << false << false;
    QTest::newRow("the same month of another year")
        << 2001 << 2 << 50000ll << 50000ll << 90000ll << -90000ll << true << true;
    QTest::newRow("no budget is never past")
        << 2000 << 2 << 0ll << 0ll << 50000ll << -35000ll << false << false;
}

void TestBudget::standing()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(qint64, budget);
    QFETCH(qint64, limit);
    const LedgerStore entries = diary();
    Budget b;
    if (budget)
        b.investment = budget;
    if (limit)
        b.lossLimit = limit;

    const MonthSpending spent = monthSpending(entries, year, month);
    QCOMPARE(spent.year, year);
    QCOMPARE(spent.month, month);
    QTEST(spent.invested, "invested");
    QTEST(spent.balance, "balance");
    // The diary's own year from its figures counts the same.
    if (year == 2000)
        QCOMPARE(monthSpending(yearFigures(entries), month), spent);
    const BudgetStanding s = budgetStanding(spent, b);
    QTEST(s.pastBudget, "pastBudget");
    QTEST(s.pastLimit, "pastLimit");
}

void TestBudget::readAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BudgetAmount::Kind>("kind");
    QTest::addColumn<qint64>("yen");

    QTest::newRow("digits") << u"50000"_s << BudgetAmount::Amount << 50000ll;
    QTest::newRow("grouped, with blanks") << u" 50,000 "_s << BudgetAmount::Amount << 50000ll;
    QTest::newRow("leading zeros") << u"007"_s << BudgetAmount::Amount << 7ll;
    QTest::newRow("the largest") << u"2147483647"_s << BudgetAmount::Amount << 2147483647ll;
    QTest::newRow("empty: no budget") << u"  "_s << BudgetAmount::Empty << 0ll;
    QTest::newRow("letters") << u"abc"_s << BudgetAmount::NotNumber << 0ll;
    QTest::newRow("digits and letters") << u"5万"_s << BudgetAmount::NotNumber << 0ll;
    QTest::newRow("a decimal") << u"500.5"_s << BudgetAmount::NotNumber << 0ll;
    QTest::newRow("a lone minus") << u"-"_s << BudgetAmount::NotNumber << 0ll;
    QTest::newRow("zero") << u"0"_s << BudgetAmount::NotPositive << 0ll;
    QTest::newRow("zeros") << u"000"_s << BudgetAmount::NotPositive << 0ll;
    QTest::newRow("negative") << u"-5000"_s << BudgetAmount::NotPositive << 0ll;
    QTest::newRow("one over the largest") << u"2147483648"_s << BudgetAmount::TooLarge << 0ll;
    QTest::newRow("far too many digits")
        << u"99999999999999999999999"_s << BudgetAmount::TooLarge << 0ll;
}

void TestBudget::readAmount()
{
    QFETCH(QString, text);
    const BudgetAmount a = readBudgetAmount(text);
    QTEST(a.kind, "kind");
    QTEST(a.yen, "yen");
}

void TestBudget::textsNameTheMonthAndWhatIsSet()
{
    const MonthSpending spent{2000, 2, 32000, -12000};
    QCOMPARE(budgetText(u"今月"_s, spent, Budget{50000, std::nullopt}),
             u"今月の投資 32,000円／予算 50,000円"_s);
    QCOMPARE(budgetText(u"2月"_s, spent, Budget{50000, 30000}),
             u"2月の投資 32,000円／予算 50,000円　負け 12,000円／上限 30,000円"_s);
    QCOMPARE(budgetText(u"今月"_s, MonthSpending{2000, 2, 0, 500}, Budget{std::nullopt, 30000}),
             u"今月の負け 0円／上限 30,000円"_s);
    QCOMPARE(budgetText(u"今月"_s, spent, Budget{}), QString());
    QCOMPARE(budgetShortText(u"今月"_s, spent, Budget{50000, 30000}),
             u"今月の投資 32,000円／予算 50,000円"_s);
    QCOMPARE(budgetShortText(u"今月"_s, spent, Budget{std::nullopt, 30000}),
             u"今月の負け 12,000円／上限 30,000円"_s);

    QCOMPARE(budgetNotice(spent, Budget{30000, 10000}, {true, false}),
             u"2000年2月の投資が予算 30,000円を超えました（32,000円）。"_s);
    QCOMPARE(budgetNotice(spent, Budget{30000, 10000}, {false, true}),
             u"2000年2月の負けが上限 10,000円を超えました（12,000円）。"_s);
    QCOMPARE(budgetNotice(spent, Budget{30000, 10000}, {}), QString());
}

void TestBudget::toldOnceUntilBackWithinOrChanged()
{
    const Budget budget{50000, 30000};
    MonthSpending feb{2000, 2, 40000, -10000};
    const MonthSpending mar{2000, 3, 60000, 0};
    const auto spendingOf = [&](int year, int month) {
        return month == 2 ? feb : month == 3 ? mar : MonthSpending{year, month, 0, 0};
    };
    BudgetWatch watch;
    QCOMPARE(watch.registered(feb, budget), BudgetStanding{}); // within both

    feb.invested = 60000;
    QCOMPARE(watch.registered(feb, budget), (BudgetStanding{true, false}));
    feb.invested = 70000;
    QCOMPARE(watch.registered(feb, budget), BudgetStanding{}); // told already
    // Another month is told for itself.
    QCOMPARE(watch.registered(mar, budget), (BudgetStanding{true, false}));
    // The loss limit is told apart from the budget.
    feb.balance = -40000;
    QCOMPARE(watch.registered(feb, budget), (BudgetStanding{false, true}));
    QCOMPARE(watch.registered(feb, budget), BudgetStanding{});

    // Back within the budget (an entry undone or deleted), then past it again: told again;
    // the limit, still past, is not.
    feb.invested = 50000;
    watch.recheck(budget, spendingOf);
    feb.invested = 50001;
    QCOMPARE(watch.registered(feb, budget), (BudgetStanding{true, false}));

    // A change of the budget tells everything again.
    watch.forget();
    QCOMPARE(watch.registered(feb, budget), (BudgetStanding{true, true}));
    QCOMPARE(watch.registered(mar, budget), (BudgetStanding{true, false}));
}

QTEST_GUILESS_MAIN(TestBudget)
#include "tst_budget.moc"
