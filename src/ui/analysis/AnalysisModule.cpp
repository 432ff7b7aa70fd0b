// The windows that show the year, loaded from the analysis module the first time one is
// opened, so that the program starts without Qt Charts, Qt OpenGL and what they load.

#include "AnalysisMenu.h"
#include "AnalysisWindowMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

const QString ModuleName = QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_NAME);

// Where the module may be, in order: beside the program (a build, a copy in a folder of its
// own), and where the installation puts it, relative to the program.
QStringList modulePaths()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(ModuleName),
            QDir::cleanPath(program.filePath(
                QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_INSTALLED) + u'/' + ModuleName))};
}

AnalysisWindowMaker* loadMaker(QString& why)
{
    static AnalysisWindowMaker* maker = nullptr;
    if (maker)
        return maker;
    for (const QString& path : modulePaths()) {
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for as long as the program runs.
        QPluginLoader loader(path);
        if (QObject* instance = loader.instance()) {
            maker = qobject_cast<AnalysisWindowMaker*>(instance);
            if (maker)
                return maker;
            why = u"%1 はこの版のものではありません。"_s.arg(ModuleName);
            loader.unload();
            continue;
        }
        why = loader.errorString();
    }
    if (why.isEmpty())
        why = u"%1 が見つかりません。"_s.arg(ModuleName);
    return nullptr;
}

} // namespace

AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString& why)
{
    AnalysisWindowMaker* maker = loadMaker(why);
    return maker ? maker->makeWindow(item, owner, context) : nullptr;
}

bool printAnalysisYear(AnalysisMenu::Print way, QWidget* owner,
                       const AnalysisMenu::Context& context, QString& why)
{
    AnalysisWindowMaker* maker = loadMaker(why);
    if (maker)
        maker->printYear(way, owner, context);
    return maker != nullptr;
}

} // namespace rokutama
