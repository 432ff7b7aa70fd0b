// The entry lists draw their cells and size their header themselves, more cheaply than Qt's
// item views do; what they show must be exactly what a plain table view shows.
#include "ledger/Ledger.h"
#include "ledger/LedgerStore.h"
#include "ledger/MonthList.h"
#include "storage/Cp932.h"
#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/main/EntryColumnFit.h"
#include "ui/main/EntryListModel.h"
#include "ui/main/EntryListView.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProxyStyle>
#include <QTest>

#include <cmath>
#include <optional>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// The one metric the entry lists change: one pixel of margin in a cell.
class OnePixelMargin : public QProxyStyle {
public:
    explicit OnePixelMargin(QStyle* base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

PlayRecord record(std::initializer_list<QString> texts)
{
    PlayRecord r;
    int f = 0;
    for (const QString& text : texts)
        r.field(f++) = text;
    return r;
}

// A table view with Qt's own header and cell drawing, set up as the entry lists are, with the
// columns as wide as `list` has them.
void setUpReference(QTableView& view, QAbstractItemModel* model, const QTableView& list)
{
    view.setFont(Fonts::msPGothic(9.75));
    auto* style = new OnePixelMargin(newPlainStyle(view.style()));
    style->setParent(&view);
    view.setStyle(style);
    view.setFrameShape(QFrame::NoFrame);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setShowGrid(false);
    view.setWordWrap(false);
    view.setCornerButtonEnabled(false);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 2);
    view.horizontalHeader()->setHighlightSections(false);
    view.horizontalHeader()->setMinimumSectionSize(8);
    auto* shown = new EntryListModel(&view);
    shown->setSourceModel(model);
    view.setModel(shown);
    for (int column = 0; column < FieldCount; ++column)
        view.setColumnWidth(column, list.columnWidth(column));
}

} // namespace

class TestEntryListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void looksLikePlainTableView_data();
    void looksLikePlainTableView();
    void longTextIsLaidOutByItsStart_data();
    void longTextIsLaidOutByItsStart();
    void longTextReachesTheListByItsStart();
    void headers_data();
    void headers();
    void unreadableBytesShown();
    void datesAndAmountsAreNeverCut_data();
    void datesAndAmountsAreNeverCut();
    void startWidthsStayWhereTextsFit();
    void widthGainedGoesToCutNames();
    void largeDiaryMeasuredAsEntryByEntry();
};

