// 店名・機種名の整理 through the main window's menu: what the window shows, applying as one
// change of the diary and of the name lists, undo and redo, the journal, and the bad inputs.
#include "MainWindowFixture.h"
#include "ui/tools/FrmNameTidy.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>

#include <functional>

using namespace rokutama;
using namespace Qt::StringLiterals;

using Steps = std::function<void(FrmNameTidy&)>;
Q_DECLARE_METATYPE(Steps)

namespace {

// Opens the window from the menu, runs `steps` in it, then presses 適用 or キャンセル.
void tidy(MainWindowFixture& f, const Steps& steps, bool apply = true)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FrmNameTidy*>(QApplication::activeModalWidget());
        QVERIFY(window);
        opened = true;
        steps(*window);
        auto* button = window->findChild<QPushButton*>(apply ? u"apply"_s : u"cancel"_s);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    f.trigger("mnuNameTidy");
    QVERIFY(opened);
}

void choose(FrmNameTidy& w, int kind, const QList<int>& rows)
{
    w.findChild<QTabWidget*>(u"kinds"_s)->setCurrentIndex(kind);
    QTableWidget* table = w.table(kind);
    table->clearSelection();
    for (const int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void press(FrmNameTidy& w, const char* button)
{
    QTest::mouseClick(w.findChild<QPushButton*>(QLatin1StringView(button)), Qt::LeftButton);
}

void typeName(FrmNameTidy& w, const QString& name)
{
    auto* box = w.findChild<QLineEdit*>(u"newName"_s);
    box->clear();
    box->insert(name);
}

QStringList column(const QTableWidget* table, int c)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts.append(table->item(r, c)->text());
    return texts;
}

QStringList column(const LedgerStore& store, int field)
{
    QStringList texts;
    for (qsizetype row = 0; row < store.size(); ++row)
        texts.append(store.field(row, field));
    return texts;
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// A saved diary of four entries: ABC twice on one day, ＡＢＣ, XYZ; models 海, 海 , 山. The
// lists are what registration learned, with OLD (no entry) added to the shops by hand.
void fourEntries(MainWindowFixture& f)
{
    f.writeFile(u"parafile"_s, parafileBytes({}, {"OLD"}, {}));
    f.start();
    f.registerEntry(u"00/02/01"_s, u"1000"_s, u"0"_s, u"ABC"_s, u"海"_s);
    f.registerEntry(u"00/02/01"_s, u"2000"_s, u"500"_s, u"ABC"_s, u"海 "_s);
    f.registerEntry(u"00/02/03"_s, u"3000"_s, u"9000"_s, u"ＡＢＣ"_s, u"山"_s);
    f.registerEntry(u"00/02/05"_s, u"4000"_s, u"0"_s, u"XYZ"_s);
    f.prompts.fileNames.enqueue(f.path(u"year.dat"_s));
    f.trigger("mwrite");
    f.prompts.reset();
}

// Merges ＡＢＣ into ABC and moves XYZ to the top of the shops; merges 海  into 海 and renames
// 山 to 山物語.
void mergeAndMove(FrmNameTidy& w)
{
    choose(w, 0, {1, 2}); // ABC and ＡＢＣ
    typeName(w, u"ABC"_s);
    press(w, "merge");
    choose(w, 0, {2}); // XYZ, now after ABC and OLD
    press(w, "moveUp");
    press(w, "moveUp");
    choose(w, 1, {0, 1});
    typeName(w, u"海"_s);
    press(w, "merge");
    choose(w, 1, {1});
    typeName(w, u"山物語"_s);
    press(w, "rename");
}

} // namespace

class TestNameTidyWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsNamesWithTheirUse();
    void applyingIsOneChangeUndoneWhole();
    void appliedNamesAreRecovered();
    void cancelChangesNothing();
    void badInput_data();
    void badInput();
};

