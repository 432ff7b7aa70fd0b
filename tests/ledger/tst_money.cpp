#include "ledger/Money.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toNumber_data();
    void toNumber();
    void roundToInt32_data();
    void roundToInt32();
    void balances_data();
    void balances();
    void grouped_data();
    void grouped();
};

void TestMoney::toNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << u"5000"_s << true << 5000.0;
    QTest::newRow("zero") << u"0"_s << true << 0.0;
    QTest::newRow("leading zeros") << u"007"_s << true << 7.0;
    QTest::newRow("blanks around") << u"  5000\t"_s << true << 5000.0;
    QTest::newRow("ideographic blank") << u"\u30005000\u3000"_s << true << 5000.0;
    QTest::newRow("minus") << u"-800"_s << true << -800.0;
    QTest::newRow("plus") << u"+800"_s << true << 800.0;
    QTest::newRow("fraction") << u"2.5"_s << true << 2.5;
    QTest::newRow("point first") << u".5"_s << true << 0.5;
    QTest::newRow("point last") << u"5."_s << true << 5.0;
    QTest::newRow("grouped") << u"1,234"_s << true << 1234.0;
    QTest::newRow("grouped twice") << u"1,234,567"_s << true << 1234567.0;
    QTest::newRow("grouped negative") << u"-12,000"_s << true << -12000.0;
    QTest::newRow("grouped with fraction") << u"1,234.5"_s << true << 1234.5;
    QTest::newRow("full-width") << u"５０００"_s << true << 5000.0;
    QTest::newRow("full-width sign comma point") << u"－１，２３４．５"_s << true << -1234.5;
    QTest::newRow("mixed widths") << u"５,000"_s << true << 5000.0;
    QTest::newRow("beyond 15 digits") << u"12345678901234567"_s << true << 12345678901234567.0;
    QTest::newRow("int32 max") << u"2147483647"_s << true << 2147483647.0;

    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blanks only") << u"   "_s << false << 0.0;
    QTest::newRow("sign only") << u"-"_s << false << 0.0;
    QTest::newRow("point only") << u"."_s << false << 0.0;
    QTest::newRow("yen") << u"1000円"_s << false << 0.0;
    QTest::newRow("letters") << u"abc"_s << false << 0.0;
    QTest::newRow("exponent") << u"1e3"_s << false << 0.0;
    QTest::newRow("blank inside") << u"50 00"_s << false << 0.0;
    QTest::newRow("blank after sign") << u"- 5"_s << false << 0.0;
    QTest::newRow("two signs") << u"--5"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("short group") << u"1,5"_s << false << 0.0;
    QTest::newRow("long group") << u"1,2345"_s << false << 0.0;
    QTest::newRow("long first group") << u"1234,567"_s << false << 0.0;
    QTest::newRow("leading comma") << u",100"_s << false << 0.0;
    QTest::newRow("trailing comma") << u"100,"_s << false << 0.0;
    QTest::newRow("comma in fraction") << u"1.234,5"_s << false << 0.0;
    QTest::newRow("trailing sign") << u"5-"_s << false << 0.0;
    QTest::newRow("byte order mark first") << u"\uFEFF+2"_s << false << 0.0;
}

void TestMoney::toNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);

    const auto fromText = Money::toNumber(text);
    const auto fromUtf8 = Money::toNumberUtf8(text.toUtf8());
    QCOMPARE(fromText.has_value(), isNumber);
    QCOMPARE(fromUtf8.has_value(), isNumber);
    if (isNumber) {
        QCOMPARE(*fromText, value);
        QCOMPARE(*fromUtf8, value);
    }
}

void TestMoney::roundToInt32_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint32>("rounded");

    QTest::newRow("2.5 to even 2") << 2.5 << true << 2;
    QTest::newRow("3.5 to even 4") << 3.5 << true << 4;
    QTest::newRow("0.5 to 0") << 0.5 << true << 0;
    QTest::newRow("1.5 to 2") << 1.5 << true << 2;
    QTest::newRow("-2.5 to -2") << -2.5 << true << -2;
    QTest::newRow("-3.5 to -4") << -3.5 << true << -4;
    QTest::newRow("-0.5 to 0") << -0.5 << true << 0;
    QTest::newRow("below half") << 2.4999999 << true << 2;
    QTest::newRow("above half") << 2.5000001 << true << 3;
    QTest::newRow("max") << 2147483647.0 << true << std::numeric_limits<qint32>::max();
    QTest::newRow("min") << -2147483648.0 << true << std::numeric_limits<qint32>::min();
    QTest::newRow("max + 0.4") << 2147483647.4 << true << std::numeric_limits<qint32>::max();
    QTest::newRow("max + 0.5 rounds out") << 2147483647.5 << false << 0;
    QTest::newRow("min - 0.5 to even min")
        << -2147483648.5 << true << std::numeric_limits<qint32>::min();
    QTest::newRow("max + 1") << 2147483648.0 << false << 0;
    QTest::newRow("min - 1") << -2147483649.0 << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
    QTest::newRow("nan") << std::nan("") << false << 0;
}

