#include "RituKeyFilter.h"

#include "ui/Prompts.h"

#include <QKeyEvent>

namespace rokutama {

RituKeyFilter::RituKeyFilter(Prompts& prompts, QObject* parent)
    : QObject(parent), m_prompts(prompts)
{
}

bool RituKeyFilter::admits(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'/' || c == u'\b';
}

bool RituKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty())
        return false; // arrows, function keys, modifiers
    // The Ctrl shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, ...) and Tab, Enter, Escape and Delete type
    // no character.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Control && c != u'\b')
        return false;
    for (const QChar ch : text) {
        if (!admits(ch)) {
            m_prompts.beep();
            return true;
        }
    }
    return false;
}

} // namespace rokutama
