// The one way the core runs work on several threads: every piece of a loop run once, with each
// thread's share its own; blocks consumed in their order, each once, the first that cannot be
// made told and nothing after it consumed; an exception stopping either cleanly; a loop inside
// a loop on a helper; a task aside with its result.

#include "ledger/Parallel.h"

#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace rokutama;

namespace {

// A block as the savers make it: its number, and room that is kept from block to block.
struct Made {
    std::size_t index = SIZE_MAX;
    std::vector<int> room;
};

} // namespace

class TestParallel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forEachRunsEveryPieceOnce_data();
    void forEachRunsEveryPieceOnce();
    void forEachSharesAreEachThreadsOwn();
    void forEachStopsAtAnException();
    void forEachInsideForEachOnAHelper();

    void orderedBlocksConsumedInOrder_data();
    void orderedBlocksConsumedInOrder();
    void orderedBlocksStopAtTheFirstBlockNotMade_data();
    void orderedBlocksStopAtTheFirstBlockNotMade();
    void orderedBlocksStopWhenConsumeFails();
    void orderedBlocksStopAtAnException_data();
    void orderedBlocksStopAtAnException();
    void orderedBlocksKeepAheadOfTheConsumer();

    void runAsideGivesItsResultAndException();
};

void TestParallel::forEachRunsEveryPieceOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::newRow("no piece") << 0 << 8;
    QTest::newRow("one piece") << 1 << 8;
    QTest::newRow("one thread") << 500 << 1;
    QTest::newRow("no thread asked for") << 500 << 0;
    QTest::newRow("fewer pieces than threads") << 5 << 13;
    QTest::newRow("many pieces") << 5000 << 13;
}

void TestParallel::forEachRunsEveryPieceOnce()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    const std::thread::id caller = std::this_thread::get_id();
    for (int call = 0; call < 100; ++call) {
        std::vector<int> done(std::size_t(count), 0); // written without atomics
        std::atomic<bool> onlyCaller = true;
        Parallel::forEach(std::size_t(count), threads, [&](std::size_t k) {
            ++done[k];
            if (std::this_thread::get_id() != caller)
                onlyCaller = false;
        });
        for (int k = 0; k < count; ++k)
            QVERIFY2(done[std::size_t(k)] == 1,
                     qPrintable(u"call %1: piece %2 done %3 times"_qs.arg(call).arg(k).arg(
                         done[std::size_t(k)])));
        if (threads < 2 || count < 2)
            QVERIFY2(onlyCaller, "one thread's loop left the calling thread");
    }
}

void TestParallel::forEachSharesAreEachThreadsOwn()
{
    // Each share adds into a sum of its own without atomics; a share that two threads are at
    // at once loses a piece (and ThreadSanitizer says so).
    constexpr std::size_t Count = 20000;
    for (int call = 0; call < 50; ++call) {
        const int threads = 9;
        const int shares = Parallel::shares(Count, threads);
        QCOMPARE(shares, 9);
        std::vector<long long> sums(std::size_t(shares), 0);
        std::atomic<bool> inRange = true;
        Parallel::forEach(Count, threads, [&](std::size_t k, std::size_t share) {
            if (share >= sums.size()) {
                inRange = false;
                return;
            }
            sums[share] += (long long)k;
        });
        QVERIFY(inRange);
        long long total = 0;
        for (long long s : sums)
            total += s;
        QCOMPARE(total, (long long)Count * (Count - 1) / 2);
    }
    QCOMPARE(Parallel::shares(3, 8), 3);
    QCOMPARE(Parallel::shares(0, 8), 1);
    QCOMPARE(Parallel::shares(100, 0), 1);
}

void TestParallel::forEachStopsAtAnException()
{
    // The piece that throws stops the loop: the exception leaves forEach, no piece begins after
    // it, and those begun on other threads are through before it leaves.
    for (const int threads : {1, 8}) {
        constexpr std::size_t Count = 100000;
        std::atomic<int> running = 0;
        std::atomic<int> runningAtReturn = -1;
        std::atomic<std::size_t> begun = 0;
        bool thrown = false;
        try {
            Parallel::forEach(Count, threads, [&](std::size_t k) {
                ++running;
                ++begun;
                if (k == 100) {
                    --running;
                    throw std::runtime_error("piece 100");
                }
                std::this_thread::yield();
                --running;
            });
        } catch (const std::runtime_error& e) {
            thrown = QByteArray(e.what()) == "piece 100";
            runningAtReturn = running.load();
        }
        QVERIFY2(thrown, qPrintable(u"threads %1"_qs.arg(threads)));
        QCOMPARE(runningAtReturn.load(), 0);
        // Only what the other threads had taken when it was thrown runs after piece 100.
        QVERIFY2(begun < Count / 2,
                 qPrintable(u"threads %1: %2 pieces begun"_qs.arg(threads).arg(begun.load())));
        if (threads == 1)
            QCOMPARE(begun.load(), std::size_t(101));
    }
}

