// Work shared with the helper threads: every piece done once, each share at most once, nothing
// begun after the call returns, what the helpers wrote seen by the caller, and helpers that
// do come to work, also when two threads share work at once.

#include "ledger/HelperThreads.h"

#include <QDeadlineTimer>
#include <QTest>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using rokutama::Parallel::detail::withHelpers;

namespace {

// One call over `pieces` pieces on `threads` threads: each share takes pieces until none is
// left and adds them up in a sum of its own, written without atomics. Returns false with a
// reason when a piece is done twice or never, or a share runs twice or out of range.
bool shareOnce(int threads, int pieces, QString& why)
{
    std::vector<int> done(std::size_t(pieces), 0);
    std::vector<int> ran(std::size_t(threads) + 1, 0);
    std::vector<long long> sums(std::size_t(threads) + 1, 0);
    std::atomic<int> next{0};
    const std::thread::id caller = std::this_thread::get_id();
    bool callerRanZero = false;
    withHelpers(threads, [&](std::size_t t) {
        if (t == 0)
            callerRanZero = std::this_thread::get_id() == caller;
        ++ran[std::min<std::size_t>(t, std::size_t(threads))];
        for (int p; (p = next++) < pieces;) {
            ++done[std::size_t(p)];
            sums[t] += p;
        }
    });
    if (!callerRanZero) {
        why = u"share 0 did not run on the calling thread"_qs;
        return false;
    }
    if (ran[std::size_t(threads)] != 0) {
        why = u"a share beyond the threads ran"_qs;
        return false;
    }
    for (int t = 0; t < threads; ++t) {
        if (ran[std::size_t(t)] > 1) {
            why = u"share %1 ran %2 times"_qs.arg(t).arg(ran[std::size_t(t)]);
            return false;
        }
    }
    for (int p = 0; p < pieces; ++p) {
        if (done[std::size_t(p)] != 1) {
            why = u"piece %1 done %2 times"_qs.arg(p).arg(done[std::size_t(p)]);
            return false;
        }
    }
    long long total = 0;
    for (long long s : sums)
        total += s;
    if (total != (long long)pieces * (pieces - 1) / 2) {
        why = u"the shares' sums add up to %1"_qs.arg(total);
        return false;
    }
    return true;
}

} // namespace

class TestHelperThreads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPieceOnce_data();
    void everyPieceOnce();
    void nothingBegunAfterReturn();
    void helpersComeToWork();
    void callerThatThrowsWaitsForHelpers();
    void twoThreadsShareAtOnce();
};

void TestHelperThreads::everyPieceOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("pieces");
    QTest::newRow("the calling thread alone") << 1 << 500;
    QTest::newRow("one helper") << 2 << 500;
    QTest::newRow("a dozen helpers, few pieces") << 13 << 5;
    QTest::newRow("a dozen helpers") << 13 << 2000;
    QTest::newRow("more helpers than cores") << 64 << 2000;
}

void TestHelperThreads::everyPieceOnce()
{
    QFETCH(int, threads);
    QFETCH(int, pieces);
    for (int call = 0; call < 300; ++call) {
        QString why;
        QVERIFY2(shareOnce(threads, pieces, why), qPrintable(u"call %1: "_qs.arg(call) + why));
    }
}

void TestHelperThreads::nothingBegunAfterReturn()
{
    // The calling thread is through at once: nearly every helper comes late, and must then
    // leave the work alone, for what it refers to is gone.
    std::atomic<bool> open{false};
    std::atomic<int> outside{0};
    std::atomic<int> helped{0};
    for (int call = 0; call < 2000; ++call) {
        open = true;
        withHelpers(8, [&](std::size_t t) {
            if (t == 0)
                return;
            if (!open)
                ++outside;
            ++helped;
            std::this_thread::yield();
            if (!open)
                ++outside;
        });
        open = false;
    }
    QCOMPARE(outside.load(), 0);
    // Not a requirement, only that the test saw helpers at work at all.
    qInfo("shares run by helpers: %d of %d", helped.load(), 2000 * 7);
}

void TestHelperThreads::helpersComeToWork()
{
    // The calling thread waits for a helper to take its share: without one, it would wait in
    // vain.
    for (int call = 0; call < 20; ++call) {
        std::atomic<bool> helped{false};
        bool came = true;
        withHelpers(4, [&](std::size_t t) {
            if (t != 0) {
                helped = true;
                return;
            }
            const QDeadlineTimer deadline(10'000);
            while (!helped && !deadline.hasExpired())
                std::this_thread::yield();
            came = helped;
        });
        QVERIFY2(came, qPrintable(u"call %1: no helper came"_qs.arg(call)));
    }
}

void TestHelperThreads::callerThatThrowsWaitsForHelpers()
{
    // The calling thread's share ends in an exception once a helper is at work: the helper
    // still finishes before the exception leaves the call.
    constexpr int Calls = 50;
    std::array<std::atomic<bool>, Calls> finished{};
    for (int call = 0; call < Calls; ++call) {
        std::atomic<bool> started{false};
        try {
            withHelpers(3, [&started, &finished, call](std::size_t t) {
                if (t != 0) {
                    started = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    finished[std::size_t(call)] = true;
                    return;
                }
                const QDeadlineTimer deadline(10'000);
                while (!started && !deadline.hasExpired())
                    std::this_thread::yield();
                throw std::runtime_error("share 0");
            });
            QFAIL("the exception did not leave the call");
        } catch (const std::runtime_error&) {
        }
        QVERIFY2(finished[std::size_t(call)],
                 qPrintable(u"call %1: returned before its helper finished"_qs.arg(call)));
    }
}

void TestHelperThreads::twoThreadsShareAtOnce()
{
    QString whyOther;
    bool otherFine = true;
    std::thread other([&] {
        for (int call = 0; call < 200 && otherFine; ++call)
            otherFine = shareOnce(6, 1000, whyOther);
    });
    bool fine = true;
    QString why;
    for (int call = 0; call < 200 && fine; ++call)
        fine = shareOnce(9, 1000, why);
    other.join();
    QVERIFY2(fine, qPrintable(why));
    QVERIFY2(otherFine, qPrintable(whyOther));
}

QTEST_GUILESS_MAIN(TestHelperThreads)
#include "tst_helperthreads.moc"