void TestEntryListView::looksLikePlainTableView_data()
{
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QString>("longShop");
    // The shop column as wide as "楽園池袋" needs with its margins, give or take; none: as
    // wide as the list makes it.
    QTest::addColumn<std::optional<int>>("shopFitSlack");
    QTest::newRow("nothing selected") << -1 << QString() << std::optional<int>();
    QTest::newRow("a row selected") << 1 << QString() << std::optional<int>();
    // Drawn from its first few thousand characters, it looks as the whole text does.
    QTest::newRow("a shop name of 200,000 characters")
        << 2 << QString(u"パチンコ店"_s).repeated(40'000) << std::optional<int>();
    // Where a text stops fitting and is shortened.
    QTest::newRow("a name that just fits") << -1 << QString() << std::optional<int>(0);
    QTest::newRow("a name a pixel too wide") << 1 << QString() << std::optional<int>(-1);
    QTest::newRow("a name with a pixel to spare") << -1 << QString() << std::optional<int>(1);
}

void TestEntryListView::looksLikePlainTableView()
{
    QFETCH(int, selectedRow);
    QFETCH(QString, longShop);
    QFETCH(std::optional<int>, shopFitSlack);
    LedgerStore entries;
    // Texts wider than their columns (cut with an ellipsis), right-aligned amounts, a memo of
    // two lines, half-width katakana, empty fields.
    entries.append(record({u"23/01/03"_s, u"ﾀﾞｲﾅﾑ春日井インター店"_s, u"2000"_s, u"52000"_s,
                           u"50000"_s, u"50,000"_s, u"178"_s, u"CRうる星やつら２"_s, u"180"_s,
                           u""_s, u""_s, u""_s, u""_s, u"朝から\r\n並んだ"_s}));
    entries.append(
        record({u"23/01/04"_s, u"楽園池袋"_s, u"39000"_s, u"0"_s, u"-39000"_s, u"11,000"_s,
                u"872"_s, u"ｷﾝｸﾞﾊﾟﾙｻｰ"_s, u"214"_s, u"36"_s, u"106"_s, u"806"_s, u"376"_s, u""_s}));
    entries.append(record({u"23/01/05"_s, longShop}));
    Ledger ledger;
    ledger.replace(std::move(entries));

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* list = new EntryListView;
    list->setModel(&ledger);
    auto* reference = new QTableView;
    setUpReference(*reference, &ledger, *list);
    layout->addWidget(list);
    layout->addWidget(reference);
    window.resize(1400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once the list has its size, which shares what it has beyond its columns among the names.
    if (shopFitSlack) {
        const qreal text = QFontMetricsF(list->font()).horizontalAdvance(u"楽園池袋"_s);
        const int width = int(std::ceil(text)) + 2 * EntryListView::CellMargin + *shopFitSlack;
        list->setColumnWidth(Tenmei, width);
        reference->setColumnWidth(Tenmei, width);
    }
    if (selectedRow >= 0) {
        list->selectRow(selectedRow);
        reference->selectRow(selectedRow);
    }
    QCOMPARE(list->size(), reference->size());

    QCOMPARE(list->horizontalHeader()->sizeHint().height(),
             reference->horizontalHeader()->sizeHint().height());
    QCOMPARE(list->horizontalHeader()->height(), reference->horizontalHeader()->height());
    // Each with the focus, so that the current cell shows its focus frame in both.
    list->setFocus();
    const QImage shown = list->viewport()->grab().toImage();
    reference->setFocus();
    const QImage expected = reference->viewport()->grab().toImage();
    QCOMPARE(shown, expected);
}

void TestEntryListView::longTextIsLaidOutByItsStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString upToLimit(EntryListView::LongText, u'x');
    const QString pair = u"𠮷"_s; // one character, two UTF-16 units
    QTest::newRow("short") << u"楽園池袋"_s << u"楽園池袋"_s;
    QTest::newRow("exactly at the limit") << upToLimit << upToLimit;
    QTest::newRow("beyond the limit") << upToLimit + u"yyy"_s << upToLimit;
    // A character made of two units is never split at the limit.
    const QString beforePair(EntryListView::LongText - 1, u'x');
    QTest::newRow("a pair across the limit") << beforePair + pair + u"z"_s << beforePair;
}

void TestEntryListView::longTextIsLaidOutByItsStart()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(EntryListView::shownPart(text), shown);
}

void TestEntryListView::longTextReachesTheListByItsStart()
{
    // A million characters of three bytes each: the list is given whole characters from the
    // start, enough to fill any cell, and the diary keeps the whole text.
    const QString shop = QString(u"パ"_s).repeated(1'000'000);
    LedgerStore entries;
    entries.append(record({u"23/01/03"_s, shop, u"2000"_s}));
    Ledger ledger;
    ledger.replace(std::move(entries));
    const QString shown = ledger.index(0, Tenmei).data().toString();
    QVERIFY(shown.size() >= EntryListView::LongText);
    QVERIFY(shown.size() < 10 * EntryListView::LongText);
    QVERIFY(shop.startsWith(shown));
    QCOMPARE(ledger.store().field(0, Tenmei), shop);
    QCOMPARE(ledger.index(0, Toshi).data().toString(), u"2000"_s);
}

void TestEntryListView::headers_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    const QStringList texts{u"年月日 "_s,  u"店名"_s,     u"投資"_s,     u"交換"_s,
                            u"収支"_s,     u"累計"_s,     u"台番号"_s,   u"機種"_s,
                            u"優良台１"_s, u"優良台２"_s, u"優良台３"_s, u"優良台４"_s,
                            u"優良台５"_s, u"メモ"_s};
    for (int c = 0; c < FieldCount; ++c)
        QTest::addRow("%d", c) << c << texts.at(c) << (c >= 2 && c <= 6);
}

void TestEntryListView::headers()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, right);
    // Both lists: the diary and the month list, through the view's own model.
    Ledger ledger;
    ledger.insertEntry(record({u"00/02/05"_s, u"A"_s, u"1"_s, u"0"_s}));
    MonthList month;
    month.rebuild(ledger.store(), 2);
    const Qt::Alignment expected = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    for (QAbstractItemModel* source :
         {static_cast<QAbstractItemModel*>(&ledger), static_cast<QAbstractItemModel*>(&month)}) {
        EntryListView list;
        list.setModel(source);
        const QAbstractItemModel* shown = list.model();
        QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(shown),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(shown->headerData(column, Qt::Horizontal).toString(), text);
        QCOMPARE(
            Qt::Alignment(shown->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()),
            expected);
        QCOMPARE(Qt::Alignment(shown->index(0, column).data(Qt::TextAlignmentRole).toInt()),
                 expected);
    }
}

