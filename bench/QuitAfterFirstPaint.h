#pragma once

#include <QObject>

class QWidget;

namespace rokutama::bench {

// Ends the event loop as soon as a window has painted for the first time: the moment a user
// would see it. Start-up measurements use it for the real window and the bare one alike.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_painted = false;
};

} // namespace rokutama::bench
