#include "NewChart.h"

#include <QChart>
#include <QFont>
#include <QGradient>
#include <QLegend>

#include <algorithm>

namespace rokutama {

QChart* newChart(const QFont& font)
{
    auto* chart = new QChart;
    chart->setFont(font);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The theme fills the background with a gradient from one colour to the same colour.
    // Filled with that colour instead, it looks the same, and painting it no longer blends a
    // gradient row by row, which Qt hands to another thread and waits for.
    if (const QGradient* gradient = chart->backgroundBrush().gradient()) {
        const QGradientStops stops = gradient->stops();
        const auto sameColour = [&](const QGradientStop& s) {
            return s.second == stops.first().second;
        };
        if (!stops.isEmpty() && std::all_of(stops.cbegin(), stops.cend(), sameColour))
            chart->setBackgroundBrush(stops.first().second);
    }
    return chart;
}

} // namespace rokutama
