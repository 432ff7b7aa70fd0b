// While a large file is read or saved, nothing the user does reaches the program: the diary
// that is written is the one shown, a read replaces exactly the diary the user agreed to
// replace, and the progress window cannot be dismissed.
#include "MainWindowFixture.h"
#include "ui/main/FileProgress.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QToolBar>
#include <QtTest/qtestspontaneevent.h>

using namespace rokutama;
using namespace Qt::StringLiterals;

namespace {

// A file of `count` plain entries, large enough for the progress window to come up.
QByteArray bigDiary(int count)
{
    QByteArray out = '"' + Sjis::header + "\"\r\n";
    const QByteArray record = "\"00/01/05\",\"ABC\",\"5000\",\"12000\",\"7000\",\"7000\",\"123\","
                              "\"XYZ\",\"125\",\"131\",\"\",\"\",\"\",\"\"\r\n";
    out.reserve(out.size() + record.size() * count);
    for (int i = 0; i < count; ++i)
        out += record;
    return out;
}
constexpr int BigCount = 140000; // about 10 MB

void closeAsTheWindowSystemWould(QWidget* w)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(w, &close);
}

// Plays a slow disk: the first report waits until the progress window is due, the next one
// tries everything a user might do while the window shows.
class SlowDisk {
public:
    explicit SlowDisk(MainWindowFixture& f) : m_f(f)
    {
        FileProgress::setSlowDevice([this](FileProgress& progress) { step(progress); });
    }
    ~SlowDisk() { FileProgress::setSlowDevice({}); }

    bool tried = false;
    bool dialogStayed = false;

private:
    void step(FileProgress& progress)
    {
        QProgressDialog* dialog = progress.dialog();
        if (tried || !dialog)
            return;
        if (!dialog->isVisible()) {
            QTest::qWait(FileProgress::MinimumDurationMs + 100);
            return;
        }
        tried = true;
        FrmMain& frm = *m_f.frm;
        EntryPanel& panel = m_f.panel();
        QTest::keyClick(dialog, Qt::Key_Escape);
        closeAsTheWindowSystemWould(dialog);
        closeAsTheWindowSystemWould(&frm);
        frm.close();
        QTest::keyClicks(panel.dateBox(), u"00/03/01"_s);
        QTest::keyClicks(panel.investmentBox(), u"1000"_s);
        QTest::mouseClick(panel.registerButton(), Qt::LeftButton);
        QTest::keyClick(&frm, Qt::Key_F, Qt::AltModifier);
        for (int index : {1, 2, 3, 5, 7})
            QTest::mouseClick(frm.mainToolBar()->widgetForAction(frm.toolbarButton(index)),
                              Qt::LeftButton);
        // The commands themselves refuse to start, however they are reached.
        panel.registerButton()->click();
        m_f.trigger("mwrite");
        frm.openDiary();
        m_f.trigger("new");
        frm.askToEnd();
        m_f.trigger("wdel");
        QCoreApplication::processEvents();
        dialogStayed = dialog->isVisible();
    }

    MainWindowFixture& m_f;
};

} // namespace

class TestBusyFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingReachesTheWindowDuringASave();
    void nothingReachesTheWindowDuringARead();
    void aSaveDoesNotCountForChangesMadeMeanwhile();
    void progressWindowIsDrawnWhenItShows();
};

void TestBusyFiles::nothingReachesTheWindowDuringASave()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, bigDiary(BigCount));
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {"ABC"}, {"XYZ"}));
    FrmMain& frm = f.start();
    QCOMPARE(frm.ledger().rowCount(), BigCount);
    f.registerEntry(u"00/02/27"_s, u"5000"_s, u"3000"_s);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
    f.prompts.reset();

    SlowDisk disk(f);
    f.trigger("mwrite");
    QVERIFY(disk.tried);
    QVERIFY(disk.dialogStayed);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"保存しました。"_s});
    QVERIFY(f.prompts.fileDialogs.isEmpty());
    QVERIFY(f.prompts.beeps > 0);
    QVERIFY(frm.isVisible());
    QCOMPARE(frm.ledger().rowCount(), BigCount + 1);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Saved);
    // The file holds exactly the diary that was shown when the save began.
    const DataFile::ReadResult back = DataFile::read(f.path(u"year.dat"_s));
    QCOMPARE(back.entries.size(), BigCount + 1);
    QVERIFY(back.complete);
}

