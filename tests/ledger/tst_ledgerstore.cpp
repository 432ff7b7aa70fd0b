#include "ledger/DateText.h"
#include "ledger/LedgerStore.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Money.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using namespace rokutama;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(rokutama::LedgerStoreInternals::Amounts)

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

// What a store must hold, entry by entry, kept the plain way: a list of these, and the texts
// of entry `id` at texts[id].
struct ModelEntry {
    int id;
    quint32 key;                  // DateText::sortKey of the date
    bool picked = false;          // to be removed with the others picked
    std::optional<qint32> ruikei; // rewritten by the totals
};
struct ModelTexts {
    QString ymd;
    QString memo;
};

quint32 keyOf(const ModelEntry& e)
{
    return e.key;
}

QString randomDate(QRandomGenerator& random)
{
    if (random.bounded(50) == 0)
        return u"xx/%1"_s.arg(random.bounded(9)); // cannot be read: sorts after all
    return u"00/%1/%2"_s.arg(int(1 + random.bounded(12)), 2, 10, QChar(u'0'))
        .arg(int(1 + random.bounded(28)), 2, 10, QChar(u'0'));
}

// Compares every row, walking forwards, backwards and at random (finding a row depends on the
// row found before it).
void compareWithModel(const LedgerStore& store, const std::vector<ModelEntry>& model,
                      const std::vector<ModelTexts>& texts, QRandomGenerator& random)
{
    QCOMPARE(store.size(), qsizetype(model.size()));
    const auto check = [&](qsizetype row) {
        const ModelEntry& e = model[std::size_t(row)];
        QCOMPARE(store.field(row, Ymd), texts[std::size_t(e.id)].ymd);
        QCOMPARE(store.utf8Fields(row)[Memo], texts[std::size_t(e.id)].memo.toUtf8());
        QCOMPARE(store.dateKey(row), keyOf(e));
        QCOMPARE(store.field(row, Ruikei), e.ruikei ? Money::grouped(*e.ruikei) : u"-5000"_s);
    };
    for (qsizetype row = 0; row < store.size(); ++row)
        check(row);
    for (qsizetype row = store.size(); row-- > 0;)
        check(row);
    for (int i = 0; i < 200 && store.size() > 0; ++i)
        check(random.bounded(store.size()));
}

// The slot and flags of `row`, as a walk over the blocks of slots finds them.
std::pair<LedgerSlot, quint8> slotOf(const LedgerStore& store, qsizetype row)
{
    for (const LedgerSlots::ConstSpan& span : LedgerStoreInternals::of(store).readSpans()) {
        if (row < span.size)
            return {span.slots[row], span.flags[row]};
        row -= span.size;
    }
    qFatal("no such row");
}

// The name that the store keeps for field Tenmei (which = 0) or Kishu (1) of `row`, or
// nothing when it keeps none.
std::optional<QByteArray> keptName(const LedgerStore& store, qsizetype row, int which)
{
    const LedgerSlot slot = slotOf(store, row).first;
    if (slot.names[which] == LedgerStoreInternals::NoName)
        return std::nullopt;
    return LedgerStoreInternals::of(store)
        .keptName(slot.chunk, which, slot.names[which])
        .toByteArray();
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
    void longTextInAnyField_data();
    void longTextInAnyField();
    void sortByDateIsStable();
    void copyTakesTextsAndRuikei();
    void moveLeavesAnEmptyStore();
    void behavesAsAPlainList();
    void countedBalanceKeptWithTheEntry_data();
    void countedBalanceKeptWithTheEntry();
    void namesKeptWithTheirBlock();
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
                          QByteArray(FieldCount - 1, LedgerStoreInternals::FieldSeparator) + memo;
        if (i == 20000)
            text += QByteArray(3 << 20, 'x'); // larger than a block of its own
        char* room = LedgerStoreInternals::of(store).appendRoom(std::size_t(text.size()) + 500);
        std::memcpy(room, text.constData(), std::size_t(text.size()));
        LedgerStoreInternals::of(store).appendWritten(std::size_t(text.size()));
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
    QVERIFY(!LedgerStoreInternals::of(store).isRuikeiRewritten(0));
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
        if (i % 10 == 3)
            expected << memo;
    }
    store.setRuikei(3, 42);
    // The runs between the kept rows, from the last: the rows before a run keep their numbers.
    const auto kept = [](qsizetype row) { return row % 10 == 3; };
    for (qsizetype row = store.size() - 1; row >= 0; --row) {
        if (!kept(row)) {
            qsizetype first = row;
            while (first > 0 && !kept(first - 1))
                --first;
            store.removeRows(first, row - first + 1);
            row = first;
        }
    }
    QCOMPARE(memos(store), expected);
    QCOMPARE(store.field(0, Ruikei), u"42"_s);
    QVERIFY(LedgerStoreInternals::of(store).memoryUsed() < std::size_t(expected.size()) * 2000);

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
    QVERIFY(LedgerStoreInternals::of(store).memoryUsed() < 1000000);
}

