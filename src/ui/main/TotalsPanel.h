#pragma once

#include "ledger/Totals.h"

#include <array>

class QLabel;
class QWidget;

namespace rokutama {

class TotalsFrame;

// The month totals frame (Frame1, twelve rows with LblTkei(0) ... LblTkei(11)) and the year
// total frame (Frame2 with LblNenkei). The window places the two frames; this fills them.
class TotalsPanel {
public:
    explicit TotalsPanel(QWidget* parent);

    TotalsFrame* Frame1;
    TotalsFrame* Frame2;
    std::array<QLabel*, 12> LblTkei;
    QLabel* LblNenkei;

    // Shows what a run of the totals reached; what it did not reach keeps its text.
    void apply(const TotalsResult& result);
};

} // namespace rokutama
