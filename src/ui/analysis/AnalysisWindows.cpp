// The windows that show the year, made directly: for the tests and the benchmarks, and inside
// the analysis module that the program loads.

#include "AnalysisMenu.h"
#include "FrmCalendar.h"
#include "FrmGraph.h"
#include "FrmStats.h"
#include "FrmYears.h"

namespace rokutama {

AnalysisWindow* makeAnalysisWindow(AnalysisMenu::Item item, QWidget* owner,
                                   const AnalysisMenu::Context& context, QString&)
{
    switch (item) {
    case AnalysisMenu::Chart:
        return new FrmGraph(context.ledger, context.prompts, owner);
    case AnalysisMenu::Calendar:
        return new FrmCalendar(context.ledger, context.selectDay, owner);
    case AnalysisMenu::Statistics:
        return new FrmStats(context.ledger, owner);
    case AnalysisMenu::Years:
        return new FrmYears(context.ledger, context.prompts, context.dataFile, owner);
    }
    return nullptr;
}

} // namespace rokutama
