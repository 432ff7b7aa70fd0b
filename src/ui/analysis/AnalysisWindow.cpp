#include "AnalysisWindow.h"

#include "ui/Fonts.h"
#include "ui/WindowMemory.h"
#include "ui/WindowPlacement.h"

#include <QHideEvent>

namespace rokutama {

AnalysisWindow::AnalysisWindow(const Ledger& ledger, QWidget* owner)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_ledger(ledger)
{
    // Like the usage help: the user may bring the main window in front of it, and it goes
    // when its owner goes.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    setFont(Fonts::msPGothic(9.75));
}

namespace {

// Each kind of window keeps its place under its class's name.
QString memoryName(const QObject* window)
{
    const QString name = QString::fromLatin1(window->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

} // namespace

void AnalysisWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        if (!WindowMemory::restorePlace(this, memoryName(this)))
            centreOnScreen(this);
    }
    QDialog::showEvent(event);
}

// Closed (Esc, the close box, the program's end), not minimised: its place is kept.
void AnalysisWindow::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_placed)
        WindowMemory::keepPlace(this, memoryName(this));
    QDialog::hideEvent(event);
}

} // namespace rokutama
