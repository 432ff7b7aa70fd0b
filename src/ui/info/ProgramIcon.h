#pragma once

#include <QIcon>
#include <QPixmap>

namespace rokutama {

// The program's picture: a silver ball with a red dollar sign, drawn at `size` pixels.
QPixmap drawProgramIcon(int size);

// The application's window icon when one is set, else the drawn picture at 16 and 32 pixels.
QIcon programIcon();

} // namespace rokutama
