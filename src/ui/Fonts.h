#pragma once

#include <QFont>

namespace rokutama::Fonts {

// "ＭＳ Ｐゴシック" at the given size, falling back to a Japanese font of the system (Noto
// Sans CJK JP on Debian) where it is not installed. Every property of the font is the
// program's own: a widget given it takes nothing from the font of the application, which a
// platform theme (qt6ct, a desktop's settings) may set to any face and size after the
// windows are made.
QFont msPGothic(qreal pointSize, bool bold = false);

// The font of a window of the program wherever its layout names none: ＭＳ Ｐゴシック 9 pt.
// The places of the fixed layouts are made for it; each window sets it on itself, so that
// its texts keep their font and fit their places whatever font the desktop gives.
QFont windowFont();

} // namespace rokutama::Fonts