void TestNameTidyWindow::showsNamesWithTheirUse()
{
    MainWindowFixture f;
    fourEntries(f);
    tidy(
        f,
        [](FrmNameTidy& w) {
            const QTableWidget* shops = w.table(0);
            QCOMPARE(column(shops, 0), (QStringList{u"OLD"_s, u"ABC"_s, u"ＡＢＣ"_s, u"XYZ"_s}));
            QCOMPARE(column(shops, 1), (QStringList{u"0"_s, u"2"_s, u"1"_s, u"1"_s}));
            QCOMPARE(column(shops, 2), (QStringList{u"0"_s, u"1"_s, u"1"_s, u"1"_s}));
            QCOMPARE(column(shops, 4),
                     (QStringList{{}, u"似た名前: 「ＡＢＣ」"_s, u"似た名前: 「ABC」"_s, {}}));
            // Choosing a name puts it into the box, ready to be changed.
            choose(w, 0, {3});
            QCOMPARE(w.findChild<QLineEdit*>(u"newName"_s)->text(), u"XYZ"_s);
            QCOMPARE(column(w.table(1), 4),
                     (QStringList{u"似た名前: 「海 」"_s, u"似た名前: 「海」"_s, {}}));
        },
        false);
}

void TestNameTidyWindow::applyingIsOneChangeUndoneWhole()
{
    MainWindowFixture f;
    fourEntries(f);
    FrmMain& frm = *f.frm;
    const QStringList before = f.diaryTexts();
    const QStringList shopsBefore = frm.shops(), modelsBefore = frm.models();
    QCOMPARE(frm.state().saveFlg, SaveFlag::Saved);

    QUndoStack* stack = frm.findChild<QUndoStack*>();
    const int steps = stack->count();
    tidy(f, mergeAndMove);
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.value(0).text));
    QCOMPARE(stack->count(), steps + 1);
    const QStringList after = f.diaryTexts();
    QCOMPARE(column(frm.ledger().store(), Tenmei),
             (QStringList{u"ABC"_s, u"ABC"_s, u"ABC"_s, u"XYZ"_s}));
    QCOMPARE(column(frm.ledger().store(), Kishu), (QStringList{u"海"_s, u"海"_s, u"山物語"_s, {}}));
    const QStringList shops = {u"XYZ"_s, u"OLD"_s, u"ABC"_s}, models = {u"海"_s, u"山物語"_s};
    QCOMPARE(frm.shops(), shops);
    QCOMPARE(frm.models(), models);
    QCOMPARE(comboItems(f.panel().shopBox()), shops);
    QCOMPARE(comboItems(f.panel().modelBox()), models);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    // Only the renamed entries changed: the other fields and the totals stay.
    QCOMPARE(after.constLast(), before.constLast());

    f.trigger("mundo");
    QCOMPARE(f.diaryTexts(), before);
    QCOMPARE(frm.shops(), shopsBefore);
    QCOMPARE(frm.models(), modelsBefore);
    QCOMPARE(comboItems(f.panel().shopBox()), shopsBefore);
    QCOMPARE(comboItems(f.panel().modelBox()), modelsBefore);
    QCOMPARE(stack->index(), steps); // one step, undone whole

    f.trigger("mredo");
    QCOMPARE(f.diaryTexts(), after);
    QCOMPARE(frm.shops(), shops);
    QCOMPARE(comboItems(f.panel().modelBox()), models);

    // Saved, the lists reach parafile in their new order.
    f.trigger("mwrite");
    const QByteArray para = f.readFile(u"parafile"_s);
    QVERIFY(para.contains("\r\n\"XYZ\"\r\n\"OLD\"\r\n\"ABC\"\r\n\"" + Sjis::modelMarker));
    QVERIFY(!para.contains("\x82\x60\x82\x61\x82\x62")); // ＡＢＣ is gone
}

void TestNameTidyWindow::appliedNamesAreRecovered()
{
    MainWindowFixture f;
    fourEntries(f);
    tidy(f, mergeAndMove);
    const QStringList after = f.diaryTexts();

    f.frm.reset(); // the run ends without saving and without its window being closed
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::Yes);
    f.start();
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.diaryTexts(), after);
}

void TestNameTidyWindow::cancelChangesNothing()
{
    MainWindowFixture f;
    fourEntries(f);
    const QStringList before = f.diaryTexts();
    const QStringList shops = f.frm->shops();
    const int steps = f.frm->findChild<QUndoStack*>()->count();
    tidy(f, mergeAndMove, false);
    QCOMPARE(f.diaryTexts(), before);
    QCOMPARE(f.frm->shops(), shops);
    QCOMPARE(f.frm->state().saveFlg, SaveFlag::Saved);
    QCOMPARE(f.frm->findChild<QUndoStack*>()->count(), steps);
}

