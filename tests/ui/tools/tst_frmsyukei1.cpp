/*
 * Drives the totals window through its real buttons and reads the results back from its labels, so
 * summing, ranking, formatting and layout are checked together. A small diary is written once into
 * a shared LedgerStore, and each test gets a fresh window over it. Clicking CmdTenbetu fills the
 * shop side and CmdKishu the model side, ten rows each, best balance first. Two tests build a
 * second window of their own, with other name lists or another diary.
 */
#include "ledger/LedgerStore.h"
#include "ui/DialogChecks.h"
#include "ui/tools/FrmSyukei1.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace rokutama;
using namespace rokutama::testing;

namespace {

// Amounts go in as text, and the expected balance of an entry is kokan minus toshi: 10000 and
// 25000 give 15,000. Every entry has the same date, so the date cannot tell them apart.
void add(LedgerStore& store, const QString& shop, const QString& model, const QString& toshi,
         const QString& kokan)
{
    PlayRecord record;
    record.field(Ymd) = u"00/04/01"_s;
    record.field(Tenmei) = shop;
    record.field(Kishu) = model;
    record.field(Toshi) = toshi;
    record.field(Kokan) = kokan;
    record.field(Syusi) = u"999"_s; // never read: the balance is computed afresh
    store.append(record);
}

} // namespace

// Qt Test runs the test slots in the order they are declared, with init before and cleanup after
// each one. The store outlives the individual windows, so a test that appended to it would change
// the totals expected by those after it.
class TestFrmSyukei1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndControls();
    void accessibleNames();
    void gridRules();
    void shopRanking();
    void rowsBelowKeepTheirText();
    void modelRankingLeavesTheShopSide();
    void diaryWithoutListedNamesIsRanked();
    void balanceKeepsItsRightEdge();

private:
    // Result labels are found by object name plus a row number counted from 0, so rank 1 is row 0.
    // An unknown name gives null, which column reads through without a check.
    QLabel* label(const QString& name, int r) const
    {
        return w->findChild<QLabel*>(name + QString::number(r));
    }
    // Joins name and balance of each row as "name=balance", so one list comparison covers both
    // columns. A row with nothing shown becomes a bare "=".
    QStringList column(const QString& names, const QString& balances) const
    {
        QStringList rows;
        for (int r = 0; r < 10; ++r)
            rows.append(label(names, r)->text() + u'=' + label(balances, r)->text());
        return rows;
    }
    void click(const QString& name)
    {
        QTest::mouseClick(w->findChild<QPushButton*>(name), Qt::LeftButton);
    }

    LedgerStore store;
    // Ｄ店 is left out although the diary has an entry for it, which lets the tests see how an
    // unlisted name is ranked.
    const QStringList shops{u"Ａ店"_s, u"Ｂ店"_s, u"Ｃ店"_s};
    const QStringList models{u"M1"_s, u"M2"_s};
    FrmSyukei1* w = nullptr;
};

void TestFrmSyukei1::initTestCase()
{
    // Ａ店 has two entries under different models, so its total needs summing: 15,000 - 2,000 =
    // 13,000. The others give a loss, an exact zero and a small win, and their order here differs
    // from their rank order.
    add(store, u"Ａ店"_s, u"M1"_s, u"10000"_s, u"25000"_s);
    add(store, u"Ｂ店"_s, u"M2"_s, u"3000"_s, u"0"_s);
    add(store, u"Ｃ店"_s, u"M2"_s, u"5000"_s, u"5000"_s);
    add(store, u"Ａ店"_s, u"M2"_s, u"2000"_s, u"0"_s);
    add(store, u"Ｄ店"_s, u"M1"_s, u"0"_s, u"1000"_s);
}

void TestFrmSyukei1::init()
{
    w = new FrmSyukei1(store, shops, models);
    showExposed(w);
}

void TestFrmSyukei1::cleanup()
{
    delete w;
    w = nullptr;
}

void TestFrmSyukei1::windowAndControls()
{
    checkFixedCentredWindow(w, u"集計"_s, 8130, 5535);
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w->font().pointSizeF(), 9.75);

    // The rank numbers, two per row, and nothing shown yet.
    QStringList ranks;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        // The two rank columns are recognised by position: 360 / 15 = 24 and 4320 / 15 = 288
        // pixels.
        if (l->x() == 360 / 15 || l->x() == 4320 / 15)
            ranks.append(l->text());
    }
    // The order in which findChildren returns labels should not matter. The leading space sorts
    // before "1", so " 9" comes before "10" and the sorted list matches the one built below.
    ranks.sort();
    QStringList expected;
    for (const QString& rank :
         {u" 1"_s, u" 2"_s, u" 3"_s, u" 4"_s, u" 5"_s, u" 6"_s, u" 7"_s, u" 8"_s, u" 9"_s, u"10"_s})
        expected << rank << rank;
    QCOMPARE(ranks, expected);
    QCOMPARE(column(u"LblTen"_s, u"LblSyusi"_s), QStringList(10, u"="_s));
    QCOMPARE(column(u"LblKishu"_s, u"LblKsyusi"_s), QStringList(10, u"="_s));

    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdTenbetu"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdKishu"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"CmdCancel"_s);

    // The window is still read here and deleted in cleanup, so closing must hide it without
    // destroying it.
    click(u"CmdCancel"_s);
    QVERIFY(!w->isVisible());
}

