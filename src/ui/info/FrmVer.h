#pragma once

#include "ui/ProgramDialog.h"

#include <QColor>

class QLabel;
class QPushButton;
class QTimer;

namespace rokutama {

// The version information, with a title that blinks between yellow and red once a second.
class FrmVer : public ProgramDialog {
    Q_OBJECT
public:
    explicit FrmVer(QWidget* parent = nullptr);

    // The text colour of the title as it stands.
    QColor titleColour() const;

public Q_SLOTS:
    // One tick of the blinking: flips s_titleRed and the title's colour.
    void blinkTitle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setTitleColour(const QColor& colour);

    // 1 while the title is red. Kept for the whole run: the next opening goes on from it.
    static int s_titleRed;

    QLabel* m_title;
    QPushButton* m_okButton;
    QTimer* m_blinkTimer;
};

} // namespace rokutama
