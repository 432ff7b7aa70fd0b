#pragma once

// What the program and its analysis module agree on: the entry's name and a version, changed
// whenever AnalysisMenu::Context or the windows' base class change, so that a module left from
// another build is refused instead of used.
#define ROKUTAMA_ANALYSIS_ENTRY "rokutama_analysis_window"
#define ROKUTAMA_ANALYSIS_ENTRY_VERSION 1
