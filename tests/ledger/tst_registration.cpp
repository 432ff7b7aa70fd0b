#include "LedgerFixture.h"
#include "ledger/Money.h"
#include "ledger/Registration.h"

#include <QTest>

#include <limits>

using namespace rokutama;
using namespace rokutama::test;
using namespace Qt::StringLiterals;

namespace {

PanelTexts panel(const QString& ymd, const QString& toshi, const QString& kokan)
{
    PanelTexts p;
    p.ymd = ymd;
    p.toshi = toshi;
    p.kokan = kokan;
    return p;
}

// Everything registration may touch, to show that a refused entry touched nothing.
struct Snapshot {
    QList<PlayRecord> records;
    QStringList shops, models;
    EditFlag editFlg;
    qint32 ruikeiTotal;
    SaveFlag saveFlg;

    Snapshot(const Ledger& ledger, const QStringList& s, const QStringList& m,
             const DiaryState& state)
        : shops(s), models(m), editFlg(state.editFlg), ruikeiTotal(state.ruikeiTotal),
          saveFlg(state.saveFlg)
    {
        for (qsizetype i = 0; i < ledger.store().size(); ++i)
            records << ledger.store().record(i);
    }
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class TestRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkEntry_data();
    void checkEntry();
    void registration_data();
    void registration();
    void refusedRegistrationChangesNothing_data();
    void refusedRegistrationChangesNothing();
    void registrationLearnsNames();
    void learnName_data();
    void learnName();
    void modifyRemovesEverySelectedEntry();
    void modifyWithClickedEntryDeselected();
    void deleteSelected_data();
    void deleteSelected();
};

void TestRegistration::checkEntry_data()
{
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<EntryCheck>("check");
    QTest::newRow("date and investment empty: date first")
        << QString() << QString() << EntryCheck::DateEmpty;
    QTest::newRow("no such day") << u"00/02/30"_s << u"5000"_s << EntryCheck::DateInvalid;
    QTest::newRow("slashes only") << u"////////"_s << u"5000"_s << EntryCheck::DateInvalid;
    QTest::newRow("invalid date before empty investment")
        << u"2/27"_s << QString() << EntryCheck::DateInvalid;
    QTest::newRow("investment empty") << u"00/02/27"_s << QString() << EntryCheck::ToshiEmpty;
    QTest::newRow("ok") << u"0/2/7"_s << u"5000"_s << EntryCheck::Ok;
}

void TestRegistration::checkEntry()
{
    QFETCH(QString, ymd);
    QFETCH(QString, toshi);
    QFETCH(EntryCheck, check);
    QCOMPARE(rokutama::checkEntry(panel(ymd, toshi, u"0"_s)), check);
}

void TestRegistration::registration_data()
{
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<QString>("kokan");
    QTest::addColumn<QString>("syusi");
    QTest::addColumn<qint32>("ruikeiTotal"); // before: 1000

    QTest::newRow("loss") << u"00/02/27"_s << u"5000"_s << u"0"_s << u"-5000"_s << -4000;
    QTest::newRow("win") << u"00/02/27"_s << u"5000"_s << u"12000"_s << u"7000"_s << 8000;
    QTest::newRow("2.5 to even") << u"00/02/27"_s << u"0"_s << u"2.5"_s << u"2"_s << 1002;
    QTest::newRow("3.5 to even") << u"00/02/27"_s << u"0"_s << u"3.5"_s << u"4"_s << 1004;
    QTest::newRow("rounded once") << u"00/02/27"_s << u"0.5"_s << u"3.5"_s << u"3"_s << 1003;
    QTest::newRow("date kept as typed") << u"0/2/7"_s << u"100"_s << u"0"_s << u"-100"_s << 900;
    QTest::newRow("full-width exchange kept as typed")
        << u"00/02/27"_s << u"5000"_s << u"１２０００"_s << u"7000"_s << 8000;
}

void TestRegistration::registration()
{
    QFETCH(QString, ymd);
    QFETCH(QString, toshi);
    QFETCH(QString, kokan);
    QFETCH(QString, syusi);
    QFETCH(qint32, ruikeiTotal);

    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, u"before"_s),
                            makeEntry(u"00/12/31"_s, u"1"_s, u"0"_s, u"after"_s)}));
    QStringList shops, models;
    DiaryState state;
    state.ruikeiTotal = 1000;
    PanelTexts p = panel(ymd, toshi, kokan);
    p.tenmei = u"ﾏﾙﾊﾝ"_s;
    p.daiban = u"123"_s;
    p.kishu = u"CR海物語"_s;
    p.yuryo = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    p.memo = u"一行目\r\n二行目"_s;

    const auto result = registerEntry(ledger, shops, models, state, p);
    QVERIFY(result.registered);
    QCOMPARE(result.row, 1); // between the January and the December entry
    QCOMPARE(state.ruikeiTotal, ruikeiTotal);
    QCOMPARE(state.saveFlg, SaveFlag::Changed);
    QCOMPARE(state.editFlg, EditFlag::NewEntry);
    QVERIFY(!result.deleted.removedAny);

    const PlayRecord stored = ledger.store().record(1);
    const QStringList expected{
        ymd,      p.tenmei, toshi,  kokan,  syusi,  Money::grouped(ruikeiTotal),
        p.daiban, p.kishu,  u"1"_s, u"2"_s, u"3"_s, u"4"_s,
        u"5"_s,   p.memo};
    QCOMPARE(QStringList(stored.fields.begin(), stored.fields.end()), expected);
}

