// 絞り込み's core: which entries a text and a range of days keep, the list of them over the
// diary, and what the rows shown add up to.
#include "ledger/DateText.h"
#include "ledger/EntryFilter.h"
#include "ledger/EntryFilterModel.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerFixture.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestEntryFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matches_data();
    void matches();
    void typedTexts_data();
    void typedTexts();
    void modelFollowsTheDiary();
    void selectionFollowsTheEntries();
    void selectedRowsAreTheDiarys_data();
    void selectedRowsAreTheDiarys();
    void sums();
};

void TestEntryFilter::matches_data()
{
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("kept");

    const QString d = u"24/03/10"_s;
    // Widths and case, either way round.
    QTest::newRow("full-width shop, ASCII text")
        << d << u"ＡＢＣ会館"_s << u""_s << u""_s << u"abc"_s << u""_s << u""_s << true;
    QTest::newRow("ASCII shop, full-width text")
        << d << u"ABC会館"_s << u""_s << u""_s << u"ａｂｃ"_s << u""_s << u""_s << true;
    QTest::newRow("ASCII shop, other case")
        << d << u"Maruhan"_s << u""_s << u""_s << u"MARU"_s << u""_s << u""_s << true;
    QTest::newRow("half-width katakana model")
        << d << u""_s << u"ﾊﾟﾁﾝｺ物語"_s << u""_s << u"パチンコ"_s << u""_s << u""_s << true;
    QTest::newRow("full-width katakana text, half-width typed")
        << d << u""_s << u"パチンコ物語"_s << u""_s << u"ﾊﾟﾁﾝｺ"_s << u""_s << u""_s << true;
    QTest::newRow("not there") << d << u"ABC"_s << u"XYZ"_s << u"よく出た"_s << u"DEF"_s << u""_s
                               << u""_s << false;
    // Blanks.
    QTest::newRow("blanks around the text")
        << d << u"ABC"_s << u""_s << u""_s << u"  abc　"_s << u""_s << u""_s << true;
    QTest::newRow("only blanks: everything")
        << d << u""_s << u""_s << u""_s << u" 　 "_s << u""_s << u""_s << true;
    QTest::newRow("two words in two fields")
        << d << u"ABC"_s << u"海物語"_s << u""_s << u"abc 海"_s << u""_s << u""_s << true;
    QTest::newRow("two words, one missing")
        << d << u"ABC"_s << u"海物語"_s << u""_s << u"abc 山"_s << u""_s << u""_s << false;
    QTest::newRow("a blank inside a word of a name is no gap")
        << d << u"AB C"_s << u""_s << u""_s << u"abc"_s << u""_s << u""_s << false;
    // The memo, over its line breaks.
    QTest::newRow("memo, second line")
        << d << u""_s << u""_s << u"朝から\r\n確変3回"_s << u"確変"_s << u""_s << u""_s << true;
    QTest::newRow("memo, words on both lines")
        << d << u""_s << u""_s << u"朝から\r\n確変3回"_s << u"朝 ３回"_s << u""_s << u""_s << true;
    QTest::newRow("memo, no word across the break")
        << d << u""_s << u""_s << u"朝から\r\n確変"_s << u"から確変"_s << u""_s << u""_s << false;
    QTest::newRow("other fields are not read")
        << d << u""_s << u""_s << u""_s << u"24"_s << u""_s << u""_s << false;
    // The range: both ends are days of it.
    QTest::newRow("first day") << d << u""_s << u""_s << u""_s << u""_s << u"24/03/10"_s
                               << u"24/03/31"_s << true;
    QTest::newRow("last day") << d << u""_s << u""_s << u""_s << u""_s << u"24/03/01"_s
                              << u"24/03/10"_s << true;
    QTest::newRow("day before") << d << u""_s << u""_s << u""_s << u""_s << u"24/03/11"_s << u""_s
                                << false;
    QTest::newRow("day after") << d << u""_s << u""_s << u""_s << u""_s << u""_s << u"24/03/09"_s
                               << false;
    QTest::newRow("one day") << d << u""_s << u""_s << u""_s << u""_s << u"24/03/10"_s
                             << u"24/03/10"_s << true;
    QTest::newRow("another year") << u"23/03/10"_s << u""_s << u""_s << u""_s << u""_s
                                  << u"24/01/01"_s << u""_s << false;
    QTest::newRow("end before start")
        << d << u""_s << u""_s << u""_s << u""_s << u"24/03/31"_s << u"24/03/01"_s << false;
    QTest::newRow("unreadable date, no range")
        << u"24/13/01"_s << u"ABC"_s << u""_s << u""_s << u"abc"_s << u""_s << u""_s << true;
    QTest::newRow("unreadable date, a range")
        << u"24/13/01"_s << u""_s << u""_s << u""_s << u""_s << u"24/01/01"_s << u""_s << false;
    QTest::newRow("text and range")
        << d << u"ABC"_s << u""_s << u""_s << u"abc"_s << u"24/03/01"_s << u"24/03/31"_s << true;
    QTest::newRow("text kept, range not")
        << d << u"ABC"_s << u""_s << u""_s << u"abc"_s << u"24/04/01"_s << u""_s << false;
}

