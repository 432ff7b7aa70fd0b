#include "Ink.h"

#include <algorithm>
#include <cmath>

namespace rokutama::Ink {

namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

int towards(int from, int to, int step)
{
    return from + (to - from) * step / 255;
}

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background)
{
    if (contrast(wanted, background) >= MinimumContrast)
        return wanted;
    // One of black and white has at least √21 ≈ 4.58 with any background, so the walk ends.
    const QColor end = contrast(Qt::black, background) >= contrast(Qt::white, background)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    const QColor from = wanted.toRgb();
    for (int step = 1; step < 255; ++step) {
        const QColor shade(towards(from.red(), end.red(), step),
                           towards(from.green(), end.green(), step),
                           towards(from.blue(), end.blue(), step), from.alpha());
        if (contrast(shade, background) >= MinimumContrast)
            return shade;
    }
    return end;
}

} // namespace rokutama::Ink
