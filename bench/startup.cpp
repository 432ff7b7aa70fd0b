// The real program's start-up, ended at the first paint of its main window: the same steps as
// the program (its style, name and icon, Japanese translation, single-instance lock, FrmMain's
// startUp reading the name-list file and the data file it names, the totals, show), with the
// program folder given on the command line so that its parafile can name a generated year.
//   startup FOLDER

#include "QuitAfterFirstPaint.h"
#include "storage/ProgramFolder.h"
#include "ui/PaintingThreads.h"
#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/QtPrompts.h"
#include "ui/main/FrmMain.h"
#include "ui/main/Pictures.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    rokutama::keepPaintingOnItsThread(); // as the program does
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: startup FOLDER\n";
        return 2;
    }
    const QString folder = app.arguments().at(1);
    rokutama::ProgramFolder::overridePath(folder);
    QApplication::setStyle(new rokutama::ProgramStyle);
    QApplication::setApplicationName(u"rokutama"_s);
    QApplication::setWindowIcon(rokutama::Pictures::programIcon());

    QTranslator translator;
    if (translator.load(u"qtbase_ja"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    app.setFont(rokutama::Fonts::msPGothic(9));

    rokutama::QtPrompts prompts;
    rokutama::SingleInstance instance(QDir(folder).filePath(u"startup.lock"_s));
    if (!instance.acquire(prompts))
        return 1;

    rokutama::FrmMain window(prompts);
    new rokutama::bench::QuitAfterFirstPaint(&window);
    window.startUp();
    window.show();
    return app.exec();
}
