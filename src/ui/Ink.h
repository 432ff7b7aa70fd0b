#pragma once

#include <QColor>

namespace rokutama::Ink {

// The least contrast between a text and its background that every coloured text of the
// program keeps, in a light palette and in a dark one alike (WCAG 2's for normal text).
inline constexpr double MinimumContrast = 4.5;

// The contrast between two colours as WCAG 2 gives it: (L1 + 0.05) / (L2 + 0.05) of their
// relative luminances, the lighter first; 1 for equal colours to 21 for black and white.
double contrast(const QColor& a, const QColor& b);

// The colour to write `wanted`'s text in on `background`: `wanted` itself where it has the
// least contrast there, else the nearest shade of it, towards black on a light background and
// towards white on a dark one, that has. Red stays a red and blue a blue: the pure red of the
// weekday table becomes (238, 0, 0) on white, a lighter red on a dark grey.
QColor readableOn(const QColor& wanted, const QColor& background);

} // namespace rokutama::Ink
