#include "ledger/DateText.h"
#include "ledger/LedgerStore.h"

#include <QTest>

#include <cstring>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

PlayRecord entry(const QString& ymd, const QString& memo = {})
{
    PlayRecord r;
    r.field(Ymd) = ymd;
    r.field(Tenmei) = u"ﾏﾙﾊﾝ"_s;
    r.field(Toshi) = u"5000"_s;
    r.field(Kokan) = u"0"_s;
    r.field(Syusi) = u"-5000"_s;
    r.field(Ruikei) = u"-5000"_s;
    r.field(Memo) = memo;
    return r;
}

QStringList dates(const LedgerStore& store)
{
    QStringList out;
    for (qsizetype i = 0; i < store.size(); ++i)
        out << store.field(i, Ymd);
    return out;
}

QStringList memos(const LedgerStore& store)
{
    QStringList out;
    for (qsizetype i = 0; i < store.size(); ++i)
        out << store.field(i, Memo);
    return out;
}

} // namespace

class TestLedgerStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsEveryFieldAsGiven();
    void invalidUtf8StaysInItsField();
    void entriesWrittenIntoTheStore();
    void insertSorted_data();
    void insertSorted();
    void rewrittenRuikeiShowsGrouped();
    void removalKeepsSurvivorsThroughCompaction();
    void entryLargerThanAChunk();
    void sortByDateIsStable();
    void copyTakesTextsAndRuikeiButNotSelection();
    void moveLeavesAnEmptyStore();
};

void TestLedgerStore::keepsEveryFieldAsGiven()
{
    PlayRecord r;
    for (int f = 0; f < FieldCount; ++f)
        r.field(f) = QString::number(f);
    r.field(Ymd) = u"0/2/7"_s;
    r.field(Tenmei) = u" ﾏﾙﾊﾝ　新宿 "_s;         // blanks around, half- and full-width
    r.field(Kishu) = QString();                  // empty field
    r.field(Memo) = u"一行目\r\n二行目,\"x\""_s; // line break, comma, quote
    r.field(Yuryo5) = u"😀"_s;                    // outside the BMP

    LedgerStore store;
    store.append(r);
    store.append(PlayRecord{});
    QCOMPARE(store.size(), 2);
    QCOMPARE(store.record(0), r);
    QCOMPARE(store.record(1), PlayRecord{});
    QCOMPARE(store.utf8Field(0, Memo), r.field(Memo).toUtf8());
    QCOMPARE(store.utf8Field(0, Kishu).size(), 0);
    for (qsizetype row = 0; row < store.size(); ++row) {
        const std::array<QByteArrayView, FieldCount> all = store.utf8Fields(row);
        for (int f = 0; f < FieldCount; ++f)
            QCOMPARE(all[std::size_t(f)], store.record(row).field(f).toUtf8());
    }
    QCOMPARE(store.dateKey(0), 20000207u);
    QCOMPARE(store.dateKey(1), DateText::UnreadableKey);
}

void TestLedgerStore::invalidUtf8StaysInItsField()
{
    const QByteArray broken("a\xFF"
                            "b");
    std::array<QByteArrayView, FieldCount> fields;
    fields[Ymd] = "00/02/27";
    fields[Tenmei] = broken;
    fields[Toshi] = "5000";
    LedgerStore store;
    store.appendUtf8(fields);
    QCOMPARE(store.field(0, Tenmei), u"a\uFFFDb"_s);
    QCOMPARE(store.field(0, Toshi), u"5000"_s);
    QCOMPARE(store.field(0, Memo), QString());
    QCOMPARE(store.dateKey(0), 20000227u);
}