void TestParallel::forEachInsideForEachOnAHelper()
{
    // A loop whose pieces run loops of their own, on the helpers: every inner piece once, and
    // no wait for a helper that is itself at the outer loop.
    constexpr std::size_t Outer = 64, Inner = 500;
    for (int call = 0; call < 20; ++call) {
        std::vector<std::atomic<int>> done(Outer * Inner);
        Parallel::forEach(Outer, 8, [&](std::size_t o) {
            Parallel::forEach(Inner, 8, [&](std::size_t i) { ++done[o * Inner + i]; });
        });
        for (std::size_t k = 0; k < done.size(); ++k)
            QVERIFY2(done[k] == 1,
                     qPrintable(u"call %1: piece %2 done %3 times"_qs.arg(call).arg(k).arg(
                         done[k].load())));
    }
}

void TestParallel::orderedBlocksConsumedInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::newRow("no block") << 0 << 8;
    QTest::newRow("two blocks, made as taken") << 2 << 8;
    QTest::newRow("one thread") << 50 << 1;
    QTest::newRow("two threads") << 50 << 2;
    QTest::newRow("many threads") << 400 << 12;
}

void TestParallel::orderedBlocksConsumedInOrder()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    const std::thread::id caller = std::this_thread::get_id();
    for (int call = 0; call < 20; ++call) {
        std::vector<std::atomic<int>> made(static_cast<std::size_t>(count));
        std::vector<std::size_t> consumed;
        bool consumedOnCaller = true;
        bool holdsItsBlock = true;
        const bool ok = Parallel::orderedBlocks<Made>(
            std::size_t(count), threads,
            [&](std::size_t k, Made& block) {
                ++made[k];
                block.index = k;
                block.room.assign(64, int(k)); // written without a lock
                return true;
            },
            [&](std::size_t k, Made& block) {
                consumedOnCaller = consumedOnCaller && std::this_thread::get_id() == caller;
                holdsItsBlock = holdsItsBlock && block.index == k && block.room.size() == 64 &&
                                block.room.front() == int(k) && block.room.back() == int(k);
                consumed.push_back(k);
                return true;
            });
        QVERIFY(ok);
        QVERIFY(consumedOnCaller);
        QVERIFY2(holdsItsBlock, "a block was consumed with another block's bytes");
        QCOMPARE(consumed.size(), std::size_t(count));
        for (std::size_t k = 0; k < consumed.size(); ++k)
            QCOMPARE(consumed[k], k);
        for (std::size_t k = 0; k < made.size(); ++k)
            QVERIFY2(made[k] == 1,
                     qPrintable(u"block %1 made %2 times"_qs.arg(k).arg(made[k].load())));
    }
}

void TestParallel::orderedBlocksStopAtTheFirstBlockNotMade_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("laterFailsToo");
    QTest::newRow("one thread") << 1 << false;
    QTest::newRow("many threads") << 8 << false;
    QTest::newRow("many threads, a later block failing first") << 8 << true;
}

void TestParallel::orderedBlocksStopAtTheFirstBlockNotMade()
{
    // Block 37 cannot be made: 0 … 36 are consumed in order, nothing from 37 on, and the run
    // says it failed. A later block that fails sooner (on another thread) does not hide it.
    QFETCH(int, threads);
    QFETCH(bool, laterFailsToo);
    constexpr std::size_t Count = 200, Bad = 37, LaterBad = 40;
    for (int call = 0; call < 20; ++call) {
        std::vector<std::size_t> consumed;
        std::mutex failing;
        std::set<std::size_t> failedMakes;
        const bool ok = Parallel::orderedBlocks<Made>(
            Count, threads,
            [&](std::size_t k, Made& block) {
                block.index = k;
                if (k == Bad) {
                    // The later block gets its chance to fail first.
                    if (laterFailsToo)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                } else if (!(laterFailsToo && k == LaterBad)) {
                    return true;
                }
                const std::lock_guard lock(failing);
                failedMakes.insert(k);
                return false;
            },
            [&](std::size_t k, Made&) {
                consumed.push_back(k);
                return true;
            });
        QVERIFY(!ok);
        QCOMPARE(consumed.size(), Bad);
        for (std::size_t k = 0; k < consumed.size(); ++k)
            QCOMPARE(consumed[k], k);
        QVERIFY(failedMakes.count(Bad) == 1);
    }
}

