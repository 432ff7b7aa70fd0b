#include "TotalsPanel.h"

#include "TotalsFrame.h"

#include "ui/Fonts.h"
#include "ui/WindowPlacement.h"

#include <QLabel>

namespace rokutama {

using namespace Qt::StringLiterals;

namespace {

QLabel* totalLabel(QWidget* frame, const QRect& place)
{
    auto* label = new QLabel(frame);
    label->setFont(Fonts::msPGothic(9.75));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(place);
    return label;
}

} // namespace

TotalsPanel::TotalsPanel(QWidget* parent)
{
    Frame1 = new TotalsFrame(u"月計"_s, parent);
    Frame1->resize(twips(2055), twips(4695));
    for (int n = 1; n <= 12; ++n) {
        auto* caption = new QLabel(QString::number(n) + u"月"_s, Frame1);
        caption->setFont(Fonts::msPGothic(9.75));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setGeometry(twipsRect(n < 10 ? 240 : 150, 360 * n, 480, 255));
        LblTkei[static_cast<std::size_t>(n - 1)] =
            totalLabel(Frame1, twipsRect(720, 360 * n, 1095, 255));
    }
    Frame2 = new TotalsFrame(u"年計"_s, parent);
    Frame2->resize(twips(2055), twips(735));
    LblNenkei = totalLabel(Frame2, twipsRect(240, 360, 1575, 255));
}

void TotalsPanel::apply(const TotalsResult& result)
{
    if (result.monthFrameCaption)
        Frame1->setCaption(*result.monthFrameCaption);
    if (result.yearFrameCaption)
        Frame2->setCaption(*result.yearFrameCaption);
    if (result.monthTexts) {
        for (std::size_t m = 0; m < 12; ++m)
            LblTkei[m]->setText((*result.monthTexts)[m]);
    }
    if (result.yearText)
        LblNenkei->setText(*result.yearText);
}

} // namespace rokutama
