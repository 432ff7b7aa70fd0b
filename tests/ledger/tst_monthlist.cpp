#include "LedgerFixture.h"
#include "ledger/DateText.h"
#include "ledger/MonthList.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

class TestMonthList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rebuild_data();
    void rebuild();
    void rowsAreCopies();
    void staysACopyWhileTheDiaryChanges_data();
    void staysACopyWhileTheDiaryChanges();
    void inDateOrderTheSameRowsAreFound();
};

void TestMonthList::rebuild_data()
{
    QTest::addColumn<QStringList>("dates"); // in list order
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qsizetype>("looked");

    const QStringList year{u"00/01/05"_s, u"00/01/20"_s, u"00/02/10"_s, u"00/03/02"_s};
    QTest::newRow("February stops at March")
        << year << 2 << QStringList{u"00/02/10"_s} << qsizetype(4);
    QTest::newRow("January stops at February")
        << year << 1 << QStringList{u"00/01/05"_s, u"00/01/20"_s} << qsizetype(3);
    QTest::newRow("December reads all") << year << 12 << QStringList() << qsizetype(4);
    QTest::newRow("all January, February")
        << QStringList{u"00/01/05"_s, u"0/1/9"_s} << 2 << QStringList() << qsizetype(2);
    QTest::newRow("order of addition: stops at the earlier February")
        << QStringList{u"00/01/05"_s, u"00/02/10"_s, u"00/01/20"_s} << 1
        << QStringList{u"00/01/05"_s} << qsizetype(2);
    QTest::newRow("another year of the same month")
        << QStringList{u"00/02/10"_s, u"2001/2/3"_s} << 2
        << QStringList{u"00/02/10"_s, u"2001/2/3"_s} << qsizetype(2);
    QTest::newRow("unreadable date passed over")
        << QStringList{u"00/02/30"_s, u"00/02/10"_s, u"2/27"_s, u"00/02/11"_s} << 2
        << QStringList{u"00/02/10"_s, u"00/02/11"_s} << qsizetype(4);
    QTest::newRow("empty ledger") << QStringList() << 5 << QStringList() << qsizetype(0);
    QTest::newRow("empty month between two others")
        << QStringList{u"00/01/05"_s, u"00/03/02"_s} << 2 << QStringList() << qsizetype(2);
}

void TestMonthList::rebuild()
{
    QFETCH(QStringList, dates);
    QFETCH(int, month);
    QFETCH(QStringList, rows);
    QFETCH(qsizetype, looked);

    LedgerStore entries;
    for (const auto& d : dates)
        entries.append(makeEntry(d, u"1"_s, u"0"_s));
    MonthList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A row of an earlier rebuild, which must go.
    QCOMPARE(list.rebuild(storeOf({makeEntry(u"2010/%1/1"_s.arg(month), u"1"_s, u"0"_s)}), month),
             1);
    QCOMPARE(list.rowCount(), 1);
    QSignalSpy reset(&list, &MonthList::modelReset);
    QCOMPARE(list.rebuild(entries, month), looked);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(column(list.store(), Ymd), rows);
    QCOMPARE(list.rowCount(), rows.size());
}

void TestMonthList::rowsAreCopies()
{
    Ledger ledger;
    PlayRecord r;
    for (int f = 0; f < FieldCount; ++f)
        r.field(f) = u"f"_s + QString::number(f);
    r.field(Ymd) = u"00/02/10"_s;
    ledger.insertEntry(r);
    ledger.setRuikei(0, 12000);

    MonthList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.rebuild(ledger.store(), 2);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.columnCount(), FieldCount);
    r.field(Ruikei) = u"12,000"_s;
    for (int f = 0; f < FieldCount; ++f) {
        QCOMPARE(list.index(0, f).data().toString(), r.field(f));
    }

    ledger.removeEntries({0}); // the month list keeps what it copied
    ledger.clear();
    QCOMPARE(list.index(0, Memo).data().toString(), u"f13"_s);
    list.clear();
    QCOMPARE(list.rowCount(), 0);
}

enum class DiaryChange { RemoveMost, Insert, Clear, Replace };
Q_DECLARE_METATYPE(DiaryChange)

void TestMonthList::staysACopyWhileTheDiaryChanges_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("memoLength"); // the texts of a large diary fill several blocks
    QTest::addColumn<DiaryChange>("change");

    QTest::newRow("most entries removed, texts compacted")
        << 3000 << 600 << DiaryChange::RemoveMost;
    QTest::newRow("entries inserted") << 3000 << 600 << DiaryChange::Insert;
    QTest::newRow("entries inserted into a small diary") << 24 << 5 << DiaryChange::Insert;
    QTest::newRow("diary cleared") << 3000 << 600 << DiaryChange::Clear;
    QTest::newRow("diary replaced") << 24 << 5 << DiaryChange::Replace;
}

