// The figures in one pass on several threads give exactly what counting entry by entry gives,
// on a diary made of awkward texts in every order; names come in Japanese reading order; the
// figures kept beside a Ledger follow its changes.
#include "FiguresReference.h"
#include "LedgerFixture.h"
#include "ledger/DiaryFigures.h"
#include "ledger/FiguresCache.h"
#include "ledger/LedgerStoreInternals.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(rokutama::FiguresRequest)

namespace {

PlayRecord entry(const QString& ymd, const QString& shop, const QString& model,
                 const QString& toshi, const QString& kokan)
{
    PlayRecord r = makeEntry(ymd, toshi, kokan, u"メモ,\r\n二行目"_s);
    r.field(Tenmei) = shop;
    r.field(Kishu) = model;
    return r;
}

// Entries picked from pools of texts by a fixed sequence: dates of 2000 in no order (several
// entries a day), a few of other years and a few that do not read; amounts with fractions,
// full-width digits, grouping, blanks, signs, texts that are not numbers, numbers beyond 32
// bits and large whole ones; names short and long, empty, and names that differ only in their
// middle, and `moreNames` names besides (more than a block of texts keeps numbers for). In
// `inDateOrder`, the entries after the first come by the text of their dates.
LedgerStore awkwardDiary(qsizetype count, int moreNames = 0, bool inDateOrder = false)
{
    const QStringList amounts = {u"1000"_s,       u"500"_s,        u"0"_s,       u"1.5"_s,
                                 u"２，０００"_s, u"1,000"_s,      u"-300"_s,    u"abc"_s,
                                 u""_s,           u"2147483648"_s, u"0.5"_s,     u"　３００　"_s,
                                 u"12000"_s,      u"999999999"_s,  u"2.5"_s,     u"1000円"_s,
                                 u"65535"_s,      u"65536"_s,      u"6553500"_s, u"6553600"_s,
                                 u"123456"_s,     u"-0"_s,         u"99.5"_s,    u"100,000"_s};
    QStringList names = {u"A"_s,
                         u"B"_s,
                         u"ﾏﾙﾊﾝ新宿"_s,
                         u"アロー"_s,
                         u""_s,
                         u"とても長い名前のお店ＡＢＣＤＥＦＧ"_s,
                         u"長い名前の店舗一号店です"_s,
                         u"長い名前の店舗二号店です"_s,
                         u"12345678"_s,
                         u"123456789"_s};
    for (int i = 0; i < moreNames; ++i)
        names << u"店"_s + QString::number(i);
    QList<PlayRecord> records;
    quint64 state = 12345;
    const auto next = [&state](int bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % quint64(bound));
    };
    for (qsizetype i = 0; i < count; ++i) {
        QString ymd = QDate(2000, 1, 1).addDays(next(366)).toString(u"yy/MM/dd"_s);
        const int odd = next(100);
        if (odd == 0)
            ymd = u"01/12/31"_s;
        else if (odd == 1)
            ymd = u"xx/01/01"_s;
        // Most amounts are plain, as the program writes them.
        const auto amount = [&] {
            return next(4) ? QString::number(500 * next(40)) : amounts[next(amounts.size())];
        };
        records.append(
            entry(ymd, names[next(names.size())], names[next(names.size())], amount(), amount()));
    }
    if (inDateOrder) {
        std::stable_sort(
            records.begin(), records.end(),
            [](const PlayRecord& a, const PlayRecord& b) { return a.field(Ymd) < b.field(Ymd); });
    }
    LedgerStore store;
    store.append(entry(u"00/06/01"_s, u"A"_s, u"A"_s, u"1000"_s, u"3000"_s)); // the year: 2000
    for (const PlayRecord& r : std::as_const(records))
        store.append(r);
    return store;
}

std::map<QString, Figures> byName(const QList<NamedFigures>& list)
{
    std::map<QString, Figures> out;
    for (const NamedFigures& n : list)
        out.emplace(n.name, n.figures);
    return out;
}

