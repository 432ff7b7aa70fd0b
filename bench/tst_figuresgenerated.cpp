// The figures of generated diaries, on the calling thread and shared out among threads, are
// exactly those counted entry by entry.

#include "DiaryGenerator.h"
#include "ledger/DiaryFigures.h"
#include "ledger/FiguresReference.h"
#include "storage/DataFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <map>

using namespace rokutama;
using namespace rokutama::bench;

namespace {

std::map<QString, Figures> byName(const QList<NamedFigures>& list)
{
    std::map<QString, Figures> out;
    for (const NamedFigures& n : list)
        out.emplace(n.name, n.figures);
    return out;
}

} // namespace

class TestFiguresGenerated : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsEntryByEntry_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("threads");
        QTest::newRow("a year, calling thread") << 365 << false;
        QTest::newRow("a year, small pieces on threads") << 365 << true;
        QTest::newRow("many a day, calling thread") << 60'000 << false;
        QTest::newRow("many a day, threads") << 60'000 << true;
    }
    void sameAsEntryByEntry()
    {
        QFETCH(int, entries);
        QFETCH(bool, threads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gen.dat"));
        QVERIFY(DiaryGenerator().writeDataFile(path, entries));
        const LedgerStore store = DataFile::read(path).entries;
        QCOMPARE(store.size(), entries);

        FiguresRequest request;
        request.year = figuresYear(store);
        request.shops = request.models = true;
        request.parallelFrom = threads ? 1 : std::numeric_limits<qsizetype>::max();
        request.pieceSize = threads ? 1000 : request.pieceSize;
        const DiaryFigures got = diaryFigures(store, request);

        const YearFigures expected = test::reference::yearFigures(store);
        QCOMPARE(got.year.year, DiaryGenerator::Year);
        QCOMPARE(got.year.count, expected.count);
        QCOMPARE(got.year.days, expected.days);
        QCOMPARE(got.year.total, expected.total);
        QVERIFY(got.year.months == expected.months);
        QVERIFY(got.year.weekdays == expected.weekdays);
        const auto shops = test::reference::namedFigures(store, Tenmei, expected.year);
        const auto models = test::reference::namedFigures(store, Kishu, expected.year);
        QCOMPARE(got.shops.size(), DiaryGenerator::shops().size());
        QVERIFY(byName(got.shops) == byName(shops));
        QVERIFY(byName(got.models) == byName(models));
    }
};

QTEST_GUILESS_MAIN(TestFiguresGenerated)
#include "tst_figuresgenerated.moc"