void TestNameTidyWindow::badInput_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QString>("told");      // in the message shown; empty: none
    QTest::addColumn<QStringList>("shops"); // the shop names in the diary after 適用
    QTest::addColumn<QStringList>("list");  // the shop list after 適用
    const QStringList untouched = {u"ABC"_s, u"ABC"_s, u"ＡＢＣ"_s, u"XYZ"_s};
    const QStringList listed = {u"OLD"_s, u"ABC"_s, u"ＡＢＣ"_s, u"XYZ"_s};
    QTest::newRow("empty name") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {3});
        typeName(w, u"  "_s);
        press(w, "rename");
    }) << QList<QMessageBox::StandardButton>{}
                                << u"新しい名前を入力してください。"_s << untouched << listed;
    QTest::newRow("merge into itself") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {1});
        typeName(w, u"ABC"_s);
        press(w, "merge");
    }) << QList<QMessageBox::StandardButton>{}
                                       << u"自身にはまとめられません"_s << untouched << listed;
    QTest::newRow("rename to an existing name, declined")
        << Steps([](FrmNameTidy& w) {
               choose(w, 0, {2});
               typeName(w, u"ABC"_s);
               press(w, "rename");
           })
        << QList<QMessageBox::StandardButton>{QMessageBox::No}
        << u"「ABC」はすでにあります。「ＡＢＣ」を「ABC」にまとめますか？"_s << untouched << listed;
    QTest::newRow("rename to an existing name, merged")
        << Steps([](FrmNameTidy& w) {
               choose(w, 0, {2});
               typeName(w, u"ABC"_s);
               press(w, "rename");
           })
        << QList<QMessageBox::StandardButton>{QMessageBox::Yes} << u"すでにあります"_s
        << QStringList{u"ABC"_s, u"ABC"_s, u"ABC"_s, u"XYZ"_s}
        << QStringList{u"OLD"_s, u"ABC"_s, u"XYZ"_s};
    QTest::newRow("remove a used name")
        << Steps([](FrmNameTidy& w) {
               choose(w, 0, {0, 1});
               press(w, "remove");
           })
        << QList<QMessageBox::StandardButton>{}
        << u"「ABC」は2件の記録（1日）で使われているので、リストから外せません。"_s << untouched
        << listed;
    QTest::newRow("remove an unused name") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {0});
        press(w, "remove");
    }) << QList<QMessageBox::StandardButton>{}
                                           << QString() << untouched
                                           << QStringList{u"ABC"_s, u"ＡＢＣ"_s, u"XYZ"_s};
    QTest::newRow("a character the file cannot hold") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {3});
        typeName(w, u"XYZ😀"_s);
        press(w, "rename");
    }) << QList<QMessageBox::StandardButton>{} << u"ファイルに書けない文字"_s
                                                      << untouched << listed;
    QTest::newRow("a marker of the name list") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {3});
        typeName(w, u"機種ファイル"_s);
        press(w, "rename");
    }) << QList<QMessageBox::StandardButton>{} << u"区切り"_s
                                               << untouched << listed;
    QTest::newRow("rename with nothing chosen") << Steps([](FrmNameTidy& w) {
        choose(w, 0, {});
        typeName(w, u"Q"_s);
        press(w, "rename");
    }) << QList<QMessageBox::StandardButton>{} << u"一つだけ選んでください"_s
                                                << untouched << listed;
}

void TestNameTidyWindow::badInput()
{
    QFETCH(Steps, steps);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QString, told);
    QFETCH(QStringList, shops);
    QFETCH(QStringList, list);
    MainWindowFixture f;
    fourEntries(f);
    for (const QMessageBox::StandardButton answer : answers)
        f.prompts.answers.enqueue(answer);
    tidy(f, steps);
    if (told.isEmpty()) {
        QVERIFY(f.prompts.messages.isEmpty());
    } else {
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY2(f.prompts.messages[0].text.contains(told), qPrintable(f.prompts.messages[0].text));
    }
    QCOMPARE(column(f.frm->ledger().store(), Tenmei), shops);
    QCOMPARE(f.frm->shops(), list);
}

QTEST_MAIN(TestNameTidyWindow)
#include "tst_nametidy.moc"
