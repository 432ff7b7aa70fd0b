#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace rokutama {

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    const int top = area.height() / 2 - outer.height() / 2;
    const int left = area.width() / 2 - outer.width() / 2;
    window->move(area.left() + left, area.top() + top);
}

} // namespace rokutama
