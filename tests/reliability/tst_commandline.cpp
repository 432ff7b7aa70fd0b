// The built program's command line: --help and --version answer without any window or
// display, Qt's own options are left to Qt, a wrong command line is refused with the option
// named whole, and a second start with a file hands the file to the copy that is running and
// ends at once.

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int TimeoutMs = 30000;

QProcessEnvironment environment(const QString& runtimeFolder, bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    if (display)
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder);
    // Every place a copy may hold its lock is the test's own, so that no other copy (another
    // test's, the user's) is taken for a running one.
    env.insert(u"XDG_CACHE_HOME"_s, runtimeFolder + u"/cache"_s);
    env.insert(u"TMPDIR"_s, runtimeFolder + u"/tmp"_s);
    QDir(runtimeFolder).mkpath(u"tmp"_s);
    // The journal and the settings of the copies started here stay out of the user's own.
    env.insert(u"XDG_DATA_HOME"_s, runtimeFolder + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, runtimeFolder + u"/config"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return env;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
    void qtOptionsStartTheWindow_data();
    void qtOptionsStartTheWindow();
    void secondStartHandsItsFileOver_data();
    void secondStartHandsItsFileOver();
};

void TestCommandLine::answersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Without a file the program opens the file saved last (the one the name-list file names).
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"最後に保存したデータファイル"_s
                            << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << u"--version"_s << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0
                               << u"ロクタマ version " ROKUTAMA_VERSION ""_s << QString();
    QTest::newRow("unknown option")
        << QStringList{u"--frobnicate"_s} << 2 << QString() << u"frobnicate"_s;
    QTest::newRow("unknown single-dash word")
        << QStringList{u"-frob"_s} << 2 << QString() << u"'frob'"_s;
    QTest::newRow("Qt's options beside --version")
        << QStringList{u"-style"_s,    u"Fusion"_s,   u"--platform"_s,
                       u"offscreen"_s, u"-reverse"_s, u"--version"_s}
        << 0 << u"ロクタマ version "_s << QString();
    QTest::newRow("Qt's options beside -h")
        << QStringList{u"--style=Fusion"_s, u"-display"_s, u":0"_s, u"-h"_s} << 0 << u"[ファイル]"_s
        << QString();
    QTest::newRow("two files") << QStringList{u"a.dat"_s, u"b.dat"_s} << 2 << QString()
                               << u"一つだけ"_s;
}

void TestCommandLine::answersWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(environment(runtime.path(), false));
    program.start(QStringLiteral(ROKUTAMA_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(TimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

// Qt takes its own options (the offscreen platform is asked for by -platform alone here), and
// the program runs its window.
void TestCommandLine::qtOptionsStartTheWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-platform -style -reverse")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s, u"Fusion"_s, u"-reverse"_s};
    QTest::newRow("--platform --style=")
        << QStringList{u"--platform"_s, u"offscreen"_s, u"--style=Fusion"_s};
    QTest::newRow("-platform -style=")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-style=Fusion"_s};
}

void TestCommandLine::qtOptionsStartTheWindow()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir runtime;
    QProcess program;
    program.setProcessEnvironment(environment(runtime.path(), false));
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start(QStringLiteral(ROKUTAMA_EXECUTABLE), arguments);
    QVERIFY(program.waitForStarted(TimeoutMs));
    // Its hand-over socket is made once the window is being made.
    const QString socket = runtime.filePath(u"rokutama.lock.socket"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || program.state() != QProcess::Running,
                             TimeoutMs);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.state() == QProcess::Running, qPrintable(err));
    program.kill();
    program.waitForFinished(TimeoutMs);
}

// Without the hand-over the second copy would wait in its "already running" message box,
// which nobody answers on the offscreen platform. The first copy opens the file it is handed,
// as the list of recent files shows, whatever bytes its path holds.
void TestCommandLine::secondStartHandsItsFileOver_data()
{
    QTest::addColumn<QString>("folder"); // in the runtime folder
    QTest::newRow("plain") << u"年"_s;
    QTest::newRow("line feed in a folder's name") << u"a\nnew"_s;
}

void TestCommandLine::secondStartHandsItsFileOver()
{
    QFETCH(QString, folder);
    QTemporaryDir runtime;
    QProcess first;
    first.setProcessEnvironment(environment(runtime.path(), true));
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(ROKUTAMA_EXECUTABLE), {});
    QVERIFY(first.waitForStarted(TimeoutMs));
    const QString socket = runtime.filePath(u"rokutama.lock.socket"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), TimeoutMs);

    // An empty year: the header alone, "ロクタマデータファイル" in code page 932.
    QVERIFY(QDir(runtime.path()).mkpath(folder));
    const QString file = runtime.filePath(folder + u"/2026.dat"_s);
    QFile data(file);
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("\"\x83\x8d\x83\x4e\x83\x5e\x83\x7d\x83\x66\x81\x5b\x83\x5e\x83\x74\x83\x40"
               "\x83\x43\x83\x8b\"\r\n");
    data.close();

    QProcess second;
    second.setProcessEnvironment(environment(runtime.path(), true));
    second.start(QStringLiteral(ROKUTAMA_EXECUTABLE), {file});
    const bool ended = second.waitForFinished(TimeoutMs);
    if (!ended)
        second.kill();
    QVERIFY(ended);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    const QString recent = runtime.filePath(u"config/rokutama/rokutama.conf"_s);
    auto recentFiles = [&] {
        return QSettings(recent, QSettings::IniFormat).value(u"recentFiles"_s).toStringList();
    };
    QTRY_VERIFY_WITH_TIMEOUT(recentFiles().contains(file), 5000);
    first.kill();
    first.waitForFinished(TimeoutMs);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
