#include "storage/StretchReader.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

using rokutama::StretchReader::Join;
using rokutama::StretchReader::readAndJoin;

Q_DECLARE_METATYPE(Join)

class TestStretchReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void joinsInOrderUpToARefusal_data();
    void joinsInOrderUpToARefusal();
    void cutCoversTheBytes();
};

void TestStretchReader::joinsInOrderUpToARefusal_data()
{
    QTest::addColumn<Join>("when");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("refused"); // the stretch whose join says no; -1: none
    QTest::newRow("as read, one thread") << Join::AsRead << 1 << -1;
    QTest::newRow("as read, several threads") << Join::AsRead << 6 << -1;
    QTest::newRow("as read, the fifth refused") << Join::AsRead << 6 << 4;
    QTest::newRow("as read, the first refused") << Join::AsRead << 6 << 0;
    QTest::newRow("after all, several threads") << Join::AfterAll << 6 << -1;
    QTest::newRow("after all, the last refused") << Join::AfterAll << 6 << 39;
}

// The stretches are joined one after another from the first, on the calling thread, each only
// once it was read (later stretches take less time, so they are mostly read first); a refused
// join ends the joining, and when stretches are joined as they are read, the stretches not
// begun yet are not read.
void TestStretchReader::joinsInOrderUpToARefusal()
{
    QFETCH(Join, when);
    QFETCH(int, threads);
    QFETCH(int, refused);
    constexpr std::size_t Count = 40;
    std::vector<std::atomic<bool>> read(Count);
    std::atomic<int> readAfterRefusal{0};
    std::atomic<bool> refusalGiven{false};
    std::vector<std::size_t> joined;
    const auto caller = std::this_thread::get_id();
    bool joinedElsewhere = false;
    bool joinedUnread = false;
    const std::size_t n = readAndJoin(
        Count, threads, when,
        [&](std::size_t k) {
            if (refusalGiven.load())
                ++readAfterRefusal;
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (Count - k)));
            read[k] = true;
        },
        [&](std::size_t k) {
            joinedElsewhere = joinedElsewhere || std::this_thread::get_id() != caller;
            joinedUnread = joinedUnread || !read[k];
            joined.push_back(k);
            if (int(k) == refused) {
                refusalGiven = true;
                return false;
            }
            return true;
        });
    const std::size_t expected = refused < 0 ? Count : std::size_t(refused + 1);
    QCOMPARE(joined.size(), expected);
    for (std::size_t k = 0; k < joined.size(); ++k)
        QCOMPARE(joined[k], k);
    QCOMPARE(n, refused < 0 ? Count : std::size_t(refused));
    QVERIFY(!joinedElsewhere);
    QVERIFY(!joinedUnread);
    // Only a stretch that a thread took just as the refusal was given may still be read.
    QVERIFY2(readAfterRefusal.load() < threads, qPrintable(QString::number(readAfterRefusal)));
}

// Every byte of [from, total) is in exactly one stretch, the last one ending at the end.
void TestStretchReader::cutCoversTheBytes()
{
    for (const auto& [from, total, chunk] : {std::tuple<qint64, qint64, qint64>{0, 100, 10},
                                             {3, 100, 10},
                                             {0, 101, 10},
                                             {5, 5, 10},
                                             {7, 9, 100}}) {
        const rokutama::StretchReader::Cut cut{from, total, chunk};
        qint64 at = from;
        for (std::size_t k = 0; k < cut.count(); ++k) {
            QCOMPARE(cut.nominal(k), at);
            QVERIFY(cut.nominalEnd(k) > at);
            at = cut.nominalEnd(k);
        }
        QCOMPARE(at, total);
    }
}

QTEST_GUILESS_MAIN(TestStretchReader)
#include "tst_stretchreader.moc"