// A reader decodes straight into the room the store gives; the room may be far larger than the
// entry, and entries cross from one block of texts to the next.
void TestLedgerStore::entriesWrittenIntoTheStore()
{
    LedgerStore store;
    QStringList expected;
    for (int i = 0; i < 30000; ++i) {
        const QByteArray memo = QByteArray::number(i).repeated(1 + i % 7);
        QByteArray text = (i == 12345 ? QByteArray("xx/yy/zz") : QByteArray("00/03/04")) +
                          QByteArray(FieldCount - 1, LedgerStore::FieldSeparator) + memo;
        if (i == 20000)
            text += QByteArray(3 << 20, 'x'); // larger than a block of its own
        char* room = store.appendRoom(std::size_t(text.size()) + 500);
        std::memcpy(room, text.constData(), std::size_t(text.size()));
        store.appendWritten(std::size_t(text.size()));
        expected << QString::fromLatin1(text.sliced(text.lastIndexOf('\xFF') + 1));
    }
    QCOMPARE(memos(store), expected);
    QCOMPARE(store.field(29999, Ymd), u"00/03/04"_s);
    QCOMPARE(store.field(29999, Tenmei), QString());
    QCOMPARE(store.dateKey(0), 20000304u);
    QCOMPARE(store.dateKey(12345), DateText::UnreadableKey);
    QVERIFY(!store.isSortedByDate());
}

void TestLedgerStore::insertSorted_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("date");
    QTest::addColumn<qsizetype>("row");

    const QStringList year{u"00/01/05"_s, u"00/02/07"_s, u"00/03/02"_s};
    QTest::newRow("empty") << QStringList() << u"00/02/07"_s << qsizetype(0);
    QTest::newRow("first") << year << u"00/01/01"_s << qsizetype(0);
    QTest::newRow("last") << year << u"00/12/31"_s << qsizetype(3);
    QTest::newRow("after equal date") << year << u"00/02/07"_s << qsizetype(2);
    QTest::newRow("short form sorts with 00/02/07") << year << u"0/2/7"_s << qsizetype(2);
    QTest::newRow("four-digit year sorts with 00/02/07") << year << u"2000/2/7"_s << qsizetype(2);
    QTest::newRow("1999 before 2000") << year << u"99/12/31"_s << qsizetype(0);
    QTest::newRow("by date, not by text")
        << QStringList{u"99/12/31"_s, u"00/01/05"_s} << u"30/01/01"_s << qsizetype(0);
    QTest::newRow("unreadable after all") << year << u"2/27"_s << qsizetype(3);
    QTest::newRow("date before unreadable")
        << QStringList{u"00/01/05"_s, u"xx"_s} << u"00/12/31"_s << qsizetype(1);
    QTest::newRow("unreadable after unreadable")
        << QStringList{u"00/01/05"_s, u"xx"_s} << u""_s << qsizetype(2);
}

void TestLedgerStore::insertSorted()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, date);
    QFETCH(qsizetype, row);

    LedgerStore store;
    for (const auto& d : existing)
        store.append(entry(d, u"old"_s));
    QCOMPARE(store.sortedPosition(date), row);
    QCOMPARE(store.insertSorted(entry(date, u"new"_s)), row);
    QCOMPARE(store.size(), existing.size() + 1);
    QCOMPARE(store.field(row, Ymd), date);
    QCOMPARE(store.field(row, Memo), u"new"_s);
    existing.insert(row, date);
    QCOMPARE(dates(store), existing);
}

void TestLedgerStore::rewrittenRuikeiShowsGrouped()
{
    LedgerStore store;
    store.append(entry(u"00/01/05"_s));
    store.append(entry(u"00/01/06"_s));
    QVERIFY(!store.isRuikeiRewritten(0));
    QCOMPARE(store.field(0, Ruikei), u"-5000"_s);
    store.setRuikei(0, 1234567);
    store.setRuikei(1, 0);
    QCOMPARE(store.field(0, Ruikei), u"1,234,567"_s);
    QCOMPARE(store.field(1, Ruikei), QString());
    QCOMPARE(store.record(0).field(Ruikei), u"1,234,567"_s);
    QCOMPARE(store.field(0, Syusi), u"-5000"_s); // neighbours untouched
    QCOMPARE(store.field(0, Daiban), QString());
}