void TestEntryFilter::matches()
{
    QFETCH(QString, ymd);
    QFETCH(QString, shop);
    QFETCH(QString, model);
    QFETCH(QString, memo);
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, kept);
    PlayRecord r = test::makeEntry(ymd, u"1000"_s, u"0"_s, memo);
    r.field(Tenmei) = shop;
    r.field(Kishu) = model;
    const LedgerStore store = test::storeOf({r});
    const auto date = [](const QString& t) {
        return t.isEmpty() ? std::nullopt : DateText::read(t);
    };
    const EntryFilter filter(text, date(from), date(to));
    QCOMPARE(filter.matches(store, 0), kept);
    // The same with the texts folded once for a pass over many entries, asked twice.
    EntryFilter::Folded folded;
    QCOMPARE(filter.matches(store, 0, &folded), kept);
    QCOMPARE(filter.matches(store, 0, &folded), kept);
}

void TestEntryFilter::typedTexts_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("problem");
    QTest::addColumn<bool>("kept"); // an entry of 24/03/10
    using P = EntryFilter::Problem;
    QTest::newRow("no dates") << u""_s << u""_s << int(P::None) << true;
    QTest::newRow("range holding the day")
        << u"24/3/1"_s << u"2024/03/31"_s << int(P::None) << true;
    QTest::newRow("blanks around a date") << u" 24/03/01 "_s << u""_s << int(P::None) << true;
    QTest::newRow("start half typed: no bound")
        << u"24/0"_s << u"24/03/31"_s << int(P::StartUnreadable) << true;
    QTest::newRow("end unreadable: no bound")
        << u"24/03/01"_s << u"24/02/30"_s << int(P::EndUnreadable) << true;
    QTest::newRow("end before start: nothing")
        << u"24/03/31"_s << u"24/03/01"_s << int(P::EndBeforeStart) << false;
}

// What the bar's boxes give: the filter, and the problem the bar tells.
void TestEntryFilter::typedTexts()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, problem);
    QFETCH(bool, kept);
    const LedgerStore store = test::storeOf({test::makeEntry(u"24/03/10"_s, u"1000"_s, u"0"_s)});
    const EntryFilter::Typed typed = EntryFilter::fromTexts({}, from, to);
    QCOMPARE(int(typed.problem), problem);
    QCOMPARE(typed.filter.matches(store, 0), kept);
    QCOMPARE(EntryFilter::problemText(typed.problem).isEmpty(),
             problem == int(EntryFilter::Problem::None));
}

