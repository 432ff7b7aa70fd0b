#include "ledger/Clock.h"

#include <QTest>

using namespace rokutama;

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixedSourceThenSystemAgain();
};

void TestClock::fixedSourceThenSystemAgain()
{
    const QDateTime fixed(QDate(2000, 2, 27), QTime(23, 59));
    Clock::setSource([fixed] { return fixed; });
    QCOMPARE(Clock::now(), fixed);
    QCOMPARE(Clock::today(), QDate(2000, 2, 27));

    Clock::setSource({});
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    QVERIFY(now >= before);
    QVERIFY(now <= QDateTime::currentDateTime());
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
