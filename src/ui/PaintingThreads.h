#pragma once

namespace rokutama {

// Keeps Qt's painting on the thread that paints. Qt spreads a large fill, an image's scaling and
// its conversion over threads of a pool; for windows of this program's size starting and ending
// those threads costs more than they save. Called once the QApplication is made (Qt's global
// pool does not exist before it) and before anything is painted, by the program and by the
// benchmarks that time its windows.
void keepPaintingOnItsThread();

} // namespace rokutama
