// The program's own build of the 表示 menu: the windows that show the year come from the
// analysis module, which is loaded only when one of them is first opened; a window made there
// shows the program's diary and follows its changes like one linked in; so does the report.
#include "ui/analysis/AnalysisMenu.h"
#include "ui/main/MainWindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

using namespace rokutama;
using namespace Qt::StringLiterals;

class TestAnalysisModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadedWhenFirstOpened();
    void sharesTheProgramsCode();
    void printsFromTheModule();
};

namespace {

bool moduleLoaded()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("rokutama-analysis.so");
}

// The text of the window's labels, one after the other.
QString labelTexts(const QWidget* w)
{
    QString all;
    for (const QLabel* label : w->findChildren<QLabel*>())
        all += label->text() + u'\n';
    return all;
}

} // namespace

void TestAnalysisModule::loadedWhenFirstOpened()
{
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    QVERIFY(!moduleLoaded());

    f.trigger("mnuStats");
    QVERIFY(moduleLoaded());
    QVERIFY(f.prompts.messages.isEmpty());
    auto* menu = frm.findChild<AnalysisMenu*>();
    QPointer<AnalysisWindow> stats = menu->window(AnalysisMenu::Statistics);
    QVERIFY(stats);
    QCOMPARE(stats->metaObject()->className(), "rokutama::FrmStats");
    QVERIFY(stats->isVisible());
    // data-example.dat: one entry of 2000/02/27, 5,000 in, 12,000 out.
    QVERIFY2(labelTexts(stats).contains(u"収支 7,000円"_s), qPrintable(labelTexts(stats)));

    f.registerEntry(u"00/02/28"_s, u"3000"_s, u"1000"_s, u"ABC"_s, u"XYZ"_s);
    QVERIFY2(labelTexts(stats).contains(u"収支 5,000円"_s), qPrintable(labelTexts(stats)));

    // A second window comes from the module already loaded; both go with the main window.
    f.trigger("mnuGraph");
    QPointer<AnalysisWindow> chart = menu->window(AnalysisMenu::Chart);
    QVERIFY(chart);
    QCOMPARE(chart->metaObject()->className(), "rokutama::FrmGraph");
    f.frm.reset();
    QVERIFY(!stats);
    QVERIFY(!chart);
}

void TestAnalysisModule::sharesTheProgramsCode()
{
    // The fixture sets the program's clock to 2000/02/27. A window made by the module reads
    // that clock, not one of its own: an empty diary's calendar shows January of 2000.
    MainWindowFixture f;
    FrmMain& frm = f.start();
    f.trigger("mnuCalendar");
    QVERIFY(moduleLoaded());
    QVERIFY(f.prompts.messages.isEmpty());
    AnalysisWindow* calendar = frm.findChild<AnalysisMenu*>()->window(AnalysisMenu::Calendar);
    QVERIFY(calendar);
    QCOMPARE(calendar->metaObject()->className(), "rokutama::FrmCalendar");
    auto* months = calendar->findChild<QComboBox*>();
    QVERIFY(months);
    QCOMPARE(months->currentText(), u"2000年1月"_s);
    // The windows' base class is the program's own: a window of the module is one of it.
    QVERIFY(qobject_cast<AnalysisWindow*>(calendar));
}

void TestAnalysisModule::printsFromTheModule()
{
    // The report is made by the module too (this build has no other way to make it).
    MainWindowFixture f;
    f.writeFile(u"2000.dat"_s, exampleBytes());
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"2000.dat"_s), {"ABC"}, {"XYZ"}));
    f.start();
    const QString pdf = f.path(u"2000.pdf"_s);
    f.prompts.fileNames.enqueue(pdf);
    f.trigger("mnuPdf");
    QVERIFY(moduleLoaded());
    QCOMPARE(f.prompts.messageTexts(), QStringList());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
}

QTEST_MAIN(TestAnalysisModule)
#include "tst_analysismodule.moc"