void TestRegistration::refusedRegistrationChangesNothing_data()
{
    QTest::addColumn<QString>("ymd");
    QTest::addColumn<QString>("toshi");
    QTest::addColumn<QString>("kokan");
    QTest::addColumn<qint32>("ruikeiTotal");

    QTest::newRow("exchange with yen") << u"00/02/27"_s << u"5000"_s << u"1000円"_s << 0;
    QTest::newRow("investment not a number") << u"00/02/27"_s << u"5,00"_s << u"0"_s << 0;
    QTest::newRow("exchange empty") << u"00/02/27"_s << u"5000"_s << QString() << 0;
    QTest::newRow("balance beyond int32") << u"00/02/27"_s << u"-1"_s << u"2147483647"_s << 0;
    QTest::newRow("ruikeiTotal beyond int32")
        << u"00/02/27"_s << u"0"_s << u"1"_s << std::numeric_limits<qint32>::max();
    QTest::newRow("ruikeiTotal below int32")
        << u"00/02/27"_s << u"1"_s << u"0"_s << std::numeric_limits<qint32>::min();
    QTest::newRow("not a date") << u"00/02/30"_s << u"5000"_s << u"0"_s << 0;
}

void TestRegistration::refusedRegistrationChangesNothing()
{
    QFETCH(QString, ymd);
    QFETCH(QString, toshi);
    QFETCH(QString, kokan);
    QFETCH(qint32, ruikeiTotal);

    // Edit mode with a selected entry, so that a premature delete would show.
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, u"a"_s),
                            makeEntry(u"00/01/06"_s, u"1"_s, u"0"_s, u"b"_s)}));
    QStringList shops{u"ﾏﾙﾊﾝ"_s}, models;
    DiaryState state;
    state.editFlg = EditFlag::Modifying;
    state.saveFlg = SaveFlag::Saved;
    state.ruikeiTotal = ruikeiTotal;
    PanelTexts p = panel(ymd, toshi, kokan);
    p.tenmei = u"新しい店"_s;
    p.kishu = u"新しい機種"_s;

    const Snapshot before(ledger, shops, models, state);
    const auto result = registerEntry(ledger, shops, models, state, p, {1});
    QVERIFY(!result.registered);
    QCOMPARE(result.row, -1);
    QVERIFY(Snapshot(ledger, shops, models, state) == before);
}

void TestRegistration::registrationLearnsNames()
{
    Ledger ledger;
    QStringList shops{u"ﾏﾙﾊﾝ"_s}, models{u"CR海物語"_s};
    DiaryState state;

    PanelTexts p = panel(u"00/02/27"_s, u"5000"_s, u"0"_s);
    p.tenmei = u"ﾏﾙﾊﾝ"_s;
    p.kishu = u"CR花満開"_s;
    auto result = registerEntry(ledger, shops, models, state, p);
    QVERIFY(result.registered);
    QVERIFY(!result.shopLearned);
    QVERIFY(result.modelLearned);
    QCOMPARE(shops, QStringList{u"ﾏﾙﾊﾝ"_s});
    QCOMPARE(models, (QStringList{u"CR海物語"_s, u"CR花満開"_s}));

    p.tenmei.clear();
    p.kishu.clear();
    result = registerEntry(ledger, shops, models, state, p);
    QVERIFY(result.registered);
    QVERIFY(!result.shopLearned && !result.modelLearned);
    QCOMPARE(shops.size(), 1);
    QCOMPARE(models.size(), 2);
    QCOMPARE(ledger.store().field(result.row, Tenmei), QString());
}

void TestRegistration::learnName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("learned");
    QTest::newRow("equal item") << u"Abc"_s << false;
    QTest::newRow("equal last item") << u"ﾏﾙﾊﾝ"_s << false;
    QTest::newRow("other case") << u"abc"_s << true;
    QTest::newRow("trailing blank") << u"ﾏﾙﾊﾝ "_s << true;
    QTest::newRow("full-width against half-width") << u"マルハン"_s << true;
    QTest::newRow("full-width letters") << u"Ａｂｃ"_s << true;
    QTest::newRow("empty") << QString() << false;
}

