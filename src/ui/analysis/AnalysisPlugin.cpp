// The analysis module's one object: it makes the windows that show the year for the program
// that loaded it (AnalysisModule.cpp).

#include "AnalysisWindowMaker.h"
#include "YearPrinting.h"
#include "YearWindows.h"

#include <QObject>

namespace rokutama {

class AnalysisPlugin : public QObject, public AnalysisWindowMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RokutamaAnalysisWindowMaker_iid)
    Q_INTERFACES(rokutama::AnalysisWindowMaker)
public:
    AnalysisWindow* makeWindow(AnalysisMenu::Item item, QWidget* owner,
                               const AnalysisMenu::Context& context) override
    {
        return makeYearWindow(item, owner, context);
    }
    void printYear(AnalysisMenu::Print way, QWidget* owner,
                   const AnalysisMenu::Context& context) override
    {
        rokutama::printYear(way, owner, context);
    }
};

} // namespace rokutama

#include "AnalysisPlugin.moc"
