#pragma once

#include "AnalysisMenu.h"

namespace rokutama {

// Makes the window of an item, with its figures worked out meanwhile. The windows linked in
// (AnalysisWindows.cpp) and the analysis module (AnalysisPlugin.cpp) both make them here.
AnalysisWindow* makeYearWindow(AnalysisMenu::Item item, QWidget* owner,
                               const AnalysisMenu::Context& context);

} // namespace rokutama
