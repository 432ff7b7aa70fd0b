#include "LedgerFixture.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/NameTidy.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace rokutama {
using NameEdit = std::function<NameEditError(NameTable&)>;
}
Q_DECLARE_METATYPE(rokutama::NameEditError)
Q_DECLARE_METATYPE(rokutama::NameEdit)

namespace rokutama {

using test::column;
using test::storeOf;

namespace {

PlayRecord entry(const QString& ymd, const QString& shop, const QString& model = {})
{
    PlayRecord r = test::makeEntry(ymd, u"1000"_s, u"0"_s, ymd + shop);
    r.field(Tenmei) = shop;
    r.field(Kishu) = model;
    return r;
}

// "ABC" on two days (three entries), "ＡＢＣ" once, "abc " once, "XYZ" once; the list holds
// ABC, OLD (unused) and XYZ. Models: 海 twice.
LedgerStore fixture()
{
    return storeOf({entry(u"00/01/05"_s, u"ABC"_s, u"海"_s), entry(u"00/01/05"_s, u"ABC"_s),
                    entry(u"00/01/09"_s, u"ABC"_s, u"海"_s), entry(u"00/01/10"_s, u"ＡＢＣ"_s),
                    entry(u"00/01/11"_s, u"XYZ"_s), entry(u"00/01/12"_s, u"abc "_s)});
}

const QStringList fixtureShops = {u"ABC"_s, u"OLD"_s, u"XYZ"_s};

QStringList names(const NameTable& table)
{
    QStringList out;
    for (const NameRow& row : table.rows())
        out.append(row.name);
    return out;
}

} // namespace

class TestNameTidy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsEntriesDaysAndListed();
    void alikeNamesAreNoted_data();
    void alikeNamesAreNoted();
    void edits_data();
    void edits();
    void refusedEdits_data();
    void refusedEdits();
    void renamesReachOnlyTheEntriesThatCarryTheNames();
    void renamingInPlaceIsRemovingAndInserting_data();
    void renamingInPlaceIsRemovingAndInserting();
};

void TestNameTidy::countsEntriesDaysAndListed()
{
    const LedgerStore store = fixture();
    const NameTable table(store, Tenmei, fixtureShops);
    // The list first in its order, then the diary's own names in the order of first use.
    QCOMPARE(names(table), (QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s, u"ＡＢＣ"_s, u"abc "_s}));
    const QList<NameRow>& rows = table.rows();
    const QList<std::array<qsizetype, 3>> expected = {
        {3, 2, 1}, {0, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 1, 0}}; // entries, days, listed
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].entries, expected[i][0]);
        QCOMPARE(rows[i].days, expected[i][1]);
        QCOMPARE(qsizetype(rows[i].listed), expected[i][2]);
    }
    // An entry without a model is no name; a model only the diary has is not listed.
    const NameTable models(store, Kishu, {});
    QCOMPARE(models.rows().size(), 1);
    QCOMPARE(models.rows()[0].name, u"海"_s);
    QCOMPARE(models.rows()[0].entries, 2);
    QVERIFY(!models.rows()[0].listed);
    QVERIFY(!table.changed());
}

void TestNameTidy::alikeNamesAreNoted_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<QStringList>>("alike");
    QTest::newRow("widths, case and blanks")
        << QStringList{u"ABC"_s, u"ＡＢＣ"_s, u" abc "_s, u"ABD"_s}
        << QList<QStringList>{
               {u"ＡＢＣ"_s, u" abc "_s}, {u"ABC"_s, u" abc "_s}, {u"ABC"_s, u"ＡＢＣ"_s}, {}};
    QTest::newRow("half-width katakana")
        << QStringList{u"ｻﾝｼｬｲﾝ"_s, u"サンシャイン"_s, u"ｻﾝ"_s}
        << QList<QStringList>{{u"サンシャイン"_s}, {u"ｻﾝｼｬｲﾝ"_s}, {}};
    QTest::newRow("inner blanks count") << QStringList{u"A B"_s, u"AB"_s, u"Ａ　Ｂ"_s}
                                        << QList<QStringList>{{u"Ａ　Ｂ"_s}, {}, {u"A B"_s}};
}

