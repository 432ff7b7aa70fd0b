#include "ui/Fonts.h"
#include "ui/ProgramStyle.h"
#include "ui/QtPrompts.h"
#include "ui/main/FrmMain.h"
#include "ui/main/Pictures.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

int main(int argc, char* argv[])
{
    using namespace rokutama;
    QApplication app(argc, argv);
    // Qt's painting spreads a large fill over the threads of the global pool; for a window of
    // this size starting and ending the threads costs more than they save. Nothing else in the
    // program uses the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setStyle(new ProgramStyle);
    QApplication::setApplicationName(QStringLiteral("rokutama"));
    QApplication::setWindowIcon(Pictures::programIcon());
    QApplication::setFont(Fonts::msPGothic(9));

    // The program speaks Japanese whatever the system's language: はい, いいえ, キャンセル.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                           QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);

    QtPrompts prompts;
    SingleInstance instance;
    if (!instance.acquire(prompts))
        return 0;

    FrmMain window(prompts);
    window.formLoad();
    window.show();
    return QApplication::exec();
}