void TestMoney::roundToInt32()
{
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(qint32, rounded);
    const auto got = Money::roundToInt32(value);
    QCOMPARE(got.has_value(), fits);
    if (fits)
        QCOMPARE(*got, rounded);
}

void TestMoney::balances_data()
{
    QTest::addColumn<QString>("kokan");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<QVariant>("registration"); // invalid: refused
    QTest::addColumn<QVariant>("counted");

    QTest::newRow("loss") << u"0"_s << u"5000"_s << QVariant(-5000) << QVariant(-5000);
    QTest::newRow("win") << u"12000"_s << u"5000"_s << QVariant(7000) << QVariant(7000);
    QTest::newRow("2.5 - 0") << u"2.5"_s << u"0"_s << QVariant(2) << QVariant(2);
    QTest::newRow("3.5 - 0") << u"3.5"_s << u"0"_s << QVariant(4) << QVariant(4);
    QTest::newRow("3.5 - 0.5 rounds once or twice")
        << u"3.5"_s << u"0.5"_s << QVariant(3) << QVariant(4);
    QTest::newRow("full-width exchange")
        << u"５０００"_s << u"1,000"_s << QVariant(4000) << QVariant(4000);
    QTest::newRow("yen sign") << u"1000円"_s << u"0"_s << QVariant() << QVariant();
    QTest::newRow("empty exchange") << QString() << u"0"_s << QVariant() << QVariant();
    QTest::newRow("balance beyond int32") << u"2147483647"_s << u"-1"_s << QVariant() << QVariant();
    QTest::newRow("nine digits each way")
        << u"-999999999"_s << u"999999999"_s << QVariant(-1999999998) << QVariant(-1999999998);
    QTest::newRow("ten digits") << u"1000000000"_s << u"1"_s << QVariant(999999999)
                                << QVariant(999999999);
    QTest::newRow("minus zero") << u"-0"_s << u"-0"_s << QVariant(0) << QVariant(0);
    QTest::newRow("large parts, small balance")
        << u"3000000000"_s << u"2999999000"_s << QVariant(1000) << QVariant();
}

void TestMoney::balances()
{
    QFETCH(QString, kokan);
    QFETCH(QString, toshi);
    QFETCH(QVariant, registration);
    QFETCH(QVariant, counted);

    const auto r = Money::registrationBalance(kokan, toshi);
    QCOMPARE(r.has_value(), registration.isValid());
    if (r)
        QCOMPARE(*r, registration.toInt());
    const auto c = Money::countedBalance(kokan, toshi);
    QCOMPARE(c.has_value(), counted.isValid());
    if (c)
        QCOMPARE(*c, counted.toInt());
    const auto u = Money::countedBalanceUtf8(kokan.toUtf8(), toshi.toUtf8());
    QCOMPARE(u, c);
}

void TestMoney::grouped_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 is empty") << qint64(0) << QString();
    QTest::newRow("7") << qint64(7) << u"7"_s;
    QTest::newRow("999") << qint64(999) << u"999"_s;
    QTest::newRow("1000") << qint64(1000) << u"1,000"_s;
    QTest::newRow("1500") << qint64(1500) << u"1,500"_s;
    QTest::newRow("1234567") << qint64(1234567) << u"1,234,567"_s;
    QTest::newRow("-800") << qint64(-800) << u"-800"_s;
    QTest::newRow("-12000") << qint64(-12000) << u"-12,000"_s;
    QTest::newRow("int32 min") << qint64(std::numeric_limits<qint32>::min()) << u"-2,147,483,648"_s;
    QTest::newRow("int64 min") << std::numeric_limits<qint64>::min()
                               << u"-9,223,372,036,854,775,808"_s;
}

void TestMoney::grouped()
{
    QFETCH(qint64, n);
    QFETCH(QString, text);
    QCOMPARE(Money::grouped(n), text);
    if (n > std::numeric_limits<qint32>::min() && n != 0) // reads back as the same number
        QCOMPARE(Money::toNumber(text).value_or(0), double(n));
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