void TestNameTidy::alikeNamesAreNoted()
{
    QFETCH(QStringList, list);
    QFETCH(QList<QStringList>, alike);
    const LedgerStore empty;
    const NameTable table(empty, Tenmei, list);
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(table.rows()[i].alike, alike[i]);
}

void TestNameTidy::edits_data()
{
    // Each edit on the fixture's shops, with the list, the rows and the renames it gives.
    QTest::addColumn<NameEdit>("edit");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("counts");  // entries/days of each row
    QTest::addColumn<QStringList>("renames"); // from>to, sorted
    QTest::newRow("rename a listed name in place")
        << NameEdit([](NameTable& t) { return t.rename(2, u"XYZ駅前"_s); })
        << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ駅前"_s}
        << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ駅前"_s, u"ＡＢＣ"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"0/0"_s, u"1/1"_s, u"1/1"_s, u"1/1"_s}
        << QStringList{u"XYZ>XYZ駅前"_s};
    QTest::newRow("merge alike into a listed one") << NameEdit([](NameTable& t) {
        return t.merge({4, 0, 3}, u"ABC"_s);
    }) << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s} << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s}
                                                   << QStringList{u"5/4"_s, u"0/0"_s, u"1/1"_s}
                                                   << QStringList{u"abc >ABC"_s, u"ＡＢＣ>ABC"_s};
    QTest::newRow("merge into a new name stands where the first listed stood")
        << NameEdit([](NameTable& t) {
               return t.merge({3, 2}, u"新店"_s);
           })
        << QStringList{u"ABC"_s, u"OLD"_s, u"新店"_s}
        << QStringList{u"ABC"_s, u"OLD"_s, u"新店"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"0/0"_s, u"2/2"_s, u"1/1"_s}
        << QStringList{u"XYZ>新店"_s, u"ＡＢＣ>新店"_s};
    QTest::newRow("merge unlisted names keeps them off the list")
        << NameEdit([](NameTable& t) {
               return t.merge({3, 4}, u"abc "_s);
           })
        << fixtureShops << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"0/0"_s, u"1/1"_s, u"2/2"_s} << QStringList{u"ＡＢＣ>abc "_s};
    QTest::newRow("merge one row into another existing row")
        << NameEdit([](NameTable& t) { return t.merge({2}, u"OLD"_s); })
        << QStringList{u"ABC"_s, u"OLD"_s}
        << QStringList{u"ABC"_s, u"OLD"_s, u"ＡＢＣ"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"1/1"_s, u"1/1"_s, u"1/1"_s} << QStringList{u"XYZ>OLD"_s};
    QTest::newRow("rename then merge back to the first name changes nothing")
        << NameEdit([](NameTable& t) {
               t.rename(2, u"Z"_s);
               return t.rename(t.find(u"Z"_s), u"XYZ"_s);
           })
        << fixtureShops << QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s, u"ＡＢＣ"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"0/0"_s, u"1/1"_s, u"1/1"_s, u"1/1"_s} << QStringList{};
    QTest::newRow("remove an unused name")
        << NameEdit([](NameTable& t) { return t.remove(1); }) << QStringList{u"ABC"_s, u"XYZ"_s}
        << QStringList{u"ABC"_s, u"XYZ"_s, u"ＡＢＣ"_s, u"abc "_s}
        << QStringList{u"3/2"_s, u"1/1"_s, u"1/1"_s, u"1/1"_s} << QStringList{};
    QTest::newRow("move down then up")
        << NameEdit([](NameTable& t) {
               t.move(0, 1);
               return t.move(2, -1);
           })
        << QStringList{u"OLD"_s, u"XYZ"_s, u"ABC"_s}
        << QStringList{u"OLD"_s, u"XYZ"_s, u"ABC"_s, u"ＡＢＣ"_s, u"abc "_s}
        << QStringList{u"0/0"_s, u"1/1"_s, u"3/2"_s, u"1/1"_s, u"1/1"_s} << QStringList{};
}

