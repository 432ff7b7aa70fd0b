#pragma once

#include <QRect>

class QWidget;

namespace rokutama {

// Sizes and places in the program are given in twips: 15 twips to a pixel at 96 dpi.
constexpr int twips(int t)
{
    return t / 15;
}

// A place given in twips, in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// Where a window of outer size `outer` (title bar and borders included) stands on a screen of
// geometry `screen` whose part free of panels and docks is `available`: centred on the screen,
// top = screen height / 2 - window height / 2, then left likewise; then moved, and where it is
// larger shrunk, to lie within `available`, so that no part of it is off the screen or under a
// panel.
QRect placedOnScreen(const QRect& screen, const QRect& available, const QSize& outer);

// Places a window on its screen before it is shown, by placedOnScreen(); a window larger than
// the screen's free part is made smaller to fit. Where the window system has not yet given the
// window its frame, the window is placed once more, by its outer frame, when it first shows
// with one.
void centreOnScreen(QWidget* window);

} // namespace rokutama
