// The menu items and toolbar buttons, and the windows opened from the menus.
#include "MainWindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// Runs `inside` on the modal window that the next exec() shows, then closes that window.
void onNextModal(std::function<void(QDialog*)> inside)
{
    QTimer::singleShot(0, [inside] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        inside(dialog);
        dialog->reject();
    });
}

} // namespace

class TestMenuCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolbarButtonDoesWhatMenuItemDoes_data();
    void toolbarButtonDoesWhatMenuItemDoes();
    void borderLineProbabilityReachesExpectationTable();
    void oneHelpWindowThatEndsWithProgram();
};

void TestMenuCommands::toolbarButtonDoesWhatMenuItemDoes_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("item"); // the menu item's name
    QTest::newRow("1 new") << 1 << QByteArray("new");
    QTest::newRow("2 open") << 2 << QByteArray("mread");
    QTest::newRow("3 save") << 3 << QByteArray("mwrite");
    QTest::newRow("5 delete") << 5 << QByteArray("wdel");
    QTest::newRow("7 exit") << 7 << QByteArray("syuryo");
}

void TestMenuCommands::toolbarButtonDoesWhatMenuItemDoes()
{
    QFETCH(int, button);
    QFETCH(QByteArray, item);
    // What a command leaves behind: the prompts it raised, the diary and the files.
    auto run = [](bool viaToolbar, int button, const QByteArray& item) {
        MainWindowFixture f;
        FrmMain& frm = f.start();
        f.registerEntry(u"00/02/27"_s, u"5000"_s);
        f.writeFile(u"other.dat"_s, '"' + Sjis::header + "\"\r\n");
        f.prompts.reset();
        f.prompts.answers.enqueue(QMessageBox::No);
        f.prompts.answers.enqueue(QMessageBox::No);
        f.prompts.fileNames.enqueue(f.path(u"other.dat"_s));
        if (viaToolbar) {
            QWidget* tool = frm.mainToolBar()->widgetForAction(frm.toolbarButton(button));
            QTest::mouseClick(tool, Qt::LeftButton);
        } else {
            f.trigger(item.constData());
        }
        QStringList trace = f.prompts.messageTexts();
        for (const TestPrompts::FileDialog& d : f.prompts.fileDialogs)
            trace.append(d.save ? u"save dialog"_s : u"open dialog"_s);
        trace << QString::number(f.prompts.beeps) << QString::number(frm.ledger().rowCount())
              << QString::number(int(frm.state().saveFlg)) << frm.state().dataFile
              << frm.statusPanel(4)->text() << QString::number(frm.isVisible())
              << QString::number(f.exists(u"parafile"_s));
        for (QString& step : trace) // the temporary folders differ between the two runs
            step.replace(f.dir.path(), u"<folder>"_s);
        return trace;
    };
    const QStringList viaToolbar = run(true, button, item);
    const QStringList viaMenu = run(false, button, item);
    QCOMPARE(viaToolbar, viaMenu);
    // The commands differ from one another.
    QVERIFY(viaToolbar != run(false, button == 1 ? 5 : 1, button == 1 ? "wdel" : "new"));
}

void TestMenuCommands::borderLineProbabilityReachesExpectationTable()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    const QString ritu = u"1/319.6"_s;
    onNextModal([&](QDialog*) {});
    f.trigger("mnuborder");
    QCOMPARE(frm.borderHitText(), QString()); // nothing entered: nothing remembered

    onNextModal([&](QDialog* border) {
        for (QLineEdit* box : border->findChildren<QLineEdit*>())
            box->setText(ritu);
    });
    f.trigger("mnuborder");
    QCOMPARE(frm.borderHitText(), ritu);

    QStringList kitaiTexts;
    onNextModal([&](QDialog* kitai) {
        for (QLineEdit* box : kitai->findChildren<QLineEdit*>())
            kitaiTexts.append(box->text());
    });
    f.trigger("mnuKitai");
    QVERIFY2(kitaiTexts.contains(ritu), qPrintable(kitaiTexts.join(u'|')));

    // The aggregation only reads.
    f.registerEntry(u"00/02/27"_s, u"5000"_s, {}, u"ABC"_s);
    bool shown = false;
    onNextModal([&](QDialog*) { shown = true; });
    f.trigger("mnuSyukei");
    QVERIFY(shown);
    QCOMPARE(frm.ledger().rowCount(), 1);
    QCOMPARE(frm.shops(), QStringList{u"ABC"_s});
}

void TestMenuCommands::oneHelpWindowThatEndsWithProgram()
{
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.trigger("help");
    f.trigger("help");
    QList<QPointer<QDialog>> helps;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != &frm && qobject_cast<QDialog*>(w))
            helps.append(QPointer<QDialog>(static_cast<QDialog*>(w)));
    }
    QCOMPARE(helps.size(), 1);
    QVERIFY(!helps[0]->isModal());
    f.prompts.answers.enqueue(QMessageBox::Yes);
    f.trigger("syuryo");
    QVERIFY(!frm.isVisible());
    QTRY_VERIFY(!helps[0] || !helps[0]->isVisible());
}

QTEST_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