void TestLedgerStore::removalKeepsSurvivorsThroughCompaction()
{
    // Enough entries to fill several chunks, then remove most of them in runs so that the
    // arena is compacted more than once.
    LedgerStore store;
    QStringList expected;
    const QString filler(300, u'ﾊ');
    for (int i = 0; i < 9000; ++i) {
        const QString memo = QString::number(i) + filler;
        store.append(entry(u"00/01/05"_s, memo));
        store.setSelected(i, i % 10 == 3);
        if (i % 10 == 3)
            expected << memo;
    }
    store.setRuikei(3, 42);
    for (qsizetype row = store.size() - 1; row >= 0; --row) {
        if (!store.isSelected(row)) {
            qsizetype first = row;
            while (first > 0 && !store.isSelected(first - 1))
                --first;
            store.removeRows(first, row - first + 1);
            row = first;
        }
    }
    QCOMPARE(memos(store), expected);
    QCOMPARE(store.field(0, Ruikei), u"42"_s);
    QVERIFY(store.isSelected(0));
    QVERIFY(store.memoryUsed() < std::size_t(expected.size()) * 2000);

    store.removeAt(0);
    QCOMPARE(store.size(), expected.size() - 1);
    QCOMPARE(store.field(0, Memo), expected.at(1));
    store.clear();
    QVERIFY(store.isEmpty());
    store.append(entry(u"00/01/05"_s, u"again"_s));
    QCOMPARE(store.field(0, Memo), u"again"_s);
}

void TestLedgerStore::entryLargerThanAChunk()
{
    const QString big(700000, u'あ'); // 2.1 MB of UTF-8
    LedgerStore store;
    store.append(entry(u"00/01/05"_s, u"before"_s));
    store.append(entry(u"00/01/06"_s, big));
    store.append(entry(u"00/01/07"_s, u"after"_s));
    QCOMPARE(memos(store), (QStringList{u"before"_s, big, u"after"_s}));
    store.removeAt(1); // the big entry was more than half of the arena
    QCOMPARE(memos(store), (QStringList{u"before"_s, u"after"_s}));
    QVERIFY(store.memoryUsed() < 1000000);
}

void TestLedgerStore::sortByDateIsStable()
{
    LedgerStore store;
    const QStringList given{u"00/03/02"_s, u"0/1/5"_s,    u"bad"_s,
                            u"00/01/05"_s, u"2000/1/5"_s, u"99/12/31"_s};
    for (int i = 0; i < given.size(); ++i) {
        store.append(entry(given.at(i), QString::number(i)));
        store.setSelected(i, i == 2);
    }
    store.setRuikei(0, 7);
    QVERIFY(!store.isSortedByDate());
    store.sortByDate();
    QVERIFY(store.isSortedByDate());
    QCOMPARE(memos(store), (QStringList{u"5"_s, u"1"_s, u"3"_s, u"4"_s, u"0"_s, u"2"_s}));
    QVERIFY(store.isSelected(5)); // flags travel with their entry
    QCOMPARE(store.field(4, Ruikei), u"7"_s);
    QCOMPARE(store.field(3, Ymd), u"2000/1/5"_s);
}

void TestLedgerStore::copyTakesTextsAndRuikeiButNotSelection()
{
    LedgerStore source;
    source.append(entry(u"00/01/05"_s, u"memo"_s));
    source.setRuikei(0, -1500);
    source.setSelected(0, true);
    LedgerStore copy;
    copy.appendCopy(source, 0);
    copy.appendCopy(source, 0);
    QCOMPARE(copy.size(), 2);
    QCOMPARE(copy.record(1), source.record(0));
    QCOMPARE(copy.field(0, Ruikei), u"-1,500"_s);
    QVERIFY(!copy.isSelected(0));
    QCOMPARE(copy.dateKey(0), 20000105u);
    source.clear(); // the copy owns its bytes
    QCOMPARE(copy.field(1, Memo), u"memo"_s);
}

void TestLedgerStore::moveLeavesAnEmptyStore()
{
    LedgerStore a;
    a.append(entry(u"00/01/05"_s, u"a"_s));
    LedgerStore b(std::move(a));
    QCOMPARE(b.field(0, Memo), u"a"_s);
    QVERIFY(a.isEmpty()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    LedgerStore c;
    c.append(entry(u"00/01/06"_s));
    c = std::move(b);
    QCOMPARE(c.field(0, Memo), u"a"_s);
    QVERIFY(b.isEmpty()); // NOLINT(bugprone-use-after-move)
    b.append(entry(u"00/01/07"_s, u"b"_s));
    QCOMPARE(b.field(0, Memo), u"b"_s);
}

QTEST_GUILESS_MAIN(TestLedgerStore)
#include "tst_ledgerstore.moc"
