#include "ProgramDialog.h"

#include "WindowPlacement.h"

#include <QLabel>
#include <QPushButton>

namespace rokutama {

ProgramDialog::ProgramDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
}

void ProgramDialog::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void ProgramDialog::Form_Load()
{
    centreOnScreen(this);
}

QLabel* placeLabel(const QString& text, const QRect& place, QWidget* parent,
                   Qt::Alignment alignment)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAlignment(alignment);
    return l;
}

QPushButton* placeButton(const QString& name, const QString& text, const QRect& place,
                         QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

} // namespace rokutama