// The month list shows what it copied until its next rebuild, whatever happens to the diary,
// and the texts it hands out stay valid as long as the list itself is not changed.
void TestMonthList::staysACopyWhileTheDiaryChanges()
{
    QFETCH(int, entries);
    QFETCH(int, memoLength);
    QFETCH(DiaryChange, change);

    Ledger ledger;
    const auto dateOf = [](int i) { return u"00/%1/%2"_s.arg(1 + i % 12).arg(1 + i % 28); };
    for (int i = 0; i < entries; ++i) {
        ledger.insertEntry(makeEntry(dateOf(i), u"1000"_s, u"0"_s,
                                     QString::number(i) + QString(memoLength, u'ﾊ')));
        ledger.setRuikei(ledger.rowCount() - 1, -1000 * i);
    }
    MonthList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.rebuild(ledger.store(), 3);
    QList<PlayRecord> copied;
    for (qsizetype row = 0; row < list.store().size(); ++row)
        copied << list.store().record(row);
    QCOMPARE(copied.size(), entries / 12);
    const QByteArrayView firstMemo = list.store().utf8Field(0, Memo);
    const QByteArrayView lastMemo = list.store().utf8Field(copied.size() - 1, Memo);

    switch (change) {
    case DiaryChange::RemoveMost: {
        QList<qsizetype> rows;
        for (int row = 0; row < ledger.rowCount(); ++row)
            if (row % 50 != 0)
                rows.append(row);
        QVERIFY(ledger.removeEntries(rows));
    } break;
    case DiaryChange::Insert:
        for (int i = 0; i < 4000; ++i)
            ledger.insertEntry(makeEntry(dateOf(i), u"1"_s, u"0"_s, QString(300, u'x')));
        break;
    case DiaryChange::Clear:
        ledger.clear();
        break;
    case DiaryChange::Replace:
        ledger.replace(storeOf({makeEntry(u"00/03/09"_s, u"1"_s, u"0"_s, u"new"_s)}));
        break;
    }

    QCOMPARE(list.rowCount(), copied.size());
    for (qsizetype row = 0; row < copied.size(); ++row)
        QCOMPARE(list.store().record(row), copied.at(row));
    QCOMPARE(firstMemo, copied.first().field(Memo).toUtf8());
    QCOMPARE(lastMemo, copied.last().field(Memo).toUtf8());

    // The next rebuild shows the diary as it now stands.
    list.rebuild(ledger.store(), 3);
    QList<PlayRecord> march;
    for (qsizetype row = 0; row < ledger.store().size(); ++row) {
        if (ledger.store().dateKey(row) / 100 % 100 == 3)
            march << ledger.store().record(row);
    }
    QCOMPARE(list.rowCount(), march.size());
    for (qsizetype row = 0; row < march.size(); ++row)
        QCOMPARE(list.store().record(row), march.at(row));
}

// A diary known to be in date order is searched rather than walked; both must find the same
// rows and report the same number of entries looked at, over several years, empty months and
// dates that cannot be read.
void TestMonthList::inDateOrderTheSameRowsAreFound()
{
    QRandomGenerator random(932);
    for (int round = 0; round < 200; ++round) {
        QStringList dates;
        for (int year = 1999; year <= 2002; ++year) {
            if (random.bounded(3) == 0)
                continue;
            for (int month = 1; month <= 12; ++month) {
                const int count = random.bounded(4) == 0 ? 0 : int(random.bounded(4));
                for (int i = 0; i < count; ++i)
                    dates << u"%1/%2/%3"_s.arg(year).arg(month).arg(1 + random.bounded(28));
            }
        }
        std::sort(dates.begin(), dates.end(), [](const QString& a, const QString& b) {
            return DateText::sortKey(a) < DateText::sortKey(b);
        });
        if (random.bounded(2))
            dates << u"00/02/30"_s;
        LedgerStore ordered;
        LedgerStore walked;
        // An entry out of order, removed again, leaves `walked` not known to be in order.
        walked.append(makeEntry(u"2099/1/1"_s, u"1"_s, u"0"_s));
        for (const QString& d : dates) {
            ordered.append(makeEntry(d, u"1"_s, u"0"_s));
            walked.append(makeEntry(d, u"1"_s, u"0"_s));
        }
        walked.removeAt(0);
        for (int month = 0; month <= 12; ++month) {
            MonthList fromOrdered;
            MonthList fromWalked;
            QCOMPARE(fromOrdered.rebuild(ordered, month), fromWalked.rebuild(walked, month));
            QCOMPARE(column(fromOrdered.store(), Ymd), column(fromWalked.store(), Ymd));
        }
    }
}

QTEST_GUILESS_MAIN(TestMonthList)
#include "tst_monthlist.moc"
