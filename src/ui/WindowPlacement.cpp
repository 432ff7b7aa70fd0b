#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace rokutama {

namespace {

void centreOuterFrame(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = window->frameGeometry().size();
    const QRect placed = placedOnScreen(screen->geometry(), screen->availableGeometry(), outer);
    if (placed.size() != outer) {
        // Smaller than its least size where the screen has no room for that.
        const QSize inner = window->size() - (outer - placed.size());
        window->setMinimumSize(window->minimumSize().boundedTo(inner));
        window->resize(inner);
    }
    window->move(placed.topLeft());
}

bool frameKnown(const QWidget* window)
{
    return window->frameGeometry().size() != window->size();
}

// Until a window is shown, and for a moment after on a desktop, its title bar and borders are
// not known: the window system adds them when it first shows the window. This watches a window
// placed without them and centres it once more, by its outer frame, as soon as that is known.
class CentreOnceFramed : public QObject {
public:
    static constexpr const char* Name = "rokutamaCentreOnceFramed";

    explicit CentreOnceFramed(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
        // Placed while it is being shown (a dialog's firstShown): its Show has passed.
        if (window->isVisible())
            shown();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            shown();
            check();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (m_shown)
                check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int GiveUpMs = 2000;

    void shown()
    {
        if (m_shown)
            return;
        m_shown = true;
        // A window system that gives no frame at all leaves the window as it was placed.
        QTimer::singleShot(GiveUpMs, this, [this] { deleteLater(); });
    }

    void check()
    {
        if (m_done || !m_window || !frameKnown(m_window))
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        centreOuterFrame(m_window);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    bool m_shown = false;
    bool m_done = false;
};

} // namespace

QRect placedOnScreen(const QRect& screen, const QRect& available, const QSize& outer)
{
    const QRect area = available.isValid() ? available : screen;
    const QSize size = outer.boundedTo(area.size());
    QRect placed(QPoint(screen.left() + screen.width() / 2 - size.width() / 2,
                        screen.top() + screen.height() / 2 - size.height() / 2),
                 size);
    // Within the free part: first its right and bottom edges, then its left and top.
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveTop(qMax(placed.top(), area.top()));
    return placed;
}

void centreOnScreen(QWidget* window)
{
    centreOuterFrame(window);
    if (!window->isVisible() || !frameKnown(window)) {
        if (!window->findChild<QObject*>(QLatin1String(CentreOnceFramed::Name),
                                         Qt::FindDirectChildrenOnly))
            new CentreOnceFramed(window);
    }
}

} // namespace rokutama
