#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace rokutama {

// A small fixed-size window of the program: a title bar with the system menu and a close box,
// no minimise or maximise box. The first time it is shown it runs firstShown, which by default
// centres it on its screen.
class ProgramDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgramDialog(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    virtual void firstShown();

private:
    bool m_shownOnce = false;
};

// A label with its text at `place` (in pixels; see twipsRect), aligned as given.
QLabel* placeLabel(const QString& text, const QRect& place, QWidget* parent,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A push button with its object name and caption at `place` (in pixels; see twipsRect).
QPushButton* placeButton(const QString& name, const QString& text, const QRect& place,
                         QWidget* parent);

} // namespace rokutama