void TestNameTidy::edits()
{
    QFETCH(NameEdit, edit);
    QFETCH(QStringList, list);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, renames);
    const LedgerStore store = fixture();
    NameTable table(store, Tenmei, fixtureShops);
    QCOMPARE(edit(table), NameEditError::None);
    QCOMPARE(table.list(), list);
    QCOMPARE(names(table), rows);
    QStringList shownCounts;
    for (const NameRow& row : table.rows())
        shownCounts.append(u"%1/%2"_s.arg(row.entries).arg(row.days));
    QCOMPARE(shownCounts, counts);
    QStringList gotRenames;
    const QHash<QString, QString> got = table.renames();
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        gotRenames.append(it.key() + u'>' + it.value());
    gotRenames.sort();
    QCOMPARE(gotRenames, renames);
    QCOMPARE(table.changed(), list != fixtureShops || !renames.isEmpty());
}

void TestNameTidy::refusedEdits_data()
{
    QTest::addColumn<NameEdit>("edit");
    QTest::addColumn<NameEditError>("error");
    QTest::newRow("rename to empty")
        << NameEdit([](NameTable& t) { return t.rename(0, {}); }) << NameEditError::Empty;
    QTest::newRow("rename to blanks")
        << NameEdit([](NameTable& t) { return t.rename(0, u" 　"_s); }) << NameEditError::Empty;
    QTest::newRow("rename to itself")
        << NameEdit([](NameTable& t) { return t.rename(0, u"ABC"_s); }) << NameEditError::SameName;
    QTest::newRow("rename to an existing name")
        << NameEdit([](NameTable& t) { return t.rename(3, u"ABC"_s); }) << NameEditError::Exists;
    QTest::newRow("rename no row") << NameEdit([](NameTable& t) { return t.rename(9, u"Q"_s); })
                                   << NameEditError::NothingChosen;
    QTest::newRow("merge into itself")
        << NameEdit([](NameTable& t) { return t.merge({0}, u"ABC"_s); }) << NameEditError::SameName;
    QTest::newRow("merge into empty") << NameEdit([](NameTable& t) {
        return t.merge({0, 3}, {});
    }) << NameEditError::Empty;
    QTest::newRow("merge nothing") << NameEdit([](NameTable& t) { return t.merge({}, u"ABC"_s); })
                                   << NameEditError::NothingChosen;
    QTest::newRow("remove a used name")
        << NameEdit([](NameTable& t) { return t.remove(0); }) << NameEditError::StillUsed;
    QTest::newRow("remove a name only the diary has")
        << NameEdit([](NameTable& t) { return t.remove(3); }) << NameEditError::StillUsed;
    QTest::newRow("move the first up")
        << NameEdit([](NameTable& t) { return t.move(0, -1); }) << NameEditError::AtEdge;
    QTest::newRow("move the last listed down past the unlisted")
        << NameEdit([](NameTable& t) { return t.move(2, 1); }) << NameEditError::AtEdge;
    QTest::newRow("move an unlisted name")
        << NameEdit([](NameTable& t) { return t.move(3, -1); }) << NameEditError::NotListed;
}

void TestNameTidy::refusedEdits()
{
    QFETCH(NameEdit, edit);
    QFETCH(NameEditError, error);
    const LedgerStore store = fixture();
    NameTable table(store, Tenmei, fixtureShops);
    QCOMPARE(edit(table), error);
    QVERIFY(!table.changed());
    QCOMPARE(names(table), (QStringList{u"ABC"_s, u"OLD"_s, u"XYZ"_s, u"ＡＢＣ"_s, u"abc "_s}));
}