// A byte of the file that is no character is kept in the diary as it was read, and the list
// shows it as U+FFFD.
void TestEntryListView::unreadableBytesShown()
{
    Ledger ledger;
    ledger.insertEntry(record({u"00/02/05"_s, u"A"_s + Cp932::keptByteChar(0xA0) + u"B"_s}));
    EntryListView list;
    list.setModel(&ledger);
    QCOMPARE(list.model()->index(0, Tenmei).data().toString(), u"A\uFFFDB"_s);
    QCOMPARE(ledger.store().field(0, Tenmei).at(1), Cp932::keptByteChar(0xA0));
}

namespace {

// The entry of a usual diary: every text fits the column's start width.
PlayRecord usualEntry(const QString& ymd)
{
    return record(
        {ymd, u"ABC"_s, u"5000"_s, u"12000"_s, u"7000"_s, u"7,000"_s, u"123"_s, u"XYZ"_s});
}

// What a column needs to show `text` whole in the list's font, with a gap before the next.
int wholeTextWidth(const EntryListView& list, const QString& text)
{
    return int(std::ceil(QFontMetricsF(list.font()).horizontalAdvance(text))) +
           2 * EntryListView::CellMargin + 2;
}

} // namespace

// The date and the amounts are never cut, whichever way a wide text comes: read with the
// diary, registered, or written by the totals. The list's other columns keep their widths.
void TestEntryListView::datesAndAmountsAreNeverCut_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how"); // read, registered, totals
    QTest::newRow("a date of four-digit year, read") << int(Ymd) << u"2023/01/03"_s << u"read"_s;
    QTest::newRow("a date of four-digit year, registered")
        << int(Ymd) << u"2023/01/03"_s << u"registered"_s;
    QTest::newRow("investment of seven digits, registered")
        << int(Toshi) << u"8888888"_s << u"registered"_s;
    QTest::newRow("exchange grouped, read") << int(Kokan) << u"1,234,567"_s << u"read"_s;
    QTest::newRow("balance below zero, read") << int(Syusi) << u"-1234567"_s << u"read"_s;
    QTest::newRow("running total as read") << int(Ruikei) << u"-102,500"_s << u"read"_s;
    QTest::newRow("running total written by the totals")
        << int(Ruikei) << u"-10,250,000"_s << u"totals"_s;
    QTest::newRow("a text beyond ASCII, read") << int(Toshi) << u"１２３４５６"_s << u"read"_s;
}

void TestEntryListView::datesAndAmountsAreNeverCut()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, how);
    Ledger ledger;
    EntryListView list;
    list.setModel(&ledger);
    list.resize(577, 323);
    std::array<int, FieldCount> start{};
    for (int c = 0; c < FieldCount; ++c)
        start[std::size_t(c)] = list.columnWidth(c);
    QVERIFY(start[std::size_t(column)] < wholeTextWidth(list, text));

    PlayRecord wide = usualEntry(u"00/02/28"_s);
    if (how != u"totals"_s)
        wide.field(column) = text;
    if (how == u"read"_s) {
        LedgerStore entries;
        entries.append(usualEntry(u"00/02/27"_s));
        entries.append(wide);
        ledger.replace(std::move(entries));
    } else {
        ledger.insertEntry(usualEntry(u"00/02/27"_s));
        ledger.insertEntry(wide);
    }
    if (how == u"totals"_s) {
        ledger.setRuikei(1, -10'250'000);
        ledger.ruikeiRewritten(1, 1);
        QCOMPARE(ledger.store().field(1, Ruikei), text);
    }
    QVERIFY2(
        list.columnWidth(column) >= wholeTextWidth(list, text),
        qPrintable(u"%1 < %2"_s.arg(list.columnWidth(column)).arg(wholeTextWidth(list, text))));
    for (int c : {int(Ymd), int(Toshi), int(Kokan), int(Syusi), int(Ruikei), int(Daiban)}) {
        if (c != column)
            QCOMPARE(list.columnWidth(c), start[std::size_t(c)]);
    }
    // Another diary whose texts fit: the start widths again.
    LedgerStore usual;
    usual.append(usualEntry(u"00/02/27"_s));
    ledger.replace(std::move(usual));
    QCOMPARE(list.columnWidth(column), start[std::size_t(column)]);
}

