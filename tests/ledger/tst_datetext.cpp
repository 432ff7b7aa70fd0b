#include "ledger/DateText.h"

#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void weekday_data();
    void weekday();
    void format_data();
    void format();
};

void TestDateText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: not a date

    const QDate feb7(2000, 2, 7);
    QTest::newRow("own form") << u"00/02/07"_s << feb7;
    QTest::newRow("one-digit month and day") << u"00/2/7"_s << feb7;
    QTest::newRow("one-digit year") << u"0/2/7"_s << feb7;
    QTest::newRow("four-digit year") << u"2000/2/7"_s << feb7;
    QTest::newRow("29 is 2029") << u"29/01/01"_s << QDate(2029, 1, 1);
    QTest::newRow("30 is 1930") << u"30/01/01"_s << QDate(1930, 1, 1);
    QTest::newRow("99/12/31") << u"99/12/31"_s << QDate(1999, 12, 31);
    QTest::newRow("four-digit 1900") << u"1900/03/01"_s << QDate(1900, 3, 1);
    QTest::newRow("leap day 2000") << u"00/02/29"_s << QDate(2000, 2, 29);
    QTest::newRow("leap day 2004") << u"04/2/29"_s << QDate(2004, 2, 29);

    QTest::newRow("00/02/30") << u"00/02/30"_s << QDate();
    QTest::newRow("no leap day 1999") << u"99/02/29"_s << QDate();
    QTest::newRow("no leap day 2100") << u"2100/02/29"_s << QDate();
    QTest::newRow("no leap day 1900") << u"1900/02/29"_s << QDate();
    QTest::newRow("month 13") << u"00/13/01"_s << QDate();
    QTest::newRow("day 0") << u"00/01/00"_s << QDate();
    QTest::newRow("year 0000") << u"0000/01/01"_s << QDate();
    QTest::newRow("month and day only") << u"2/27"_s << QDate();
    QTest::newRow("slashes only") << u"//"_s << QDate();
    QTest::newRow("eight slashes") << u"////////"_s << QDate();
    QTest::newRow("empty part") << u"00//07"_s << QDate();
    QTest::newRow("trailing slash") << u"00/02/07/"_s << QDate();
    QTest::newRow("three-digit year") << u"200/2/7"_s << QDate();
    QTest::newRow("five-digit year") << u"20000/2/7"_s << QDate();
    QTest::newRow("three-digit day") << u"00/02/007"_s << QDate();
    QTest::newRow("blank") << u" 00/02/07"_s << QDate();
    QTest::newRow("other separator") << u"00-02-07"_s << QDate();
    QTest::newRow("full-width digits") << u"００/02/07"_s << QDate();
    QTest::newRow("empty") << QString() << QDate();
}

void TestDateText::read()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);

    const auto got = DateText::read(text);
    QCOMPARE(got.value_or(QDate()), date);
    QCOMPARE(DateText::readUtf8(text.toUtf8()).value_or(QDate()), date);
    const quint32 key = DateText::sortKey(text);
    QCOMPARE(DateText::sortKeyUtf8(text.toUtf8()), key);
    if (date.isValid())
        QCOMPARE(key, quint32(date.year() * 10000 + date.month() * 100 + date.day()));
    else
        QCOMPARE(key, DateText::UnreadableKey);
}

void TestDateText::weekday_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("weekday");
    QTest::newRow("Sunday") << u"00/02/27"_s << 1;
    QTest::newRow("Monday") << u"00/02/28"_s << 2;
    QTest::newRow("Friday") << u"00/02/25"_s << 6;
    QTest::newRow("Saturday") << u"00/02/26"_s << 7;
}

void TestDateText::weekday()
{
    QFETCH(QString, text);
    QFETCH(int, weekday);
    const auto date = DateText::read(text);
    QVERIFY(date);
    QCOMPARE(DateText::weekday(*date), weekday);
}

void TestDateText::format_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("leading zeros") << QDate(2000, 2, 7) << u"00/02/07"_s;
    QTest::newRow("1999") << QDate(1999, 12, 31) << u"99/12/31"_s;
    QTest::newRow("2024") << QDate(2024, 11, 3) << u"24/11/03"_s;
}

void TestDateText::format()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(DateText::format(date), text);
    QCOMPARE(DateText::read(text).value_or(QDate()), date);
}

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
