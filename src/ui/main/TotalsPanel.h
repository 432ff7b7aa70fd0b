#pragma once

#include "ledger/Totals.h"

#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QWidget;

namespace rokutama {

class TotalsFrame;

// The month totals frame (Frame1, twelve rows with LblTkei(0) ... LblTkei(11)) and the year
// total frame (Frame2 with LblNenkei). The window places the two frames; this fills them.
// A total label whose text is wider than its place grows to the left, keeping its right edge;
// each label is named for assistive technology by its caption and its amount ("1月 12,000円").
class TotalsPanel {
public:
    explicit TotalsPanel(QWidget* parent);

    TotalsFrame* Frame1;
    TotalsFrame* Frame2;
    std::array<QLabel*, 12> LblTkei;
    QLabel* LblNenkei;
    // The places of the total labels, in their frames, where their texts fit.
    std::array<QRect, 12> monthPlaces;
    QRect yearPlace;

    // Shows what a run of the totals reached; what it did not reach keeps its text. Labels
    // left blank by a total out of range carry outOfRangeText as their tool tip.
    void apply(const TotalsResult& result);
    static QString outOfRangeText();
};

} // namespace rokutama
