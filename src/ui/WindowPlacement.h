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

// Centres a window on its screen before it is shown: top = screen height / 2 - window height
// / 2, then left likewise, with the window's outer size (title bar and borders included). A
// window larger than the screen gets a negative top or left. Where the window system has not
// yet given the window its frame, the window is centred once more, by its outer frame, when it
// first shows with one.
void centreOnScreen(QWidget* window);

} // namespace rokutama
