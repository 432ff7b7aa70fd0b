#pragma once

#include <QIcon>
#include <QPixmap>

namespace rokutama::Pictures {

// The pictures of the program, drawn when first asked for.

// A silver ball with a red dollar sign, 16 and 32 pixels: the application's icon once it has one.
QIcon programIcon();
QPixmap programPicture(int size);

// The toolbar pictures, 16 x 16 on a transparent ground.
QPixmap newSheet();    // a blank sheet of paper with a folded corner
QPixmap openFolder();  // an opening yellow folder with a curved arrow
QPixmap floppyDisk();  // a floppy disk
QPixmap deleteCross(); // a black diagonal cross
QPixmap exitDoor();    // an open door with a small blue arrow

} // namespace rokutama::Pictures
