#include "LedgerFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

class TestLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsFieldTexts();
    void insertGoesToItsDate();
    void removeEntriesInRunsFromTheEnd();
    void replaceSortsByDate();
    void ruikeiRewrittenTellsColumnFive();
};

void TestLedger::showsFieldTexts()
{
    PlayRecord r;
    for (int f = 0; f < FieldCount; ++f)
        r.field(f) = u"f"_s + QString::number(f);
    r.field(Ymd) = u"00/01/05"_s;
    Ledger ledger;
    QAbstractItemModelTester tester(&ledger,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    ledger.insertEntry(r);
    QCOMPARE(ledger.rowCount(), 1);
    QCOMPARE(ledger.columnCount(), FieldCount);
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(ledger.index(0, f).data().toString(), r.field(f));
}

void TestLedger::insertGoesToItsDate()
{
    Ledger ledger;
    QAbstractItemModelTester tester(&ledger,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&ledger, &Ledger::rowsInserted);
    const QList<std::pair<QString, qsizetype>> steps{
        {u"00/03/02"_s, 0}, {u"00/01/05"_s, 0}, {u"bad"_s, 2},
        {u"0/3/2"_s, 2},    {u"2000/1/5"_s, 1}, {u"99/12/31"_s, 0},
    };
    for (const auto& [date, row] : steps) {
        QCOMPARE(ledger.insertEntry(makeEntry(date, u"1"_s, u"0"_s)), row);
        QCOMPARE(inserted.last().at(1).toInt(), int(row));
        QCOMPARE(inserted.last().at(2).toInt(), int(row));
        QCOMPARE(ledger.index(int(row), Ymd).data().toString(), date);
    }
    QCOMPARE(column(ledger.store(), Ymd), (QStringList{u"99/12/31"_s, u"00/01/05"_s, u"2000/1/5"_s,
                                                       u"00/03/02"_s, u"0/3/2"_s, u"bad"_s}));
}

void TestLedger::removeEntriesInRunsFromTheEnd()
{
    QList<PlayRecord> records;
    for (int i = 0; i < 7; ++i)
        records << makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, QString::number(i));
    Ledger ledger;
    ledger.replace(storeOf(records));
    QAbstractItemModelTester tester(&ledger,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&ledger, &Ledger::rowsRemoved);

    QVERIFY(ledger.removeEntries({0, 2, 3, 6}));
    QList<std::pair<int, int>> runs;
    for (const auto& args : removed)
        runs.append({args.at(1).toInt(), args.at(2).toInt()});
    QCOMPARE(runs, (QList<std::pair<int, int>>{{6, 6}, {2, 3}, {0, 0}}));
    QCOMPARE(column(ledger.store(), Memo), (QStringList{u"1"_s, u"4"_s, u"5"_s}));

    QVERIFY(!ledger.removeEntries({}));
    QCOMPARE(removed.size(), 3);
    QVERIFY(ledger.removeEntries({0, 1, 2})); // every entry: one run
    QCOMPARE(removed.size(), 4);
    QCOMPARE(ledger.rowCount(), 0);
}

void TestLedger::replaceSortsByDate()
{
    Ledger ledger;
    QAbstractItemModelTester tester(&ledger,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&ledger, &Ledger::modelReset);
    ledger.replace(storeOf({makeEntry(u"00/02/10"_s, u"1"_s, u"0"_s, u"b"_s),
                            makeEntry(u"bad"_s, u"1"_s, u"0"_s, u"x"_s),
                            makeEntry(u"00/01/20"_s, u"1"_s, u"0"_s, u"a1"_s),
                            makeEntry(u"0/1/20"_s, u"1"_s, u"0"_s, u"a2"_s)}));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(column(ledger.store(), Memo), (QStringList{u"a1"_s, u"a2"_s, u"b"_s, u"x"_s}));
    QCOMPARE(ledger.rowCount(), 4);
    ledger.clear();
    QCOMPARE(reset.size(), 2);
    QCOMPARE(ledger.rowCount(), 0);
}

void TestLedger::ruikeiRewrittenTellsColumnFive()
{
    Ledger ledger;
    ledger.replace(storeOf(
        {makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s), makeEntry(u"00/01/06"_s, u"1"_s, u"0"_s)}));
    QAbstractItemModelTester tester(&ledger,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&ledger, &Ledger::dataChanged);
    ledger.setRuikei(1, -2500);
    ledger.ruikeiRewritten(1, 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), ledger.index(1, Ruikei));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), ledger.index(1, Ruikei));
    QCOMPARE(ledger.index(1, Ruikei).data().toString(), u"-2,500"_s);
    ledger.ruikeiRewritten(0, 5); // beyond the last row: nothing to tell
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
