#pragma once

#include "AnalysisMenu.h"

namespace rokutama {

// ﾌｧｲﾙ → 印刷: the year's report (YearReport) in a print preview, from which it is printed;
// ﾌｧｲﾙ → PDFに書き出し: the report written to a PDF file the user names. A diary with no day
// played has nothing to print, and says so; a cancelled file dialog does nothing; a file or
// printer that cannot be written says so. The windows linked in and the analysis module both
// print here.
void printYear(AnalysisMenu::Print way, QWidget* owner, const AnalysisMenu::Context& context);

} // namespace rokutama
