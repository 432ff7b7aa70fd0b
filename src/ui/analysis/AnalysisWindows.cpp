// The windows that show the year, linked in: for the tests and the benchmarks.

#include "AnalysisMenu.h"
#include "YearPrinting.h"
#include "YearWindows.h"

namespace rokutama {

AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString&)
{
    return makeYearWindow(item, owner, context);
}

bool printAnalysisYear(AnalysisMenu::Print way, QWidget* owner,
                       const AnalysisMenu::Context& context, QString&)
{
    printYear(way, owner, context);
    return true;
}

} // namespace rokutama
