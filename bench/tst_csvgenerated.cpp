// CSV export then import of generated diaries gives back the very entries, running totals
// included once the totals have run.

#include "DiaryGenerator.h"
#include "ledger/Ledger.h"
#include "ledger/Totals.h"
#include "storage/CsvFile.h"
#include "storage/DataFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace rokutama;
using namespace rokutama::bench;

class TestCsvGenerated : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("entries");
        QTest::newRow("a year") << quint64(1) << 365;
        QTest::newRow("several years") << quint64(2) << 20000;
        // Over 16 MB of CSV: the file is read in parts on several threads.
        QTest::newRow("a file read on several threads") << quint64(3) << 150000;
    }
    void roundTrip()
    {
        QFETCH(quint64, seed);
        QFETCH(int, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gen.dat"));
        QVERIFY(DiaryGenerator(seed).writeDataFile(path, entries));
        Ledger ledger;
        ledger.replace(DataFile::read(path).entries);
        DiaryState state;
        QVERIFY(computeTotals(ledger, state, QDate(DiaryGenerator::Year, 12, 31)).completed);

        const QString csv = dir.filePath(QStringLiteral("gen.csv"));
        QVERIFY(CsvFile::write(csv, ledger.store()).ok());
        const CsvFile::ReadResult back = CsvFile::read(csv);
        QVERIFY(back.ok());
        QVERIFY(back.badLines.isEmpty());
        QCOMPARE(back.entries.size(), ledger.store().size());
        for (qsizetype r = 0; r < back.entries.size(); ++r)
            QCOMPARE(back.entries.record(r), ledger.store().record(r));
        const std::vector<bool> known = CsvFile::alreadyIn(back.entries, ledger.store());
        QVERIFY(std::all_of(known.begin(), known.end(), [](bool b) { return b; }));
    }
};

QTEST_GUILESS_MAIN(TestCsvGenerated)
#include "tst_csvgenerated.moc"
