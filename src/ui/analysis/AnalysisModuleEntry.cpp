// The one entry of the analysis module: the program finds it by name once the module is loaded
// (AnalysisModule.cpp). The module holds its own copy of the code it uses; the windows meet the
// program only through the objects it hands over (the diary, the prompts, the main window).

#include "AnalysisModuleEntry.h"
#include "AnalysisMenu.h"

extern "C" Q_DECL_EXPORT rokutama::AnalysisWindow*
rokutama_analysis_window(int version, int item, QWidget* owner,
                         const rokutama::AnalysisMenu::Context* context)
{
    if (version != ROKUTAMA_ANALYSIS_ENTRY_VERSION)
        return nullptr;
    QString why;
    return rokutama::makeAnalysisWindow(rokutama::AnalysisMenu::Item(item), owner, *context, why);
}
