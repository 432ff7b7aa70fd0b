#include "ProgramDialog.h"

#include "Fonts.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QPushButton>

namespace rokutama {

ProgramDialog::ProgramDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFont(Fonts::windowFont());
}

// The places were made for ＭＳ Ｐゴシック; a wider fallback font would cut the end of a fixed
// text. Such a label grows, keeping its left edge, its centre or its right edge as it is aligned.
static void fitLabelsToTheirTexts(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const int needed = label->sizeHint().width();
        if (label->wordWrap() || label->text().isEmpty() || needed <= label->width())
            continue;
        QRect r = label->geometry();
        const int extra = needed - r.width();
        const Qt::Alignment h = label->alignment() & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignRight)
            r.setLeft(r.left() - extra);
        else if (h & Qt::AlignHCenter)
            r.adjust(-extra / 2, 0, extra - extra / 2, 0);
        else
            r.setRight(r.right() + extra);
        label->setGeometry(r);
    }
}

void ProgramDialog::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        fitLabelsToTheirTexts(this);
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
