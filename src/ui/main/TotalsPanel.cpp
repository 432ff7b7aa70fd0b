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

// The width of a total's text as the label's size hint gives it for a plain one-line text
// without frame, margin or indent, from one layout of the text: the size hint lays it out
// three times, and the label lays it out again to paint it.
int textWidth(const QLabel* label, const QString& text)
{
    const int flags = int(label->alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    return label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text).width();
}

// A total label keeps its right edge; where its text needs more than its place, it grows to
// the left, and it is back at its place when the text fits again.
void showTotal(QLabel* label, const QRect& place, const QString& text)
{
    label->setText(text);
    QRect r = place;
    const int needed = textWidth(label, text);
    if (needed > r.width())
        r.setLeft(r.right() + 1 - needed);
    if (r != label->geometry())
        label->setGeometry(r);
}

// What a screen reader says for a total: its caption, then the amount when there is one.
QString spoken(const QString& caption, const QString& total)
{
    return total.isEmpty() ? caption : caption + u' ' + total;
}

// A label that a total out of range leaves blank says why, to the pointer and to a screen
// reader; the others say nothing beyond their amount.
void sayOutOfRange(QLabel* label, bool outOfRange)
{
    const QString why = outOfRange ? TotalsPanel::outOfRangeText() : QString();
    if (label->toolTip() != why) {
        label->setToolTip(why);
        label->setAccessibleDescription(why);
    }
}

// "【2026年計】" -> "2026年計"
QString withoutBrackets(const QString& caption)
{
    QString text = caption;
    text.remove(u'【');
    text.remove(u'】');
    return text;
}

} // namespace

TotalsPanel::TotalsPanel(QWidget* parent)
{
    m_monthFrame = new TotalsFrame(u"月計"_s, parent);
    m_monthFrame->resize(twips(2055), twips(4695));
    for (int n = 1; n <= 12; ++n) {
        auto* caption = new QLabel(QString::number(n) + u"月"_s, m_monthFrame);
        caption->setFont(Fonts::msPGothic(9.75));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setGeometry(twipsRect(n < 10 ? 240 : 150, 360 * n, 480, 255));
        const auto m = static_cast<std::size_t>(n - 1);
        m_monthPlaces[m] = twipsRect(720, 360 * n, 1095, 255);
        m_monthLabels[m] = totalLabel(m_monthFrame, m_monthPlaces[m]);
        m_monthLabels[m]->setAccessibleName(caption->text());
    }
    m_yearFrame = new TotalsFrame(u"年計"_s, parent);
    m_yearFrame->resize(twips(2055), twips(735));
    m_yearPlace = twipsRect(240, 360, 1575, 255);
    m_yearLabel = totalLabel(m_yearFrame, m_yearPlace);
    m_yearLabel->setAccessibleName(withoutBrackets(m_yearFrame->caption()));
}

QString TotalsPanel::outOfRangeText()
{
    return u"累計が扱える範囲（-2,147,483,648円～2,147,483,647円）を超えているため、"
           u"計算できません。"_s;
}

void TotalsPanel::apply(const TotalsResult& result)
{
    if (result.monthFrameCaption)
        m_monthFrame->setCaption(*result.monthFrameCaption);
    if (result.yearFrameCaption)
        m_yearFrame->setCaption(*result.yearFrameCaption);
    if (result.monthTexts) {
        for (std::size_t m = 0; m < 12; ++m) {
            const QString& text = (*result.monthTexts)[m];
            showTotal(m_monthLabels[m], m_monthPlaces[m], text);
            m_monthLabels[m]->setAccessibleName(spoken(QString::number(m + 1) + u"月"_s, text));
            sayOutOfRange(m_monthLabels[m], result.monthsOutOfRange[m]);
        }
    }
    if (result.yearText) {
        showTotal(m_yearLabel, m_yearPlace, *result.yearText);
        sayOutOfRange(m_yearLabel, result.outOfRange);
    }
    if (result.yearText || result.yearFrameCaption)
        m_yearLabel->setAccessibleName(
            spoken(withoutBrackets(m_yearFrame->caption()), m_yearLabel->text()));
}

} // namespace rokutama
