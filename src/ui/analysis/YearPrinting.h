#pragma once

#include "AnalysisMenu.h"

class QPrinter;

namespace rokutama {

class YearReport;

// ﾌｧｲﾙ → 印刷: the year's report (YearReport) in a print preview, from which it is printed;
// ﾌｧｲﾙ → PDFに書き出し: the report written to a PDF file the user names. A diary with no day
// played has nothing to print, and says so; a cancelled file dialog does nothing; a file or
// printer that cannot be written says so. The windows linked in and the analysis module both
// print here.
void printYear(AnalysisMenu::Print way, QWidget* owner, const AnalysisMenu::Context& context);

// Prints `report` on `printer`, as the preview's print button does: a printer that cannot be
// painted on, whose file cannot be written or that is left in error is said once through
// `prompts`, naming the printer or the file, and gives false.
bool printReport(const YearReport& report, QPrinter* printer, QWidget* owner, Prompts& prompts);

} // namespace rokutama
