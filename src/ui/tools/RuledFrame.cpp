#include "RuledFrame.h"

#include "ui/WindowPlacement.h"

#include <QPainter>

namespace rokutama {

RuledFrame::RuledFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void RuledFrame::setRules(const QList<QLine>& twipsLines)
{
    m_rules = twipsLines;
    update();
}

void RuledFrame::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (const QLine& line : m_rules) {
        painter.drawLine(twips(line.x1()), twips(line.y1()), twips(line.x2()), twips(line.y2()));
    }
}

} // namespace rokutama
