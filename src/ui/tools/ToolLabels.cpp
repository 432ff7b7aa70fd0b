#include "ToolLabels.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace rokutama {

namespace {
constexpr char placeProperty[] = "rokutamaPlace";
constexpr char captionProperty[] = "rokutamaSpokenCaption";

void nameBySpokenCaption(QLabel* label)
{
    const QString caption = label->property(captionProperty).toString();
    if (caption.isEmpty())
        return;
    const QString value = label->text().trimmed();
    label->setAccessibleName(value.isEmpty() ? caption : caption + u' ' + value);
}
} // namespace

void setSpokenCaption(QLabel* label, const QString& caption)
{
    label->setProperty(captionProperty, caption);
    nameBySpokenCaption(label);
}

void showFitted(QLabel* label, const QString& text)
{
    QRect place = label->property(placeProperty).toRect();
    if (!place.isValid()) {
        place = label->geometry();
        label->setProperty(placeProperty, place);
    }
    label->setText(text);
    nameBySpokenCaption(label);
    const int extra = qMax(0, label->sizeHint().width() - place.width());
    QRect r = place;
    const Qt::Alignment h = label->alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        r.setLeft(r.left() - extra);
    else if (h & Qt::AlignHCenter)
        r.adjust(-extra / 2, 0, extra - extra / 2, 0);
    else
        r.setRight(r.right() + extra);
    label->setGeometry(r);
}

void nameByCaptions(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->accessibleName().isEmpty() && !label->text().trimmed().isEmpty())
            label->setAccessibleName(label->text().trimmed());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty())
            button->setAccessibleName(button->text().trimmed());
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (frame->accessibleName().isEmpty())
            frame->setAccessibleName(frame->title());
    }
}

} // namespace rokutama
