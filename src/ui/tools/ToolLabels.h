#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace rokutama {

// Sets a result label's text. Where the text needs more room than the label's place (the
// places were made for ＭＳ Ｐゴシック, and the fonts a system has are wider), the label grows
// as the window's fixed texts grow when it first shows: keeping its right edge when it is
// right-aligned, its centre when centred, else its left edge; a shorter text later gives it
// back its place.
// A label that was given a spoken caption (setSpokenCaption) is named "caption text" as well.
void showFitted(QLabel* label, const QString& text);

// Names a label that shows a value by what the value is: "caption" while it shows nothing,
// "caption value" once showFitted() has given it one, so that a screen reader says both.
void setSpokenCaption(QLabel* label, const QString& caption);

// Gives every label, button and group frame of `window` that has no accessible name yet its
// caption as its name, so that a screen reader can say what each thing is.
void nameByCaptions(QWidget* window);

} // namespace rokutama