// A diary whose texts fit the start widths keeps them, however large the list grows: the room
// beyond the columns stays empty.
void TestEntryListView::startWidthsStayWhereTextsFit()
{
    Ledger empty;
    EntryListView reference;
    reference.setModel(&empty);
    Ledger ledger;
    ledger.insertEntry(usualEntry(u"00/02/27"_s));
    EntryListView list;
    list.setModel(&ledger);
    list.resize(1600, 323);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (int c = 0; c < FieldCount; ++c)
        QCOMPARE(list.columnWidth(c), reference.columnWidth(c));
}

// The width a larger list gains goes to the names and the memo whose texts are cut, as far as
// they need, in place of empty room on the right; back at its size, the list has its widths
// again.
void TestEntryListView::widthGainedGoesToCutNames()
{
    Ledger ledger;
    ledger.insertEntry(usualEntry(u"00/02/27"_s));
    PlayRecord names = usualEntry(u"00/02/28"_s);
    names.field(Tenmei) = u"ﾀﾞｲﾅﾑ春日井インター店"_s;
    names.field(Memo) = u"朝から並んだ。"_s.repeated(20);
    ledger.insertEntry(names);
    EntryListView list;
    list.setModel(&ledger);
    list.resize(577, 323);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    std::array<int, FieldCount> small{};
    int total = 0;
    for (int c = 0; c < FieldCount; ++c) {
        small[std::size_t(c)] = list.columnWidth(c);
        total += small[std::size_t(c)];
    }

    const int shop = wholeTextWidth(list, names.field(Tenmei));
    // Room for the shop and some of the memo: the memo is still cut, so no room is left over.
    list.resize(total + shop + 200, 323);
    QTRY_VERIFY(list.columnWidth(Memo) > small[Memo]);
    QVERIFY(list.columnWidth(Tenmei) >= shop - 2);
    QVERIFY(list.columnWidth(Tenmei) > small[Tenmei]);
    int grown = 0;
    for (int c = 0; c < FieldCount; ++c) {
        grown += list.columnWidth(c);
        if (c != Tenmei && c != Memo)
            QCOMPARE(list.columnWidth(c), small[std::size_t(c)]);
    }
    QCOMPARE(grown, list.viewport()->width());

    list.resize(577, 323);
    QTRY_COMPARE(list.columnWidth(Memo), small[Memo]);
    for (int c = 0; c < FieldCount; ++c)
        QCOMPARE(list.columnWidth(c), small[std::size_t(c)]);
}

// A large diary has its dates and amounts measured on several threads; what they find is what
// measuring each text in turn finds: a wide amount in the middle, a text beyond ASCII, the
// running totals the totals wrote and those read as they were.
void TestEntryListView::largeDiaryMeasuredAsEntryByEntry()
{
    LedgerStore entries;
    for (int i = 0; i < 120'000; ++i) {
        PlayRecord r = usualEntry(u"00/02/27"_s);
        if (i == 61'234)
            r.field(Toshi) = u"12345678"_s;
        if (i == 30'001)
            r.field(Kokan) = u"１２３４５"_s;
        if (i == 99'999)
            r.field(Ymd) = u"2000/12/31"_s;
        if (i == 7)
            r.field(Syusi) = u"-9999999"_s;
        entries.append(r);
    }
    entries.setRuikei(5'000, -123'456'789);
    entries.setRuikei(80'000, 98'765);
    const QFont font = Fonts::msPGothic(9.75);
    EntryColumnFit fit(font);
    fit.include(entries, 0, entries.size() - 1, EntryColumnFit::Part::Amounts);

    EntryColumnFit plain(font);
    std::array<qreal, FieldCount> widest{};
    for (qsizetype row = 0; row < entries.size(); ++row) {
        for (const int c : {int(Ymd), int(Toshi), int(Kokan), int(Syusi), int(Ruikei)}) {
            const QByteArray text = entries.field(row, c).toUtf8();
            widest[std::size_t(c)] = std::max(widest[std::size_t(c)], plain.measure(text));
        }
    }
    for (const int c : {int(Ymd), int(Toshi), int(Kokan), int(Syusi), int(Ruikei)})
        QCOMPARE(fit.widest(c), widest[std::size_t(c)]);
    QCOMPARE(fit.widest(Ruikei), plain.measure("-123,456,789"));
    QVERIFY(fit.widest(Kokan) > plain.measure("12000"));
}

QTEST_MAIN(TestEntryListView)
#include "tst_entrylistview.moc"
