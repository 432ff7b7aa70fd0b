#include "ui/Fonts.h"
#include "ui/MessageTitles.h"
#include "ui/PaintingThreads.h"
#include "ui/ProgramStyle.h"
#include "ui/QtPrompts.h"
#include "ui/main/EndSignals.h"
#include "ui/main/FileHandOff.h"
#include "ui/main/FrmMain.h"
#include "ui/main/Pictures.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <climits>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// Qt's own texts in Japanese whatever the system's language: はい, いいえ, キャンセル, the file
// dialogs, the command line's help.
void installJapanese(QTranslator& translator)
{
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// The options that QGuiApplication, QApplication and the platform plugins take for
// themselves, as "-name" or "--name"; those with a value take the next argument, and a few
// also take it joined as "-name=value" ("--style=Fusion").
struct QtOption {
    const char* name;
    bool value;
    bool joined;
};
constexpr QtOption QtOptions[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qwindowgeometry", true, false},
    {"geometry", true, false},
    {"qwindowtitle", true, false},
    {"title", true, false},
    {"qwindowicon", true, false},
    {"icon", true, false},
    {"display", true, false},
    {"name", true, false},
    {"visual", true, false},
    {"session", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"qmljsdebugger", false, true},
    {"reverse", false, false},
    {"widgetcount", false, false},
    {"nograb", false, false},
    {"dograb", false, false},
    {"sync", false, false},
    {"testability", false, false},
};

// How many arguments from `at` are one of Qt's options (0: none).
int qtOptionAt(const QList<QByteArray>& arguments, qsizetype at)
{
    QByteArray name = arguments[at];
    if (name.startsWith("--"))
        name.remove(0, 1);
    if (!name.startsWith('-') || name.size() < 2)
        return 0;
    name.remove(0, 1);
    const qsizetype equals = name.indexOf('=');
    const bool joined = equals >= 0;
    if (joined)
        name.truncate(equals);
    for (const QtOption& option : QtOptions) {
        if (name != option.name)
            continue;
        if (joined)
            return option.joined ? 1 : 0;
        if (!option.value)
            return 1;
        return at + 1 < arguments.size() ? 2 : 0;
    }
    return 0;
}

// The absolute path of the file named on the command line, in the file system's own bytes:
// the name is never turned into text and back on its way to the copy that opens it.
QByteArray absolutePath(const QByteArray& argument)
{
    if (argument.startsWith('/'))
        return argument;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return argument;
    QByteArray path(folder);
    if (!path.endsWith('/'))
        path += '/';
    return path + argument;
}

// Reads the command line before any window exists, so that --help and --version work without
// a display; Qt's own options are left for QApplication, which takes them when it is made.
// The file to open (its path's bytes; empty: none), or nothing: the program is to end with
// `exitCode`.
std::optional<QByteArray> startFile(int argc, char* argv[], int& exitCode)
{
    QList<QByteArray> raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QByteArray(argv[i]));
    // The usual starts, with nothing or one file name, need neither the parser nor an
    // application object of their own: the window's start-up does not wait for them.
    if (raw.isEmpty())
        return QByteArray();
    if (raw.size() == 1 && !raw[0].startsWith('-'))
        return absolutePath(raw[0]);

    QStringList own{QFile::decodeName(argv[0])};
    QList<QByteArray> positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < raw.size();) {
        const int taken = optionsEnded ? 0 : qtOptionAt(raw, i);
        if (taken > 0) {
            i += taken;
            continue;
        }
        if (raw[i] == "--")
            optionsEnded = true;
        else if (optionsEnded || !raw[i].startsWith('-') || raw[i] == "-")
            positional.append(raw[i]);
        own.append(QFile::decodeName(raw[i]));
        ++i;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"rokutama"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ROKUTAMA_VERSION));
    QTranslator translator;
    installJapanese(translator);

    QCommandLineParser parser;
    // "-frob" is one unknown option named whole, not the letters f, r, o, b.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(u"ロクタマ：パチンコで遊んだ日を一年ごとに記録する日記帳"_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"この説明を表示して終了します。"_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"版を表示して終了します。"_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        u"ファイル"_s, u"開くデータファイル（省略すると、最後に保存したデータファイル）"_s,
        u"[ファイル]"_s);
    if (!parser.parse(own)) {
        print(stderr, parser.errorText() + u"\n"_s);
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText() +
                          u"\nQt の標準のオプション（-style、-platform、-display、-reverse "
                          u"など）も使えます。\n"_s);
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        print(stdout, u"ロクタマ version "_s + QCoreApplication::applicationVersion() + u"\n"_s);
        exitCode = 0;
        return std::nullopt;
    }
    if (positional.size() > 1) {
        print(stderr, u"開けるファイルは一つだけです。\n"_s);
        exitCode = 2;
        return std::nullopt;
    }
    return positional.isEmpty() ? QByteArray() : absolutePath(positional.constFirst());
}

// The run of the program, with QApplication taking Qt's own options; `endedBy` is the signal
// that ended it, or 0.
int run(int argc, char* argv[], const QByteArray& path, int& endedBy)
{
    using namespace rokutama;
    QApplication app(argc, argv);
    keepPaintingOnItsThread();
    EndSignals endSignals;
    // Learnt once the window and the locks are gone, whichever way the run ends.
    struct Ended {
        const EndSignals& by;
        int& signal;
        ~Ended() { signal = by.received(); }
    } ended{endSignals, endedBy};
    QApplication::setStyle(new ProgramStyle);
    QApplication::setApplicationName(u"rokutama"_s);
    QApplication::setApplicationVersion(QStringLiteral(ROKUTAMA_VERSION));
    // The launcher entry, so that the desktop matches the window with it and its icon.
    QGuiApplication::setDesktopFileName(u"jp.rokutama.Rokutama"_s);
    QApplication::setWindowIcon(Pictures::programIcon());
    QApplication::setFont(Fonts::msPGothic(9));
    QTranslator qtTranslation;
    installJapanese(qtTranslation);

    QtPrompts prompts;
    SingleInstance instance;
    // A second start with a file gives the file to the running copy and ends quietly; one
    // without brings the running copy's window to the front and says that it runs.
    const auto handOver = [&](const QString& server) {
        if (path.isEmpty()) {
            FileHandOff::askToRaise(server);
            return false;
        }
        return FileHandOff::send(server, path);
    };
    if (!instance.acquire(prompts, nullptr, handOver) || endSignals.received())
        return 0;

    const std::optional<QString> file = FileHandOff::decodedPath(path);
    FrmMain window(prompts);
    FileHandOff handOff;
    if (instance.isHeld()) {
        handOff.listen(SingleInstance::serverName(instance.heldPath()));
        handOff.serve(window, prompts);
    }
    window.startUp(file.value_or(QString()));
    if (!file) {
        QTimer::singleShot(0, &window, [&] {
            prompts.ok(&window, FileHandOff::unnamableText(FileHandOff::shownName(path)),
                       MessageTitles::error(), Prompts::Icon::Exclamation);
        });
    }
    // A signal during start-up (a recovery question, say) ends the run here.
    if (endSignals.received())
        return 0;
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    int exitCode = 0;
    const std::optional<QByteArray> path = startFile(argc, argv, exitCode);
    if (!path)
        return exitCode;
    int endedBy = 0;
    exitCode = run(argc, argv, *path, endedBy);
    if (endedBy != 0)
        rokutama::EndSignals::endBy(endedBy);
    return exitCode;
}
