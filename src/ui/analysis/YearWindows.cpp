#include "YearWindows.h"

#include "FrmCalendar.h"
#include "FrmGraph.h"
#include "FrmStats.h"
#include "FrmYears.h"
#include "ledger/FiguresCache.h"

namespace rokutama {

AnalysisWindow* makeYearWindow(AnalysisMenu::Item item, QWidget* owner,
                               const AnalysisMenu::Context& context)
{
    // The figures the window shows are worked out on other threads while it is made: making
    // it leaves the diary alone.
    const FiguresCache::Ahead ahead(context.ledger, item == AnalysisMenu::Statistics
                                                        ? FiguresCache::Whole
                                                        : FiguresCache::Year);
    switch (item) {
    case AnalysisMenu::Chart:
        return new FrmGraph(context.ledger, context.prompts, owner, context.dataFile);
    case AnalysisMenu::Calendar:
        return new FrmCalendar(context.ledger, context.selectDay, owner, context.budget);
    case AnalysisMenu::Statistics:
        return new FrmStats(context.ledger, owner);
    case AnalysisMenu::Years:
        return new FrmYears(context.ledger, context.prompts, context.dataFile, owner);
    }
    return nullptr;
}

} // namespace rokutama