void TestFrmSyukei1::gridRules()
{
    const QImage image = w->grab().toImage();
    const QColor ink = w->palette().color(QPalette::WindowText);
    // Positions are given in twips, 15 to a pixel, so y 4680 is read at pixel row 312.
    const auto at = [&](int x, int y) { return image.pixelColor(x / 15, y / 15); };
    for (const int x0 : {240, 4200}) {
        QCOMPARE(at(x0 + 150, 600), ink);
        QCOMPARE(at(x0 + 150, 960), ink);
        QCOMPARE(at(x0 + 150, 4680), ink);
        // Vertical rules are sampled at 4600, just above the bottom rule at 4680, so that rule
        // cannot be mistaken for them.
        for (const int x : {x0, x0 + 360, x0 + 2280, x0 + 3600})
            QCOMPARE(at(x, 4600), ink);
        // A point between two vertical rules must not be ink, otherwise a solidly filled area
        // would pass too.
        QVERIFY(at(x0 + 1500, 4600) != ink);
    }
}

void TestFrmSyukei1::shopRanking()
{
    click(u"CmdTenbetu"_s);
    // Ａ店 25000 - 10000 - 2000, Ｄ店 1000 (in no list, but in the diary), Ｃ店 0, Ｂ店 -3000.
    const QStringList expected = {u"Ａ店=13,000"_s, u"Ｄ店=1,000"_s, u"Ｃ店=0"_s, u"Ｂ店=-3,000"_s,
                                  u"="_s,           u"="_s,          u"="_s,      u"="_s,
                                  u"="_s,           u"="_s};
    QCOMPARE(column(u"LblTen"_s, u"LblSyusi"_s), expected);
    // A second click must start its sums from zero; adding to the old ones would show 26,000 for
    // Ａ店.
    click(u"CmdTenbetu"_s);
    QCOMPARE(column(u"LblTen"_s, u"LblSyusi"_s), expected);
}

void TestFrmSyukei1::rowsBelowKeepTheirText()
{
    // Puts text in all ten rows first, so a row the ranking leaves alone can be told from one it
    // clears.
    for (int r = 0; r < 10; ++r) {
        label(u"LblTen"_s, r)->setText(u"old"_s);
        label(u"LblSyusi"_s, r)->setText(u"1"_s);
    }
    click(u"CmdTenbetu"_s);
    // Four shops are ranked, so rows 4 to 9 keep "old=1". Skipping the first two rows leaves ranks
    // 3 and 4 and those six.
    QCOMPARE(column(u"LblTen"_s, u"LblSyusi"_s).mid(2),
             (QStringList{u"Ｃ店=0"_s, u"Ｂ店=-3,000"_s, u"old=1"_s, u"old=1"_s, u"old=1"_s,
                          u"old=1"_s, u"old=1"_s, u"old=1"_s}));
}

void TestFrmSyukei1::modelRankingLeavesTheShopSide()
{
    click(u"CmdTenbetu"_s);
    const QStringList shopSide = column(u"LblTen"_s, u"LblSyusi"_s);
    click(u"CmdKishu"_s);
    // M1: 15000 (Ｄ店's entry counts too: the model is listed); M2: -3000 - 2000 + 0.
    QCOMPARE(column(u"LblKishu"_s, u"LblKsyusi"_s).mid(0, 3),
             (QStringList{u"M1=16,000"_s, u"M2=-5,000"_s, u"="_s}));
    QCOMPARE(column(u"LblTen"_s, u"LblSyusi"_s), shopSide);
}