void TestRegistration::learnName()
{
    QFETCH(QString, text);
    QFETCH(bool, learned);
    const QStringList given{u"Abc"_s, u"ﾊﾟｰﾗｰ"_s, u"ﾏﾙﾊﾝ"_s};
    QStringList list = given;
    QCOMPARE(rokutama::learnName(list, text), learned);
    QCOMPARE(list, learned ? given + QStringList{text} : given);
}

void TestRegistration::modifyRemovesEverySelectedEntry()
{
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, u"a"_s),
                            makeEntry(u"00/01/10"_s, u"1"_s, u"0"_s, u"b"_s),
                            makeEntry(u"00/02/10"_s, u"1"_s, u"0"_s, u"c"_s),
                            makeEntry(u"00/03/01"_s, u"1"_s, u"0"_s, u"d"_s)}));
    QStringList shops, models;
    DiaryState state;
    state.editFlg = EditFlag::Modifying;
    PanelTexts p = panel(u"00/02/20"_s, u"1000"_s, u"0"_s);
    p.memo = u"edited"_s;

    const auto result = registerEntry(ledger, shops, models, state, p, {0, 2});
    QVERIFY(result.registered);
    QVERIFY(result.deleted.removedAny);
    QVERIFY(!result.deleted.nothingSelected);
    QCOMPARE(state.editFlg, EditFlag::NewEntry);
    QCOMPARE(state.saveFlg, SaveFlag::Changed);
    // The modified entry goes to the place of its date, not to the end.
    QCOMPARE(column(ledger.store(), Memo), (QStringList{u"b"_s, u"edited"_s, u"d"_s}));
    QCOMPARE(result.row, 1);
}

void TestRegistration::modifyWithClickedEntryDeselected()
{
    Ledger ledger;
    ledger.replace(storeOf({makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, u"a"_s)}));
    QStringList shops, models;
    DiaryState state;
    state.editFlg = EditFlag::Modifying; // clicked, then deselected with a second Ctrl-click
    const PlayRecord clicked = ledger.store().record(0);
    PanelTexts p = panel(clicked.field(Ymd), clicked.field(Toshi), clicked.field(Kokan));
    p.memo = clicked.field(Memo);

    const auto result = registerEntry(ledger, shops, models, state, p);
    QVERIFY(result.registered);
    QVERIFY(!result.deleted.removedAny);
    QVERIFY(!result.deleted.nothingSelected); // no message in edit mode
    QCOMPARE(state.editFlg, EditFlag::NewEntry);
    QCOMPARE(column(ledger.store(), Memo), (QStringList{u"a"_s, u"a"_s}));
    QCOMPARE(result.row, 1); // after the entry of the same date
}

void TestRegistration::deleteSelected_data()
{
    QTest::addColumn<QString>("selection"); // one character per entry, 'x' selected
    QTest::addColumn<EditFlag>("editFlg");
    QTest::addColumn<QString>("kept"); // memos of the entries left
    QTest::addColumn<bool>("nothingSelected");

    QTest::newRow("empty ledger") << u""_s << EditFlag::NewEntry << u""_s << true;
    QTest::newRow("nothing selected") << u"...."_s << EditFlag::NewEntry << u"abcd"_s << true;
    QTest::newRow("nothing selected in edit mode")
        << u"...."_s << EditFlag::Modifying << u"abcd"_s << false;
    QTest::newRow("runs") << u"x.xx.x"_s << EditFlag::NewEntry << u"be"_s << false;
    QTest::newRow("all") << u"xxx"_s << EditFlag::NewEntry << u""_s << false;
    QTest::newRow("selected in edit mode") << u".x."_s << EditFlag::Modifying << u"ac"_s << false;
}

void TestRegistration::deleteSelected()
{
    QFETCH(QString, selection);
    QFETCH(EditFlag, editFlg);
    QFETCH(QString, kept);
    QFETCH(bool, nothingSelected);

    QList<PlayRecord> records;
    for (int i = 0; i < selection.size(); ++i)
        records << makeEntry(u"00/01/05"_s, u"1"_s, u"0"_s, QString(QChar(u'a' + i)));
    Ledger ledger;
    ledger.replace(storeOf(records));
    QList<qsizetype> selected;
    for (int i = 0; i < selection.size(); ++i)
        if (selection.at(i) == u'x')
            selected.append(i);
    DiaryState state;
    state.editFlg = editFlg;
    state.saveFlg = SaveFlag::Saved;

    const auto result = rokutama::deleteSelected(ledger, state, selected);
    QCOMPARE(result.nothingSelected, nothingSelected);
    QCOMPARE(result.removedAny, kept.size() != selection.size());
    QCOMPARE(column(ledger.store(), Memo).join(QString()), kept);
    QCOMPARE(state.editFlg, EditFlag::NewEntry);
    QCOMPARE(state.saveFlg, SaveFlag::Changed);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