void TestNameTidy::renamesReachOnlyTheEntriesThatCarryTheNames()
{
    Ledger ledger;
    ledger.replace(fixture());
    QAbstractItemModelTester tester(&ledger);
    const QStringList memos = column(ledger.store(), Memo);
    const NameRewrite rewrite = plannedRenames(
        ledger.store(), {{u"ＡＢＣ"_s, u"ABC"_s}, {u"abc "_s, u"ABC"_s}, {u"XYZ"_s, u"XYZ"_s}},
        {{u"海"_s, u"大海"_s}});
    QCOMPARE(rewrite.rows, (QList<qsizetype>{0, 2, 3, 5}));
    QCOMPARE(rewrite.before[1], ledger.store().record(2));
    applyRenames(ledger, rewrite);
    QCOMPARE(column(ledger.store(), Tenmei),
             (QStringList{u"ABC"_s, u"ABC"_s, u"ABC"_s, u"ABC"_s, u"XYZ"_s, u"ABC"_s}));
    QCOMPARE(column(ledger.store(), Kishu), (QStringList{u"大海"_s, {}, u"大海"_s, {}, {}, {}}));
    QCOMPARE(column(ledger.store(), Memo), memos); // the same entries, in the same rows
    for (qsizetype i = 0; i < rewrite.rows.size(); ++i)
        QCOMPARE(ledger.store().record(rewrite.rows[i]), rewrite.after[i]);
    // Nothing to rename: no entry.
    QVERIFY(plannedRenames(ledger.store(), {{u"NONE"_s, u"ABC"_s}}, {}).rows.isEmpty());
}

namespace {

// A diary of `size` entries whose shop is "P" except at `renamed` rows, where it is "R". The
// memo and the model of every third entry hold "R" too, so a rename of the shop must leave
// those; the other models are "M" and "N". With `manyNames`, every entry's model and every shop
// but "R" are names of their own ("P12", "M12"), more than a block of texts keeps.
LedgerStore shopsAt(qsizetype size, const QList<qsizetype>& renamed, bool manyNames = false)
{
    LedgerStore store;
    qsizetype next = 0;
    for (qsizetype row = 0; row < size; ++row) {
        const bool r = next < renamed.size() && renamed[next] == row;
        next += r;
        const qsizetype day = row * 336 / size; // in date order, several entries a day
        PlayRecord e = entry(u"00/%1/%2"_s.arg(1 + day / 28, 2, 10, QChar(u'0'))
                                 .arg(1 + day % 28, 2, 10, QChar(u'0')),
                             r ? u"R"_s : u"P"_s,
                             row % 3 == 0   ? u"R"_s
                             : row % 3 == 1 ? u"M"_s
                                            : u"N"_s);
        e.field(Memo) = u"R"_s;
        if (manyNames) {
            if (!r)
                e.field(Tenmei) = u"P%1"_s.arg(row);
            e.field(Kishu) = u"M%1"_s.arg(row);
        }
        store.append(e);
    }
    return store;
}

// The entries of `from` copied as they stand, sharing its blocks of texts: texts written to the
// copy then go to a block of its own.
LedgerStore sharing(const LedgerStore& from)
{
    LedgerStore copy;
    for (qsizetype row = 0; row < from.size(); ++row)
        copy.appendCopy(from, row);
    return copy;
}

QList<PlayRecord> recordsOf(const Ledger& ledger)
{
    QList<PlayRecord> all;
    for (qsizetype row = 0; row < ledger.store().size(); ++row)
        all.append(ledger.store().record(row));
    return all;
}

QList<qsizetype> rowRange(qsizetype first, qsizetype end, qsizetype step = 1)
{
    QList<qsizetype> rows;
    for (qsizetype r = first; r < end; r += step)
        rows.append(r);
    return rows;
}

} // namespace

void TestNameTidy::renamingInPlaceIsRemovingAndInserting_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QList<qsizetype>>("renamed");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("manyNames");
    QTest::newRow("one row") << qsizetype(10) << QList<qsizetype>{4} << u"ロング店名ＡＢＣ"_s
                             << false;
    QTest::newRow("a run over a block edge")
        << qsizetype(9000) << rowRange(4090, 4102) << u"Q"_s << false;
    QTest::newRow("first and last rows")
        << qsizetype(9000) << QList<qsizetype>{0, 8999} << u""_s << false;
    QTest::newRow("all rows") << qsizetype(5000) << rowRange(0, 5000) << u"新店"_s << false;
    QTest::newRow("every third, past 4,096") << qsizetype(12000) << rowRange(4000, 12000, 3)
                                             << u"P"_s << false; // merged into the other shop
    QTest::newRow("every seventh, over several blocks of texts")
        << qsizetype(60000) << rowRange(3, 60000, 7) << u"ロング店名ＡＢＣ"_s << false;
    QTest::newRow("more names than a block keeps")
        << qsizetype(3000) << rowRange(400, 3000, 5) << u"P7"_s << true;
}

