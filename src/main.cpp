#include "ui/Fonts.h"
#include "ui/QtPrompts.h"
#include "ui/main/FrmMain.h"
#include "ui/main/Pictures.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    using namespace rokutama;
    QApplication app(argc, argv);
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
