#include "AnalysisWindow.h"

#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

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

void AnalysisWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    QDialog::showEvent(event);
}

} // namespace rokutama