// The list over the diary keeps the rows that match as entries come and go, and a new filter
// or a new diary filters again.
void TestEntryFilter::modelFollowsTheDiary()
{
    Ledger ledger;
    ledger.replace(test::storeOf({test::makeEntry(u"24/01/05"_s, u"1000"_s, u"0"_s, u"海"_s),
                                  test::makeEntry(u"24/01/06"_s, u"1000"_s, u"0"_s, u"山"_s),
                                  test::makeEntry(u"24/02/01"_s, u"1000"_s, u"0"_s, u"海"_s)}));
    EntryFilterModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEntries(&ledger);
    QCOMPARE(model.rowCount(), 3);
    model.setFilter(EntryFilter(u"海"_s, {}, {}));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.entryRow(1), 2);
    QCOMPARE(model.shownRow(1), -1);
    QCOMPARE(model.shownRow(2), 1);
    // An entry that matches comes in where it belongs; one that does not stays out.
    ledger.insertEntry(test::makeEntry(u"24/01/20"_s, u"1000"_s, u"0"_s, u"海へ"_s));
    ledger.insertEntry(test::makeEntry(u"24/01/21"_s, u"1000"_s, u"0"_s, u"川"_s));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1, Memo).data().toString(), u"海へ"_s);
    ledger.removeAt(0);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, Memo).data().toString(), u"海へ"_s);
    // A running total rewritten is seen through the list.
    ledger.setRuikei(1, 1234);
    ledger.ruikeiRewritten(1, 1);
    QCOMPARE(model.index(0, Ruikei).data().toString(), u"1,234"_s);
    // Another range, then nothing asked.
    model.setFilter(EntryFilter({}, QDate(2024, 1, 21), {}));
    QCOMPARE(model.rowCount(), 2);
    model.setFilter(EntryFilter());
    QCOMPARE(model.rowCount(), ledger.rowCount());
    model.setFilter(EntryFilter(u"山"_s, {}, {}));
    ledger.replace(test::storeOf({test::makeEntry(u"24/05/05"_s, u"1000"_s, u"0"_s, u"山"_s)}));
    QCOMPARE(model.rowCount(), 1);
}