void TestLedgerStore::sortByDateIsStable()
{
    LedgerStore store;
    const QStringList given{u"00/03/02"_s, u"0/1/5"_s,    u"bad"_s,
                            u"00/01/05"_s, u"2000/1/5"_s, u"99/12/31"_s};
    for (int i = 0; i < given.size(); ++i)
        store.append(entry(given.at(i), QString::number(i)));
    store.setRuikei(0, 7);
    QVERIFY(!store.isSortedByDate());
    store.sortByDate();
    QVERIFY(store.isSortedByDate());
    QCOMPARE(memos(store), (QStringList{u"5"_s, u"1"_s, u"3"_s, u"4"_s, u"0"_s, u"2"_s}));
    QCOMPARE(store.field(4, Ruikei), u"7"_s); // flags travel with their entry
    QCOMPARE(store.field(3, Ymd), u"2000/1/5"_s);
}

void TestLedgerStore::copyTakesTextsAndRuikei()
{
    LedgerStore source;
    source.append(entry(u"00/01/05"_s, u"memo"_s));
    source.setRuikei(0, -1500);
    LedgerStore copy;
    copy.appendCopy(source, 0);
    copy.appendCopy(source, 0);
    QCOMPARE(copy.size(), 2);
    QCOMPARE(copy.record(1), source.record(0));
    QCOMPARE(copy.field(0, Ruikei), u"-1,500"_s);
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

// Many inserts, removals of runs of every length (within one block of entries, across several
// and of whole blocks, and of many runs at once) and rewritten running totals, checked against
// a plain list;
// enough entries that texts are compacted and slots move between blocks many times.
void TestLedgerStore::behavesAsAPlainList()
{
    QRandomGenerator random(1932);
    LedgerStore store;
    std::vector<ModelEntry> model;
    std::vector<ModelTexts> texts;
    const auto make = [&](int padding) {
        const int id = int(texts.size());
        texts.push_back({randomDate(random), QString::number(id) + QString(padding, u'ﾊ')});
        return ModelEntry{id, DateText::sortKey(texts.back().ymd), false, std::nullopt};
    };
    const auto insert = [&] {
        const ModelEntry e = make(int(random.bounded(60)));
        const auto at =
            std::upper_bound(model.begin(), model.end(), keyOf(e),
                             [](quint32 k, const ModelEntry& m) { return k < keyOf(m); });
        const qsizetype row = store.insertSorted(entry(texts.back().ymd, texts.back().memo));
        QCOMPARE(row, qsizetype(at - model.begin()));
        model.insert(at, e);
    };
    const auto randomRun = [&](qsizetype& first, qsizetype& count) {
        const qsizetype n = qsizetype(model.size());
        first = random.bounded(n);
        const qsizetype longest = random.bounded(20) == 0 ? 6000 : 40;
        count = 1 + random.bounded(std::min(longest, n - first));
    };

    for (int step = 0; step < 60; ++step) {
        const int inserts = step < 10 ? 4000 : 500 + int(random.bounded(1500));
        for (int i = 0; i < inserts; ++i)
            insert();
        for (int i = 0; i < 40 && !model.empty(); ++i) {
            qsizetype first = 0;
            qsizetype count = 0;
            randomRun(first, count);
            switch (random.bounded(3)) {
            case 0:
                store.removeRows(first, count);
                model.erase(model.begin() + first, model.begin() + first + count);
                break;
            case 1:
                for (qsizetype row = first; row < first + count; ++row) {
                    model[std::size_t(row)].picked = random.bounded(2) == 0;
                }
                break;
            default:
                for (qsizetype row = first; row < first + count; ++row) {
                    const auto value = qint32(random.bounded(-100000, 100000));
                    store.setRuikei(row, value);
                    model[std::size_t(row)].ruikei = value;
                }
                break;
            }
        }
        if (step % 10 == 9) {
            // The rows picked removed the way a deletion does, from the last run to the first.
            for (qsizetype last = qsizetype(model.size()) - 1; last >= 0; --last) {
                if (!model[std::size_t(last)].picked)
                    continue;
                qsizetype first = last;
                while (first > 0 && model[std::size_t(first - 1)].picked)
                    --first;
                store.removeRows(first, last - first + 1);
                last = first;
            }
            std::erase_if(model, [](const ModelEntry& e) { return e.picked; });
        }
        if (step % 3 == 2) {
            compareWithModel(store, model, texts, random);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QVERIFY(store.isSortedByDate());

    // Entries appended out of order, then sorted: stable, flags and totals travel along.
    for (int i = 0; i < 5000; ++i) {
        ModelEntry e = make(0);
        store.append(entry(texts.back().ymd, texts.back().memo));
        if (random.bounded(3) == 0) {
            e.ruikei = qint32(random.bounded(-100000, 100000));
            store.setRuikei(store.size() - 1, *e.ruikei);
        }
        model.push_back(e);
    }
    QVERIFY(!store.isSortedByDate());
    store.sortByDate();
    std::stable_sort(model.begin(), model.end(),
                     [](const ModelEntry& a, const ModelEntry& b) { return keyOf(a) < keyOf(b); });
    compareWithModel(store, model, texts, random);

    store.removeRows(0, store.size());
    QVERIFY(store.isEmpty());
    store.insertSorted(entry(u"00/05/05"_s, u"after all"_s));
    QCOMPARE(store.field(0, Memo), u"after all"_s);
}

QTEST_GUILESS_MAIN(TestLedgerStore)
// The totals take each entry's balance from the store, which works it out from the texts when
// the entry is stored, whichever way it comes in, and keeps it through copies and compaction.
void TestLedgerStore::longTextInAnyField_data()
{
    // An entry with one long text finds its fields from both ends: wherever the text stands,
    // and however long the fields beside it, each field and the figures kept with the entry
    // come out as given.
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("length");
    for (int f = 0; f < FieldCount; ++f) {
        for (int length : {9000, 200000}) {
            const QByteArray name = "field " + QByteArray::number(f) + ", " +
                                    QByteArray::number(length) + " characters";
            QTest::newRow(name.constData()) << f << length;
        }
    }
    QTest::newRow("short texts, a long entry") << -1 << 0;
}

void TestLedgerStore::longTextInAnyField()
{
    QFETCH(int, field);
    QFETCH(int, length);
    PlayRecord r;
    for (int f = 0; f < FieldCount; ++f)
        r.fields[std::size_t(f)] = QString(f % 3 == 0 ? 0 : 700 * f, QChar(u'a' + f));
    r.field(Ymd) = u"01/03/04"_s;
    r.field(Toshi) = u"1,000"_s;
    r.field(Kokan) = u"2500"_s;
    if (field >= 0)
        r.fields[std::size_t(field)] = QString(length, u'漢') + r.fields[std::size_t(field)];
    LedgerStore store;
    store.append(entry(u"01/01/01"_s));
    store.append(r);
    QCOMPARE(store.record(1).fields, r.fields);
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(store.field(1, f), r.fields[std::size_t(f)]);
    const std::array<QByteArrayView, FieldCount> views = store.utf8Fields(1);
    for (int f = 0; f < FieldCount; ++f)
        QCOMPARE(QString::fromUtf8(views[std::size_t(f)]), r.fields[std::size_t(f)]);
    if (field != Ymd && field != Toshi && field != Kokan) {
        QCOMPARE(store.dateKey(1), DateText::sortKey(u"01/03/04"_s));
        QCOMPARE(LedgerStoreInternals::of(store).countedBalance(1), std::optional<qint32>(1500));
    }
}

void TestLedgerStore::countedBalanceKeptWithTheEntry_data()
{
    QTest::addColumn<QString>("kokan");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<QVariant>("balance"); // invalid: none
    // What the figures find in the slot: the investment (the exchange being the balance plus
    // it), or that they must read the texts, or that the amounts are not numbers.
    QTest::addColumn<LedgerStoreInternals::Amounts>("amounts");
    QTest::addColumn<int>("invested");
    using A = LedgerStoreInternals::Amounts;
    QTest::newRow("win") << u"12000"_s << u"5000"_s << QVariant(7000) << A::Kept << 5000;
    QTest::newRow("loss") << u"0"_s << u"-5000"_s << QVariant(5000) << A::InTexts << 0;
    QTest::newRow("halves to even") << u"2.5"_s << u"0.5"_s << QVariant(2) << A::Kept << 0;
    QTest::newRow("full-width and grouped")
        << u"５０００"_s << u"1,000"_s << QVariant(4000) << A::Kept << 1000;
    QTest::newRow("empty exchange") << QString() << u"0"_s << QVariant() << A::NotNumbers << 0;
    QTest::newRow("yen sign") << u"1000円"_s << u"0"_s << QVariant() << A::NotNumbers << 0;
    QTest::newRow("beyond 32 bits")
        << u"2147483647"_s << u"-1"_s << QVariant() << A::NotNumbers << 0;
    QTest::newRow("largest kept in yen")
        << u"70000"_s << u"65535"_s << QVariant(4465) << A::Kept << 65535;
    QTest::newRow("in hundreds") << u"0"_s << u"100000"_s << QVariant(-100000) << A::Kept << 100000;
    QTest::newRow("largest kept in hundreds")
        << u"0"_s << u"6553500"_s << QVariant(-6553500) << A::Kept << 6553500;
    QTest::newRow("beyond hundreds")
        << u"0"_s << u"6553600"_s << QVariant(-6553600) << A::InTexts << 0;
    QTest::newRow("above yen, not hundreds")
        << u"0"_s << u"65536"_s << QVariant(-65536) << A::InTexts << 0;
    // 3 - 1.5 rounds to 2, while the investment rounds to 2 and the exchange is 3.
    QTest::newRow("exchange not balance plus investment")
        << u"3"_s << u"1.5"_s << QVariant(2) << A::InTexts << 0;
    // A balance, but an investment beyond 32 bits: not a number to the figures.
    QTest::newRow("investment beyond 32 bits, balance within")
        << u"2147483647"_s << u"2147483648.4"_s << QVariant(-1) << A::NotNumbers << 0;
}

void TestLedgerStore::countedBalanceKeptWithTheEntry()
{
    QFETCH(QString, kokan);
    QFETCH(QString, toshi);
    QFETCH(QVariant, balance);
    QFETCH(LedgerStoreInternals::Amounts, amounts);
    QFETCH(int, invested);
    const std::optional<qint32> expected =
        balance.isValid() ? std::optional<qint32>(balance.toInt()) : std::nullopt;
    QCOMPARE(Money::countedBalance(kokan, toshi), expected);
    // Every way an entry comes into a store, or moves in it, keeps what the figures read.
    const auto keptAsGiven = [&](const LedgerStore& s, qsizetype row) {
        QCOMPARE(LedgerStoreInternals::of(s).countedBalance(row), expected);
        const auto [slot, flags] = slotOf(s, row);
        qint32 got = 0;
        QCOMPARE(LedgerStoreInternals::keptAmounts(slot, flags, got), amounts);
        if (amounts == LedgerStoreInternals::Amounts::Kept)
            QCOMPARE(got, invested);
        for (int which : {0, 1}) {
            const int field = LedgerStoreInternals::KeptNameFields[std::size_t(which)];
            QCOMPARE(keptName(s, row, which), s.utf8Field(row, field).toByteArray());
        }
    };

    PlayRecord r = entry(u"00/02/10"_s, u"memo"_s);
    r.field(Kokan) = kokan;
    r.field(Toshi) = toshi;
    const QByteArray kokanUtf8 = kokan.toUtf8();
    const QByteArray toshiUtf8 = toshi.toUtf8();

    LedgerStore store;
    const QString filler(4000, u'ﾊ');
    for (int i = 0; i < 300; ++i) // enough to fill blocks of texts, removed below
        store.append(entry(u"00/01/05"_s, filler));
    store.append(r); // as a record
    std::array<QByteArrayView, FieldCount> views;
    views[Ymd] = "00/02/11";
    views[Toshi] = toshiUtf8;
    views[Kokan] = kokanUtf8;
    store.appendUtf8(views); // as UTF-8 fields
    const QByteArray written = "00/02/12\xFFshop\xFF" + toshiUtf8 + '\xFF' + kokanUtf8 +
                               QByteArray(FieldCount - 4, LedgerStoreInternals::FieldSeparator);
    std::memcpy(LedgerStoreInternals::of(store).appendRoom(std::size_t(written.size())),
                written.constData(), std::size_t(written.size()));
    LedgerStoreInternals::of(store).appendWritten(
        std::size_t(written.size())); // written into the store
    r.field(Ymd) = u"00/01/20"_s;
    QCOMPARE(store.insertSorted(r), 300); // inserted in date order
    for (qsizetype row = 300; row < 304; ++row)
        keptAsGiven(store, row);
    QCOMPARE(LedgerStoreInternals::of(store).countedBalance(0), std::optional<qint32>(-5000));

    LedgerStore february;
    QCOMPARE(february.appendMonth(store, 2), store.size());
    QCOMPARE(february.size(), 3);
    store.removeRows(0, 300); // the texts are compacted
    for (qsizetype row = 0; row < 4; ++row)
        keptAsGiven(store, row);
    for (qsizetype row = 0; row < 3; ++row)
        keptAsGiven(february, row);
    store.setRuikei(0, 42); // the running total does not touch it
    keptAsGiven(store, 0);
    LedgerStore joined;
    joined.append(entry(u"00/03/01"_s));
    LedgerStoreInternals::of(joined).appendStore(std::move(february));
    for (qsizetype row = 1; row < 4; ++row)
        keptAsGiven(joined, row);
    joined.sortByDate(); // the March entry goes last
    for (qsizetype row = 0; row < 3; ++row)
        keptAsGiven(joined, row);
}

void TestLedgerStore::namesKeptWithTheirBlock()
{
    // A block of texts numbers the names it holds, up to a limit; equal texts share a number
    // and different ones never do, and a name beyond the limit is read from the texts.
    LedgerStore store;
    const int distinct = LedgerStoreInternals::NoName + 40;
    for (int i = 0; i < 2 * distinct; ++i) {
        PlayRecord r = entry(u"00/01/05"_s);
        r.field(Tenmei) = u"店"_s + QString::number(i % distinct);
        r.field(Kishu) = i % 2 ? u"CR花の慶次"_s : QString();
        store.append(r);
    }
    QCOMPARE(slotOf(store, 0).first.chunk, slotOf(store, store.size() - 1).first.chunk);
    for (qsizetype row = 0; row < store.size(); ++row) {
        const qsizetype i = row % distinct;
        const std::optional<QByteArray> shop = keptName(store, row, 0);
        QCOMPARE(shop.has_value(), i < LedgerStoreInternals::NoName);
        if (shop)
            QCOMPARE(*shop, store.utf8Field(row, Tenmei).toByteArray());
        QCOMPARE(slotOf(store, row).first.names[0], slotOf(store, i).first.names[0]);
        QCOMPARE(slotOf(store, row).first.names[1], quint8(row % 2));
    }
    QCOMPARE(LedgerStoreInternals::of(store).keptNames(slotOf(store, 0).first.chunk, 0),
             std::size_t(LedgerStoreInternals::NoName));
    QCOMPARE(LedgerStoreInternals::of(store).keptNames(slotOf(store, 0).first.chunk, 1),
             std::size_t(2));
}

#include "tst_ledgerstore.moc"
