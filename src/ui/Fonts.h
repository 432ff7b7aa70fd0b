#pragma once

#include <QFont>

namespace rokutama::Fonts {

// "ＭＳ Ｐゴシック" at the given size, falling back to a Japanese font of the system (Noto
// Sans CJK JP on Debian) where it is not installed.
QFont msPGothic(qreal pointSize, bool bold = false);

} // namespace rokutama::Fonts