QStringList namesOf(const QList<NamedFigures>& list)
{
    QStringList out;
    for (const NamedFigures& n : list)
        out << n.name;
    return out;
}

void compareYears(const YearFigures& got, const YearFigures& expected)
{
    QCOMPARE(got.year, expected.year);
    QCOMPARE(got.count, expected.count);
    QCOMPARE(got.days, expected.days);
    QCOMPARE(got.total, expected.total);
    QVERIFY(got.months == expected.months);
    QVERIFY(got.weekdays == expected.weekdays);
}

} // namespace

class TestDiaryFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsEntryByEntry_data();
    void sameAsEntryByEntry();
    void largestInvestmentsOfOneDay();
    void anotherYearsNames();
    void followsChangesOfTheEntries_data();
    void followsChangesOfTheEntries();
    void readingOrder_data();
    void readingOrder();
    void keptFiguresFollowTheDiary();
    void keptYearAloneIsTheYearOfTheWholeFigures();
    void figuresWorkedOutAheadAreKept();
};

void TestDiaryFigures::sameAsEntryByEntry_data()
{
    QTest::addColumn<qsizetype>("entries");
    QTest::addColumn<int>("moreNames");
    QTest::addColumn<bool>("inDateOrder");
    QTest::addColumn<FiguresRequest>("request");
    const auto request = [](int threads, qsizetype from, qsizetype piece) {
        FiguresRequest r;
        r.threads = threads;
        r.parallelFrom = from;
        r.pieceSize = piece;
        return r;
    };
    constexpr qsizetype never = std::numeric_limits<qsizetype>::max();
    QTest::newRow("small diary, calling thread")
        << qsizetype(300) << 0 << false << request(0, never, 1);
    QTest::newRow("pieces of seven on four threads")
        << qsizetype(300) << 0 << false << request(4, 1, 7);
    QTest::newRow("pieces across blocks, every core")
        << qsizetype(30'000) << 0 << false << request(0, 1, 5000);
    QTest::newRow("a piece per block, three threads")
        << qsizetype(30'000) << 0 << false << request(3, 1, 4096);
    QTest::newRow("one thread over blocks")
        << qsizetype(30'000) << 0 << false << request(1, never, 1);
    // Blocks of texts that hold more names than they keep numbers for: some names are read
    // from the texts, the same names elsewhere by their numbers.
    QTest::newRow("more names than a block numbers, every core")
        << qsizetype(30'000) << 600 << false << request(0, 1, 1000);
    QTest::newRow("more names than a block numbers, one thread")
        << qsizetype(30'000) << 600 << false << request(1, never, 1);
    // In date order, as diaries mostly are: many entries of one day follow each other.
    QTest::newRow("in date order, one thread")
        << qsizetype(30'000) << 0 << true << request(1, never, 1);
    QTest::newRow("in date order, more names, pieces of 333 on every core")
        << qsizetype(30'000) << 600 << true << request(0, 1, 333);
}

void TestDiaryFigures::sameAsEntryByEntry()
{
    QFETCH(qsizetype, entries);
    QFETCH(int, moreNames);
    QFETCH(bool, inDateOrder);
    QFETCH(FiguresRequest, request);
    const LedgerStore store = awkwardDiary(entries, moreNames, inDateOrder);
    request.year = figuresYear(store);
    request.shops = request.models = true;
    const DiaryFigures got = diaryFigures(store, request);

    const YearFigures expected = reference::yearFigures(store);
    QCOMPARE(expected.year, 2000);
    QVERIFY(expected.count.notNumbers > 0 && expected.count.badDates > 0 &&
            expected.count.otherYears > 0);
    compareYears(got.year, expected);
    const auto shops = reference::namedFigures(store, Tenmei, 2000);
    const auto models = reference::namedFigures(store, Kishu, 2000);
    QCOMPARE(shops.size(), 10 + moreNames);
    QVERIFY(byName(got.shops) == byName(shops));
    QVERIFY(byName(got.models) == byName(models));
    // The public functions give the same.
    compareYears(yearFigures(store), expected);
    QVERIFY(byName(namedFigures(store, Kishu, 2000)) == byName(models));
}

// A day of more entries than a block of slots holds, each with the largest investment a slot
// keeps: the sums stay exact however they are gathered.
void TestDiaryFigures::largestInvestmentsOfOneDay()
{
    constexpr qint64 count = 9000, investment = 6'553'500;
    LedgerStore store;
    for (qint64 i = 0; i < count; ++i)
        store.append(entry(u"00/03/04"_s, u"店"_s, u"台"_s, QString::number(investment), u"0"_s));
    for (const int threads : {1, 0}) {
        FiguresRequest request;
        request.year = 2000;
        request.shops = request.models = true;
        request.threads = threads;
        request.parallelFrom = threads == 1 ? std::numeric_limits<qsizetype>::max() : 1;
        const DiaryFigures got = diaryFigures(store, request);
        for (const Figures& f :
             {got.year.total, got.shops.value(0).figures, got.models.value(0).figures}) {
            QCOMPARE(f.days, 1);
            QCOMPARE(f.entries, count);
            QCOMPARE(f.invested, count * investment);
            QCOMPARE(f.balance, -count * investment);
            QCOMPARE(f.exchanged, 0);
        }
    }
}

void TestDiaryFigures::anotherYearsNames()
{
    const LedgerStore store = awkwardDiary(3000);
    QVERIFY(byName(namedFigures(store, Tenmei, 2001)) ==
            byName(reference::namedFigures(store, Tenmei, 2001)));
    QVERIFY(byName(namedFigures(store, Memo, 2000)) ==
            byName(reference::namedFigures(store, Memo, 2000)));
    QVERIFY(namedFigures(store, Tenmei, 2002).isEmpty());
}

void TestDiaryFigures::followsChangesOfTheEntries_data()
{
    // The figures read what the store worked out when each entry came in, so every way the
    // entries change must leave that in step with the texts.
    QTest::addColumn<int>("change");
    QTest::newRow("inserted in date order") << 0;
    QTest::newRow("inserted at rows, then most removed (texts compacted)") << 1;
    QTest::newRow("a month copied from another store") << 2;
    QTest::newRow("stores joined, then sorted by date") << 3;
    QTest::newRow("written straight into the store") << 4;
}

void TestDiaryFigures::followsChangesOfTheEntries()
{
    QFETCH(int, change);
    const LedgerStore source = awkwardDiary(6000, 300);
    LedgerStore store;
    switch (change) {
    case 0:
        for (qsizetype row = 0; row < source.size(); ++row)
            store.insertSorted(source.record(row));
        break;
    case 1:
        for (qsizetype row = 0; row < source.size(); ++row)
            store.insertAt(row / 2, source.record(row));
        for (qsizetype row = store.size() - 1; row > 0; row -= 4)
            store.removeRows(row - 2, 3);
        break;
    case 2: {
        // The month list of a diary of one year, month after month.
        LedgerStore year;
        for (qsizetype row = 0; row < source.size(); ++row) {
            if (source.dateKey(row) / 10000 == 2000)
                year.insertSorted(source.record(row));
        }
        for (int month = 1; month <= 12; ++month)
            store.appendMonth(year, month);
        QCOMPARE(store.size(), year.size());
        break;
    }
    case 3:
        for (qsizetype first = 0; first < source.size(); first += 1000) {
            LedgerStore part;
            for (qsizetype row = first; row < std::min(source.size(), first + 1000); ++row)
                part.append(source.record(row));
            LedgerStoreInternals::of(store).appendStore(std::move(part));
        }
        store.sortByDate();
        break;
    case 4:
        for (qsizetype row = 0; row < source.size(); ++row) {
            const QByteArrayView bytes = LedgerStoreInternals::of(source).utf8Entry(row);
            std::memcpy(LedgerStoreInternals::of(store).appendRoom(std::size_t(bytes.size())),
                        bytes.data(), std::size_t(bytes.size()));
            LedgerStoreInternals::of(store).appendWritten(std::size_t(bytes.size()));
        }
        break;
    }
    QVERIFY(store.size() > 1000);
    FiguresRequest request;
    request.year = 2000;
    request.shops = request.models = true;
    request.parallelFrom = 1;
    request.pieceSize = 700;
    const DiaryFigures got = diaryFigures(store, request);
    compareYears(got.year, reference::yearFigures(store, 2000));
    QVERIFY(got.year.count.counted > 1000);
    QVERIFY(byName(got.shops) == byName(reference::namedFigures(store, Tenmei, request.year)));
    QVERIFY(byName(got.models) == byName(reference::namedFigures(store, Kishu, request.year)));
}

void TestDiaryFigures::readingOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // By code point, hiragana come before katakana and half-width katakana after every kanji.
    QTest::newRow("kana by reading, kanji after")
        << QStringList{u"楽園"_s, u"ﾏﾙﾊﾝ"_s, u"いろは"_s, u"アロー"_s, u"ABC"_s}
        << QStringList{u"ABC"_s, u"アロー"_s, u"いろは"_s, u"ﾏﾙﾊﾝ"_s, u"楽園"_s};
    QTest::newRow("half-width among full-width")
        << QStringList{u"ﾀﾞｲﾅﾑ"_s, u"キング"_s, u"サンライズ"_s}
        << QStringList{u"キング"_s, u"サンライズ"_s, u"ﾀﾞｲﾅﾑ"_s};
    QTest::newRow("the empty name first")
        << QStringList{u"B"_s, u""_s, u"A"_s} << QStringList{u""_s, u"A"_s, u"B"_s};
}

void TestDiaryFigures::readingOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QList<PlayRecord> records;
    for (const QString& name : std::as_const(names))
        records.append(entry(u"00/01/05"_s, name, u"X"_s, u"1000"_s, u"0"_s));
    const LedgerStore store = storeOf(records);
    QCOMPARE(namesOf(namedFigures(store, Tenmei, 2000)), expected);
    QCOMPARE(namesOf(diaryFigures(store).shops), expected);
}

void TestDiaryFigures::keptFiguresFollowTheDiary()
{
    Ledger ledger;
    ledger.replace(storeOf({entry(u"00/01/05"_s, u"A"_s, u"X"_s, u"1000"_s, u"3000"_s)}));
    const auto first = FiguresCache::of(ledger);
    QCOMPARE(first->year.total.balance, 2000);
    QCOMPARE(first->shops.size(), 1);
    // Asked again, or after the running totals were rewritten: the same figures.
    ledger.setRuikei(0, 2000);
    ledger.ruikeiRewritten(0, 0);
    QCOMPARE(FiguresCache::of(ledger), first);

    ledger.insertEntry(entry(u"00/01/06"_s, u"B"_s, u"X"_s, u"1000"_s, u"0"_s));
    const auto inserted = FiguresCache::of(ledger);
    QCOMPARE(inserted->year.total.balance, 1000);
    QCOMPARE(inserted->shops.size(), 2);
    QCOMPARE(first->year.total.balance, 2000); // what was handed out stays as it was

    ledger.removeAt(0);
    QCOMPARE(FiguresCache::of(ledger)->year.total.balance, -1000);
    ledger.clear();
    QCOMPARE(FiguresCache::of(ledger)->year.days.size(), 0);
    ledger.replace(storeOf({entry(u"00/02/01"_s, u"C"_s, u"Y"_s, u"0"_s, u"500"_s)}));
    QCOMPARE(FiguresCache::of(ledger)->shops.at(0).name, u"C"_s);
    const auto kept = FiguresCache::of(ledger);
    FiguresCache::forget(ledger);
    QVERIFY(FiguresCache::of(ledger) != kept);
}

void TestDiaryFigures::keptYearAloneIsTheYearOfTheWholeFigures()
{
    Ledger ledger;
    ledger.replace(storeOf({entry(u"00/01/05"_s, u"A"_s, u"X"_s, u"1000"_s, u"3000"_s),
                            entry(u"00/01/05"_s, u"B"_s, u"Y"_s, u"5000"_s, u"0"_s),
                            entry(u"00/03/09"_s, u"A"_s, u"Y"_s, u"abc"_s, u"0"_s)}));
    // Asked for first, the year is worked out alone and kept.
    const auto alone = FiguresCache::yearOf(ledger);
    QCOMPARE(FiguresCache::yearOf(ledger), alone);
    const auto whole = FiguresCache::of(ledger);
    const YearFigures& year = whole->year;
    QCOMPARE(alone->year, year.year);
    QCOMPARE(alone->days, year.days);
    QCOMPARE(alone->total, year.total);
    QCOMPARE(alone->months, year.months);
    QCOMPARE(alone->weekdays, year.weekdays);
    QCOMPARE(alone->count, year.count);
    QCOMPARE(alone->total.balance, -3000);
    QCOMPARE(alone->count.leftOut(), qsizetype(1));
    // Once the whole figures are there, the year is theirs.
    QCOMPARE(FiguresCache::yearOf(ledger).get(), &whole->year);

    // A change drops both; the year alone follows it.
    ledger.removeAt(1);
    QCOMPARE(FiguresCache::yearOf(ledger)->total.balance, 2000);
    ledger.insertEntry(entry(u"00/01/06"_s, u"C"_s, u"X"_s, u"0"_s, u"700"_s));
    QCOMPARE(FiguresCache::yearOf(ledger)->total.balance, 2700);
    QCOMPARE(FiguresCache::of(ledger)->year.total.balance, 2700);
    QCOMPARE(alone->total.balance, -3000); // what was handed out stays as it was
}

void TestDiaryFigures::figuresWorkedOutAheadAreKept()
{
    Ledger ledger;
    ledger.replace(storeOf({entry(u"00/01/05"_s, u"A"_s, u"X"_s, u"1000"_s, u"3000"_s),
                            entry(u"00/01/05"_s, u"B"_s, u"Y"_s, u"5000"_s, u"0"_s),
                            entry(u"00/03/09"_s, u"A"_s, u"Y"_s, u"abc"_s, u"0"_s)}));
    // The year worked out ahead is the diary's.
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Year);
    }
    compareYears(*FiguresCache::yearOf(ledger), yearFigures(ledger.store()));

    // The whole figures worked out ahead are kept: the year handed out after is theirs.
    FiguresCache::forget(ledger);
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Whole);
    }
    const auto year = FiguresCache::yearOf(ledger);
    const auto whole = FiguresCache::of(ledger);
    QCOMPARE(year.get(), &whole->year);
    compareYears(whole->year, yearFigures(ledger.store()));
    QCOMPARE(whole->shops.size(), 2);
    QCOMPARE(whole->models.size(), 2);

    // What is kept already is not worked out again.
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Whole);
    }
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Year);
    }
    QCOMPARE(FiguresCache::of(ledger), whole);
    QCOMPARE(FiguresCache::yearOf(ledger).get(), &whole->year);

    // Nor is the year alone, once kept; the whole figures are still worked out when asked.
    FiguresCache::forget(ledger);
    const auto alone = FiguresCache::yearOf(ledger);
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Year);
    }
    QCOMPARE(FiguresCache::yearOf(ledger), alone);
    {
        const FiguresCache::Ahead ahead(ledger, FiguresCache::Whole);
    }
    QCOMPARE(FiguresCache::yearOf(ledger).get(), &FiguresCache::of(ledger)->year);
}

QTEST_GUILESS_MAIN(TestDiaryFigures)
#include "tst_diaryfigures.moc"