// A diary made on another computer, whose names are in none of this computer's lists.
void TestFrmSyukei1::diaryWithoutListedNamesIsRanked()
{
    // Both lists are empty, so the names shown can come from the diary alone. The lookups go
    // through this window because w is open as well, with labels of the same names.
    FrmSyukei1 window(store, {}, {});
    showExposed(&window);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(window.findChild<QPushButton*>(u"CmdTenbetu"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(u"CmdKishu"_s), Qt::LeftButton);
    QStringList shown;
    for (const char* side : {"LblTen", "LblSyusi", "LblKishu", "LblKsyusi"})
        for (int r = 0; r < 4; ++r)
            shown.append(
                window.findChild<QLabel*>(QLatin1StringView(side) + QString::number(r))->text());
    // The texts are gathered column by column, four rows each. There are two models, so the last
    // two places of both model columns are empty.
    QCOMPARE(shown, (QStringList{u"Ａ店"_s, u"Ｄ店"_s, u"Ｃ店"_s, u"Ｂ店"_s, u"13,000"_s,
                                 u"1,000"_s, u"0"_s, u"-3,000"_s, u"M1"_s, u"M2"_s, QString(),
                                 QString(), u"16,000"_s, u"-5,000"_s, QString(), QString()}));
}

// A balance label sizes itself to its text and keeps its right edge at left + 60 twips.
void TestFrmSyukei1::balanceKeepsItsRightEdge()
{
    LedgerStore wide;
    // 2147483648 is one more than a signed 32-bit integer can hold, so the amount has to be read
    // and summed in a wider type. T ranks first with 7, and the model total is -2,147,483,648 + 7
    // = -2,147,483,641.
    add(wide, u"S"_s, u"M"_s, u"2147483648"_s, u"0"_s);
    add(wide, u"T"_s, u"M"_s, u"0"_s, u"7"_s);
    FrmSyukei1 window(wide, {u"S"_s, u"T"_s}, {u"M"_s});
    showExposed(&window);
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(window.findChild<QPushButton*>(u"CmdTenbetu"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(u"CmdKishu"_s), Qt::LeftButton);

    // The first element spells out std::pair so that the type of the list can be deduced; the
    // second converts to it.
    for (const auto& [name, left] : {std::pair{u"LblSyusi"_s, 3675}, {u"LblKsyusi"_s, 7635}}) {
        for (int r = 0; r < 10; ++r) {
            const QLabel* balance = window.findChild<QLabel*>(name + QString::number(r));
            // QRect::right() is the last pixel inside the label, hence the + 1. The edges come to
            // (3675 + 60) / 15 = 249 and (7635 + 60) / 15 = 513, for empty labels as well as for
            // the longest number.
            QCOMPARE(balance->geometry().right() + 1, (left + 60) / 15);
            QCOMPARE(balance->y(), (1080 + 360 * r) / 15);
            QVERIFY(balance->alignment() & Qt::AlignRight);
            QVERIFY(balance->width() >= balance->fontMetrics().horizontalAdvance(balance->text()));
        }
    }
    QCOMPARE(window.findChild<QLabel*>(u"LblSyusi0"_s)->text(), u"7"_s);
    QCOMPARE(window.findChild<QLabel*>(u"LblSyusi1"_s)->text(), u"-2,147,483,648"_s);
    QCOMPARE(window.findChild<QLabel*>(u"LblKsyusi0"_s)->text(), u"-2,147,483,641"_s);
}

// Every result label is named by its side, rank and column, and then by what it shows; the
// fixed texts by their captions.
void TestFrmSyukei1::accessibleNames()
{
    for (int r = 0; r < 10; ++r) {
        const QString n = QString::number(r);
        const QString rank = QString::number(r + 1);
        QCOMPARE(w->findChild<QLabel*>(u"LblTen"_s + n)->accessibleName(),
                 u"店別 "_s + rank + u"位 店名"_s);
        QCOMPARE(w->findChild<QLabel*>(u"LblSyusi"_s + n)->accessibleName(),
                 u"店別 "_s + rank + u"位 収支"_s);
        QCOMPARE(w->findChild<QLabel*>(u"LblKishu"_s + n)->accessibleName(),
                 u"機種別 "_s + rank + u"位 機種名"_s);
        QCOMPARE(w->findChild<QLabel*>(u"LblKsyusi"_s + n)->accessibleName(),
                 u"機種別 "_s + rank + u"位 収支"_s);
    }
    click(u"CmdTenbetu"_s);
    click(u"CmdKishu"_s);
    // Row 1 is rank 2. Once a label shows something, its text follows the fixed part of the name,
    // so the name has to change with each ranking.
    QCOMPARE(w->findChild<QLabel*>(u"LblTen1"_s)->accessibleName(), u"店別 2位 店名 Ｄ店"_s);
    QCOMPARE(w->findChild<QLabel*>(u"LblSyusi3"_s)->accessibleName(), u"店別 4位 収支 -3,000"_s);
    QCOMPARE(w->findChild<QLabel*>(u"LblKishu0"_s)->accessibleName(), u"機種別 1位 機種名 M1"_s);
    QCOMPARE(w->findChild<QLabel*>(u"LblKsyusi1"_s)->accessibleName(), u"機種別 2位 収支 -5,000"_s);
    // No third model exists, so this name stays as it was before the click.
    QCOMPARE(w->findChild<QLabel*>(u"LblKishu2"_s)->accessibleName(), u"機種別 3位 機種名"_s);
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        // Rank numbers below 10 are padded with a space, so the text is trimmed before it is
        // looked for in the name.
        if (!l->text().isEmpty())
            QVERIFY2(l->accessibleName().contains(l->text().trimmed()), qPrintable(l->text()));
    }
    QCOMPARE(w->findChild<QPushButton*>(u"CmdTenbetu"_s)->accessibleName(), u"店別集計"_s);
    QCOMPARE(w->findChild<QPushButton*>(u"CmdCancel"_s)->accessibleName(), u"閉じる"_s);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestFrmSyukei1)
#include "tst_frmsyukei1.moc"
