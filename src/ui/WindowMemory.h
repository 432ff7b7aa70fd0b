#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace rokutama {

// What the windows keep between runs in the program's settings file: each window's size and
// place, and the column widths the user set in the entry lists. A window is named by `name`
// (its settings group under "windows").
namespace WindowMemory {

// $XDG_CONFIG_HOME/rokutama/rokutama.conf, or where the tests point it.
QString settingsPath();
// Tests only: the settings file the program's windows use; empty for the user's own.
void overrideSettingsPath(const QString& path);

// Keeps the window's size and place as it stands (its normal place when it is maximised).
void keepPlace(const QWidget* window, const QString& name);
// Gives the window the size and place it had when last kept, before it is shown; false (the
// window untouched) when none was kept or when that place no longer lies wholly on any screen's
// free part (a screen taken away, a smaller resolution): the caller then places it as on the
// first start.
bool restorePlace(QWidget* window, const QString& name);
// Whether `place` lies wholly within the free part of one of the screens.
bool fitsAScreen(const QRect& place);

// The column widths in pixels, 0 for a column the user left as the list sets it.
void keepColumnWidths(const QString& name, const QList<int>& widths);
QList<int> columnWidths(const QString& name);

} // namespace WindowMemory

} // namespace rokutama
