#pragma once

#include "ui/ProgramDialog.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace rokutama {

// The usage help. Not modal, and a window of its own: the main window stays usable while it
// is open and can be brought in front of it. It deletes itself when it closes, and when its
// owner (the main window) is destroyed.
class FrmHelp : public ProgramDialog {
    Q_OBJECT
public:
    explicit FrmHelp(QWidget* owner = nullptr);

    // The lines of the help text, without their line ends.
    static QStringList helpLines();
    // The text the window shows: every line, the last one included, ends with CR LF.
    static QString helpText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_okButton;
};

} // namespace rokutama
