#include "ProgramDialog.h"

#include "Fonts.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace rokutama {

ProgramDialog::ProgramDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFont(Fonts::windowFont());
}

// The places were made for ＭＳ Ｐゴシック; a wider fallback font would cut the end of a fixed
// text. Such a label grows, keeping its left edge, its centre or its right edge as it is aligned.
// A text centred upright that a label of `height` cuts at the top or the bottom (a Japanese
// font's characters are taller than ＭＳ Ｐゴシック's): the pixels it needs above and below.
static int inkOutside(const QLabel* label, int height)
{
    const QFontMetricsF metrics(label->font());
    const QRectF ink = metrics.tightBoundingRect(label->text());
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    return int(
        std::round(std::max({0.0, -(baseline + ink.top()), baseline + ink.bottom() - height})));
}

static void fitLabelsToTheirTexts(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap() || label->text().isEmpty())
            continue;
        // Taller around its middle, where the characters need it.
        if ((label->alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter &&
            !label->text().contains(u'\n')) {
            QRect r = label->geometry();
            for (int grown = 0; grown < 8 && inkOutside(label, r.height()) > 0; ++grown)
                r.adjust(0, -1, 0, 1);
            label->setGeometry(r);
        }
        const int needed = label->sizeHint().width();
        if (needed <= label->width())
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
    if (!m_shownOnce) {
        m_shownOnce = true;
        fitLabelsToTheirTexts(this);
        firstShown();
    }
    QDialog::showEvent(event);
}

void ProgramDialog::firstShown()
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