void TestBusyFiles::nothingReachesTheWindowDuringARead()
{
    MainWindowFixture f;
    f.writeFile(u"big.dat"_s, bigDiary(BigCount));
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    f.prompts.reset();
    f.prompts.answers.enqueue(QMessageBox::No); // drop the entry registered above
    f.prompts.fileNames.enqueue(f.path(u"big.dat"_s));

    SlowDisk disk(f);
    f.trigger("mread");
    QVERIFY(disk.tried);
    QVERIFY(disk.dialogStayed);
    QCOMPARE(f.prompts.messageTexts(), QStringList{u"ﾃﾞｰﾀの保存を行いますか？"_s});
    QCOMPARE(f.prompts.fileDialogs.size(), 1);
    QVERIFY(frm.isVisible());
    QCOMPARE(frm.ledger().rowCount(), BigCount);
    QCOMPARE(frm.state().dataFile, f.path(u"big.dat"_s));
    QCOMPARE(f.panel().dateBox()->text(), u"00/02/27"_s);
    QCOMPARE(f.panel().investmentBox()->text(), QString());
}

// However a change might slip in, the diary is marked saved only when the file holds it.
void TestBusyFiles::aSaveDoesNotCountForChangesMadeMeanwhile()
{
    MainWindowFixture f;
    f.writeFile(u"year.dat"_s, bigDiary(BigCount));
    f.writeFile(u"parafile"_s, parafileBytes(f.path(u"year.dat"_s), {}, {}));
    FrmMain& frm = f.start();
    f.registerEntry(u"00/02/27"_s, u"5000"_s);
    bool changed = false;
    FileProgress::setSlowDevice([&](FileProgress&) {
        if (changed)
            return;
        changed = true;
        DiaryState& state = const_cast<DiaryState&>(frm.state());
        ++state.changeCount;
    });
    f.trigger("mwrite");
    FileProgress::setSlowDevice({});
    QVERIFY(changed);
    QCOMPARE(frm.state().saveFlg, SaveFlag::Changed);
}

// On a slow disk the thread is busy until the next report, so nothing is drawn then: the
// window's text and bar must be on the screen the moment it shows. What the window system
// holds of it is grabbed right then, before any event is taken. A window system that asks for
// a window's contents once it is shown (X) is needed to see it: under the offscreen platform
// the test runs itself again in a virtual X screen.
void TestBusyFiles::progressWindowIsDrawnWhenItShows()
{
    if (QGuiApplication::platformName() == u"offscreen"_s) {
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty())
            QSKIP("needs an X screen: xvfb-run is not installed");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(u"xvfb-run"_s, {u"-a"_s, u"-s"_s, u"-screen 0 1280x800x24"_s,
                                    QCoreApplication::applicationFilePath(),
                                    u"progressWindowIsDrawnWhenItShows"_s});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitCode() == 0 && out.contains("PASS   : TestBusyFiles::progressWindow"),
                 out.constData());
        return;
    }
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage seen;
    QRect labelArea, barArea;
    FileProgress::setSlowDevice([&](FileProgress& progress) {
        QProgressDialog* dialog = progress.dialog();
        if (!dialog->isVisible()) {
            QThread::msleep(FileProgress::MinimumDurationMs + 100); // busy, taking no events
            return;
        }
        if (!seen.isNull())
            return;
        seen = dialog->screen()->grabWindow(dialog->winId()).toImage();
        const QLabel* label = dialog->findChild<QLabel*>();
        const QProgressBar* bar = dialog->findChild<QProgressBar*>();
        labelArea = QRect(label->mapTo(dialog, QPoint()), label->size());
        barArea = QRect(bar->mapTo(dialog, QPoint()), bar->size());
    });
    {
        FileProgress progress(&window, u"/some/folder/year.dat"_s);
        const DataFile::Progress report = progress.callback();
        for (qint64 done = 0; done <= 10 && seen.isNull(); ++done)
            report(done * 100, 1000);
    }
    FileProgress::setSlowDevice({});
    QVERIFY2(!seen.isNull(), "the progress window never showed");
    // The label's text: pixels of more than one colour where it stands; the bar: its filled
    // part in another colour than its empty part.
    const auto colours = [&](const QRect& area) {
        QSet<QRgb> found;
        const QRect in = area.intersected(seen.rect());
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x)
                found.insert(seen.pixel(x, y));
        return found.size();
    };
    QVERIFY2(colours(labelArea) > 1, "the label is not drawn");
    QVERIFY2(colours(barArea) > 2, "the bar is not drawn");
}

QTEST_MAIN(TestBusyFiles)
#include "tst_busyfiles.moc"
