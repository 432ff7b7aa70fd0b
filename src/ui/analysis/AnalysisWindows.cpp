// The windows that show the year, linked in: for the tests and the benchmarks.

#include "AnalysisMenu.h"
#include "YearWindows.h"

namespace rokutama {

AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString&)
{
    return makeYearWindow(item, owner, context);
}

} // namespace rokutama
