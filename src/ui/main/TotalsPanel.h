#pragma once

#include "ledger/Totals.h"

#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QWidget;

namespace rokutama {

class TotalsFrame;

// The month totals frame (twelve rows, a total a month) and the year total frame (the year's
// total). The window places the two frames; this fills them.
// A total label whose text is wider than its place grows to the left, keeping its right edge;
// each label is named for assistive technology by its caption and its amount ("1月 12,000円").
class TotalsPanel {
public:
    explicit TotalsPanel(QWidget* parent);

    // The two frames, for the window to place, and their total labels: the i-th month's (0
    // for January) and the year's.
    TotalsFrame* monthFrame() const { return m_monthFrame; }
    TotalsFrame* yearFrame() const { return m_yearFrame; }
    QLabel* monthTotalLabel(int i) const { return m_monthLabels[static_cast<std::size_t>(i)]; }
    const std::array<QLabel*, 12>& monthTotalLabels() const { return m_monthLabels; }
    QLabel* yearTotalLabel() const { return m_yearLabel; }

    // Shows what a run of the totals reached; what it did not reach keeps its text. Labels
    // left blank by a total out of range carry outOfRangeText as their tool tip.
    void apply(const TotalsResult& result);
    static QString outOfRangeText();

private:
    TotalsFrame* m_monthFrame;
    TotalsFrame* m_yearFrame;
    std::array<QLabel*, 12> m_monthLabels;
    QLabel* m_yearLabel;
    // The places of the total labels, in their frames, where their texts fit.
    std::array<QRect, 12> m_monthPlaces;
    QRect m_yearPlace;
};

} // namespace rokutama