void TestParallel::orderedBlocksStopWhenConsumeFails()
{
    // The writer fails at block 5: nothing is consumed after it, and few blocks are made past
    // it (those of the window ahead).
    constexpr std::size_t Count = 1000, Stop = 5;
    for (const int threads : {1, 8}) {
        std::atomic<std::size_t> made = 0;
        std::vector<std::size_t> consumed;
        const bool ok = Parallel::orderedBlocks<Made>(
            Count, threads,
            [&](std::size_t, Made&) {
                ++made;
                return true;
            },
            [&](std::size_t k, Made&) {
                consumed.push_back(k);
                return k != Stop;
            });
        QVERIFY(!ok);
        QCOMPARE(consumed.size(), Stop + 1);
        QCOMPARE(consumed.back(), Stop);
        QVERIFY2(made <= Stop + 1 + std::size_t(threads) + 2,
                 qPrintable(u"threads %1: %2 blocks made"_qs.arg(threads).arg(made.load())));
    }
}

void TestParallel::orderedBlocksStopAtAnException_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("inMake");
    QTest::newRow("make, one thread") << 1 << true;
    QTest::newRow("make, many threads") << 8 << true;
    QTest::newRow("consume, many threads") << 8 << false;
}

void TestParallel::orderedBlocksStopAtAnException()
{
    QFETCH(int, threads);
    QFETCH(bool, inMake);
    constexpr std::size_t Count = 300, Throws = 50;
    for (int call = 0; call < 20; ++call) {
        std::atomic<int> making = 0;
        int makingAtReturn = -1;
        std::size_t lastConsumed = 0;
        bool thrown = false;
        try {
            Parallel::orderedBlocks<Made>(
                Count, threads,
                [&](std::size_t k, Made&) {
                    ++making;
                    if (inMake && k == Throws) {
                        --making;
                        throw std::runtime_error("make");
                    }
                    std::this_thread::yield();
                    --making;
                    return true;
                },
                [&](std::size_t k, Made&) {
                    if (!inMake && k == Throws)
                        throw std::runtime_error("consume");
                    lastConsumed = k;
                    return true;
                });
        } catch (const std::runtime_error& e) {
            thrown = QByteArray(e.what()) == (inMake ? "make" : "consume");
            makingAtReturn = making.load();
        }
        QVERIFY(thrown);
        QCOMPARE(makingAtReturn, 0);
        QVERIFY(lastConsumed < Throws);
    }
}

void TestParallel::orderedBlocksKeepAheadOfTheConsumer()
{
    // While the calling thread is at one block, the helpers make the next ones: a consumer that
    // waits at block 0 until block 3 is made is not left waiting. (With one thread, block 3 is
    // only made after block 0 is consumed.)
    std::atomic<bool> thirdMade = false;
    bool sawAhead = false;
    const bool ok = Parallel::orderedBlocks<Made>(
        10, 4,
        [&](std::size_t k, Made&) {
            if (k == 3)
                thirdMade = true;
            return true;
        },
        [&](std::size_t k, Made&) {
            if (k == 0) {
                const QDeadlineTimer deadline(10'000);
                while (!thirdMade && !deadline.hasExpired())
                    std::this_thread::yield();
                sawAhead = thirdMade;
            }
            return true;
        });
    QVERIFY(ok);
    QVERIFY2(sawAhead, "no block was made ahead of the one consumed");
}

void TestParallel::runAsideGivesItsResultAndException()
{
    // The task runs on another thread, while this one goes on; its loops share the helpers.
    const std::thread::id caller = std::this_thread::get_id();
    Parallel::Aside<std::thread::id> where =
        Parallel::runAside([] { return std::this_thread::get_id(); });
    QVERIFY(where.take() != caller);

    Parallel::Aside<long long> sum = Parallel::runAside([] {
        std::vector<long long> parts(100, 0);
        Parallel::forEach(parts.size(), 8, [&](std::size_t k) { parts[k] = (long long)k; });
        long long s = 0;
        for (long long p : parts)
            s += p;
        return s;
    });
    QCOMPARE(sum.take(), 4950LL);

    Parallel::Aside<int> failing =
        Parallel::runAside([]() -> int { throw std::runtime_error("aside"); });
    bool thrown = false;
    try {
        failing.take();
    } catch (const std::runtime_error& e) {
        thrown = QByteArray(e.what()) == "aside";
    }
    QVERIFY(thrown);

    std::atomic<bool> ran = false;
    Parallel::Aside<void> done = Parallel::runAside([&ran] { ran = true; });
    QVERIFY(done.valid());
    done.take();
    QVERIFY(ran);
    QVERIFY(!done.valid());
}

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
