// The windows that show the year, loaded from the analysis module the first time one is
// opened, so that the program starts without Qt Charts, Qt OpenGL and what they load.

#include "AnalysisMenu.h"
#include "AnalysisModuleEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

using Entry = AnalysisWindow* (*)(int, int, QWidget*, const AnalysisMenu::Context*);

// Where the module may be, in order: beside the program (a build, a copy in a folder of its
// own), where the installation puts it relative to the program, and where this build made it.
QStringList modulePaths()
{
    const QString name = QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_NAME);
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(name),
            QDir::cleanPath(
                program.filePath(QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_INSTALLED) + u'/' + name)),
            QDir(QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_BUILT)).filePath(name)};
}

Entry loadEntry(QString& why)
{
    static Entry entry = nullptr;
    if (entry)
        return entry;
    for (const QString& path : modulePaths()) {
        if (!QFileInfo::exists(path))
            continue;
        auto* module = new QLibrary(path, qApp); // kept loaded for as long as the program runs
        entry = reinterpret_cast<Entry>(module->resolve(ROKUTAMA_ANALYSIS_ENTRY));
        if (entry)
            return entry;
        why = module->errorString();
        delete module;
    }
    if (why.isEmpty())
        why = u"%1 が見つかりません。"_s.arg(QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_NAME));
    return nullptr;
}

} // namespace

AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString& why)
{
    const Entry entry = loadEntry(why);
    if (!entry)
        return nullptr;
    AnalysisWindow* w = entry(ROKUTAMA_ANALYSIS_ENTRY_VERSION, int(item), owner, &context);
    if (!w)
        why = u"%1 はこの版のものではありません。"_s.arg(
            QStringLiteral(ROKUTAMA_ANALYSIS_MODULE_NAME));
    return w;
}

} // namespace rokutama