// What a view keeps of the rows (its selection) stays on the same entries when a filter comes
// and goes and while entries come and go, shown or hidden; a row the filter hides leaves it.
void TestEntryFilter::selectionFollowsTheEntries()
{
    Ledger ledger;
    QList<PlayRecord> entries;
    for (int day = 1; day <= 8; ++day)
        entries.append(test::makeEntry(u"24/01/%1"_s.arg(day, 2, 10, QChar(u'0')), u"1000"_s,
                                       u"0"_s, day % 2 ? u"海"_s : u"山"_s));
    ledger.replace(test::storeOf(entries));
    EntryFilterModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setEntries(&ledger);
    QVERIFY(!model.isFiltering());
    QItemSelectionModel selection(&model);
    const auto selectEntries = [&](const QList<int>& rows) {
        selection.clearSelection();
        for (const int row : rows)
            selection.select(model.index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const auto selectedEntries = [&] {
        QList<qsizetype> rows;
        for (const QModelIndex& index : selection.selectedRows())
            rows.append(model.entryRow(index.row()));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    selectEntries({1, 2, 4});
    model.setFilter(EntryFilter(u"海"_s, {}, {})); // keeps entries 0, 2, 4, 6
    QVERIFY(model.isFiltering());
    QCOMPARE(selectedEntries(), (QList<qsizetype>{2, 4}));
    model.setFilter(EntryFilter());
    QVERIFY(!model.isFiltering());
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(selectedEntries(), (QList<qsizetype>{2, 4}));

    // Removed while filtered: a run of shown and hidden entries, and a hidden one alone.
    model.setFilter(EntryFilter(u"海"_s, {}, {}));
    selectEntries({2, 3}); // entries 4 and 6
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ledger.removeAt(5); // hidden
    QCOMPARE(removed.count(), 0);
    ledger.removeAt(1); // hidden
    ledger.removeAt(0); // shown
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(selectedEntries(), (QList<qsizetype>{2, 3})); // entries 4 and 6 moved up by two
    QCOMPARE(model.index(1, Memo).data().toString(), u"海"_s);
    QCOMPARE(model.index(2, 0).data().toString(), u"24/01/07"_s);
    // A text rewritten in a hidden entry is no change of a row shown.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ledger.setRuikei(1, 77);
    ledger.ruikeiRewritten(1, 1);
    QCOMPARE(changed.count(), 0);
    ledger.ruikeiRewritten(0, 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
    model.setFilter(EntryFilter());
    QCOMPARE(selectedEntries(), (QList<qsizetype>{2, 3}));
    QCOMPARE(model.index(2, 0).data().toString(), u"24/01/05"_s);
}

void TestEntryFilter::selectedRowsAreTheDiarys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ranges"); // rows shown: first, last, first, last...
    QTest::addColumn<QList<qsizetype>>("rows");

    // Memos 海 山 海 海 川 海: "海" shows the diary's rows 0, 2, 3 and 5.
    QTest::newRow("nothing selected") << QString() << QList<int>{} << QList<qsizetype>{};
    QTest::newRow("all shown, one run")
        << QString() << QList<int>{1, 3} << QList<qsizetype>{1, 2, 3};
    QTest::newRow("all shown, runs out of order and overlapping")
        << QString() << QList<int>{4, 5, 0, 1, 1, 2} << QList<qsizetype>{0, 1, 2, 4, 5};
    QTest::newRow("filtered, one run") << u"海"_s << QList<int>{1, 2} << QList<qsizetype>{2, 3};
    QTest::newRow("filtered, runs out of order")
        << u"海"_s << QList<int>{3, 3, 0, 0} << QList<qsizetype>{0, 5};
}

// A view's selection of the rows shown gives the diary's rows of those entries, ascending.
void TestEntryFilter::selectedRowsAreTheDiarys()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ranges);
    QFETCH(QList<qsizetype>, rows);
    Ledger ledger;
    QList<PlayRecord> entries;
    for (const QString& memo : {u"海"_s, u"山"_s, u"海"_s, u"海"_s, u"川"_s, u"海"_s})
        entries << test::makeEntry(u"24/01/05"_s, u"1000"_s, u"0"_s, memo);
    ledger.replace(test::storeOf(entries));
    EntryFilterModel model;
    model.setEntries(&ledger);
    model.setFilter(EntryFilter(text, {}, {}));
    QItemSelection selection;
    for (qsizetype i = 0; i + 1 < ranges.size(); i += 2)
        selection.append(QItemSelectionRange(model.index(ranges[i], 0),
                                             model.index(ranges[i + 1], FieldCount - 1)));
    QCOMPARE(model.entryRows(selection), rows);
}

void TestEntryFilter::sums()
{
    Ledger ledger;
    ledger.replace(test::storeOf({test::makeEntry(u"24/01/05"_s, u"5000"_s, u"12000"_s, u"海"_s),
                                  test::makeEntry(u"24/01/06"_s, u"3000"_s, u"0"_s, u"山"_s),
                                  test::makeEntry(u"24/01/07"_s, u"20000"_s, u"4500.5"_s, u"海"_s),
                                  test::makeEntry(u"24/01/08"_s, u"abc"_s, u"0"_s, u"海"_s)}));
    EntryFilterModel model;
    model.setEntries(&ledger);
    model.setFilter(EntryFilter(u"海"_s, {}, {}));
    const EntrySums sums = model.sums();
    QCOMPARE(sums.count, 3);
    QCOMPARE(sums.toshi, 25000);
    QCOMPARE(sums.kokan, 16500); // 4500.5 rounds to the even 4500
    QCOMPARE(sums.syusi, -8500);
    QCOMPARE(sums.text(), u"3件　投資 25,000　回収 16,500　収支 -8,500"_s);
    model.setFilter(EntryFilter(u"川"_s, {}, {}));
    QCOMPARE(model.sums().text(), u"0件　投資 0　回収 0　収支 0"_s);
}

QTEST_GUILESS_MAIN(TestEntryFilter)
#include "tst_entryfilter.moc"