// The entries renamed in place are those a removal and an insertion of the whole entries
// give, the kept names of each entry agree with its texts, and undoing gives back the diary.
void TestNameTidy::renamingInPlaceIsRemovingAndInserting()
{
    QFETCH(qsizetype, size);
    QFETCH(QList<qsizetype>, renamed);
    QFETCH(QString, to);
    QFETCH(bool, manyNames);
    const QHash<QString, QString> shops = {{u"R"_s, to}};
    Ledger reference, inPlace;
    reference.replace(shopsAt(size, renamed, manyNames));
    // With many names, the new texts go to a new block, whose kept names fill up as well.
    inPlace.replace(manyNames ? sharing(shopsAt(size, renamed, manyNames))
                              : shopsAt(size, renamed, manyNames));
    const QList<PlayRecord> before = recordsOf(inPlace);
    applyRenames(reference, plannedRenames(reference.store(), shops, {}));

    // The model tester checks the whole model at every signal: only where the runs are few.
    qsizetype runs = 0;
    for (qsizetype i = 0; i < renamed.size(); ++i)
        runs += i == 0 || renamed[i] != renamed[i - 1] + 1;
    std::optional<QAbstractItemModelTester> tester;
    if (runs <= 16)
        tester.emplace(&inPlace);
    QList<std::pair<int, int>> changedRuns;
    connect(&inPlace, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& first, const QModelIndex& last) {
                QCOMPARE(first.column(), int(Tenmei));
                QCOMPARE(last.column(), int(Tenmei));
                changedRuns.append({first.row(), last.row()});
            });
    const QList<FieldRewrite> rewrites = plannedFieldRewrites(inPlace.store(), shops, {});
    QCOMPARE(rewrites.size(), 1);
    QCOMPARE(rewrites[0].rows, renamed);
    inPlace.applyRewrite(rewrites[0], false);

    QCOMPARE(inPlace.store().size(), size);
    QCOMPARE(recordsOf(inPlace), recordsOf(reference));
    if (runs <= Ledger::ManyRuns) {
        // Every run of consecutive rows was told once.
        qsizetype told = 0;
        for (const auto& [first, last] : changedRuns) {
            QCOMPARE(renamed.indexOf(first) + (last - first), renamed.indexOf(last));
            told += last - first + 1;
        }
        QCOMPARE(told, renamed.size());
    } else {
        // Many runs: told once, from the first row renamed to the last.
        const QList<std::pair<int, int>> once = {{int(renamed.front()), int(renamed.back())}};
        QCOMPARE(changedRuns, once);
    }
    // What the figures read of the names (the shop's and the model's), kept beside the texts,
    // follows the new texts.
    const auto unlikeKeptNames = [](const LedgerStore& store) {
        qsizetype row = 0;
        QList<qsizetype> unlike; // rows whose kept name is not their text
        const auto internals = LedgerStoreInternals::of(store);
        for (const LedgerSlots::ConstSpan& span : internals.readSpans()) {
            for (qsizetype i = 0; i < span.size; ++i, ++row) {
                const LedgerSlot& slot = span.slots[i];
                for (int which : {0, 1}) {
                    const quint8 number = slot.names[which];
                    if (number != LedgerStoreInternals::NoName &&
                        internals.keptName(slot.chunk, which, number) !=
                            store.utf8Field(row, LedgerStoreInternals::KeptNameFields[which]))
                        unlike.append(row);
                }
            }
        }
        return unlike;
    };
    QCOMPARE(unlikeKeptNames(inPlace.store()), QList<qsizetype>());

    inPlace.applyRewrite(rewrites[0], true);
    QCOMPARE(recordsOf(inPlace), before);
    QCOMPARE(unlikeKeptNames(inPlace.store()), QList<qsizetype>());
}

} // namespace rokutama

QTEST_GUILESS_MAIN(rokutama::TestNameTidy)
#include "tst_nametidy.moc"
