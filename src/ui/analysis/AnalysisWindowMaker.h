#pragma once

#include "AnalysisMenu.h"

#include <QtPlugin>

namespace rokutama {

// What the analysis module offers the program: the windows that show the year, and its
// printed report. The module is a
// Qt plugin; the program finds it with QPluginLoader and asks its one object for this
// interface. The module holds the windows' own code only: the diary, the files and what every
// window shares are the program's, exported by the program itself.
class AnalysisWindowMaker {
public:
    virtual ~AnalysisWindowMaker() = default;
    // The window of an item, owned as AnalysisMenu says; nothing when it cannot be made.
    virtual AnalysisWindow* makeWindow(AnalysisMenu::Item item, QWidget* owner,
                                       const AnalysisMenu::Context& context) = 0;
    // The year's report in a print preview, or written to a PDF file (YearPrinting.h).
    virtual void printYear(AnalysisMenu::Print way, QWidget* owner,
                           const AnalysisMenu::Context& context) = 0;
};

} // namespace rokutama

// Changed whenever AnalysisMenu::Context, the windows' base class or this interface change, so
// that a module left from another build is refused instead of used.
#define RokutamaAnalysisWindowMaker_iid "jp.rokutama.Rokutama.AnalysisWindowMaker/5"
Q_DECLARE_INTERFACE(rokutama::AnalysisWindowMaker, RokutamaAnalysisWindowMaker_iid)
