#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/QtPrompts.h"
#include "ui/main/FileHandOff.h"
#include "ui/main/FrmMain.h"
#include "ui/main/Pictures.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <optional>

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

// Reads the command line before any window exists, so that --help and --version work without
// a display. Nothing: the program is to end with `exitCode`.
std::optional<QString> startFile(int argc, char* argv[], int& exitCode)
{
    // The usual starts, with nothing or one file name, need neither the parser nor an
    // application object of their own: the window's start-up does not wait for them.
    if (argc < 2)
        return QString();
    if (argc == 2 && argv[1][0] != '-')
        return QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"rokutama"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(ROKUTAMA_VERSION));
    QTranslator translator;
    installJapanese(translator);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"ロクタマ：パチンコで遊んだ日を一年ごとに記録する日記帳"_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"この説明を表示して終了します。"_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"版を表示して終了します。"_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(u"ファイル"_s,
                                 u"開くデータファイル（省略すると、最後に使ったファイル）"_s,
                                 u"[ファイル]"_s);
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, parser.errorText() + u"\n"_s);
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        print(stdout, u"ロクタマ version "_s + QCoreApplication::applicationVersion() + u"\n"_s);
        exitCode = 0;
        return std::nullopt;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        print(stderr, u"開けるファイルは一つだけです。\n"_s);
        exitCode = 2;
        return std::nullopt;
    }
    return files.isEmpty() ? QString() : QFileInfo(files.constFirst()).absoluteFilePath();
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace rokutama;
    int exitCode = 0;
    const std::optional<QString> file = startFile(argc, argv, exitCode);
    if (!file)
        return exitCode;

    QApplication app(argc, argv);
    // Qt's painting spreads a large fill over the threads of the global pool; for a window of
    // this size starting and ending the threads costs more than they save. Nothing else in the
    // program uses the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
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
    // A second start with a file gives the file to the running copy and ends quietly.
    const auto handOver = [&](const QString& server) {
        return !file->isEmpty() && FileHandOff::send(server, *file);
    };
    if (!instance.acquire(prompts, nullptr, handOver))
        return 0;

    FrmMain window(prompts);
    FileHandOff handOff;
    if (instance.isHeld()) {
        handOff.listen(SingleInstance::serverName(instance.heldPath()));
        QObject::connect(&handOff, &FileHandOff::fileArrived, &window, &FrmMain::openFile,
                         Qt::QueuedConnection);
    }
    window.formLoad(*file);
    window.show();
    return QApplication::exec();
}
