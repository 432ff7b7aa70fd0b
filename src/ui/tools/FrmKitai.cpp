#include "FrmKitai.h"

#include "JackpotChance.h"
#include "RuledFrame.h"
#include "ToolLabels.h"
#include "ui/FilteredLineEdit.h"
#include "ui/Fonts.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// Both grids of the table, in twips relative to the frame: outline, head rule, column rule.
QList<QLine> tableRules()
{
    QList<QLine> rules;
    for (const int x0 : {360, 2400}) {
        const int x1 = x0 + 1920;
        rules << QLine(x0, 360, x1, 360) << QLine(x0, 2280, x1, 2280) << QLine(x0, 360, x0, 2280)
              << QLine(x1, 360, x1, 2280) << QLine(x0, 720, x1, 720)
              << QLine(x0 + 840, 360, x0 + 840, 2280);
    }
    return rules;
}

} // namespace

FrmKitai::FrmKitai(Prompts& prompts, const QString& probability, QWidget* parent)
    : ProgramDialog(parent), m_prompts(prompts)
{
    setObjectName(u"FrmKitai"_s);
    setWindowTitle(u"大当たり期待値の算出"_s);
    setFixedSize(twips(5190), twips(4725));

    placeLabel(u"『各回転数ごとの大当たりの期待値を計算します...』"_s,
               twipsRect(360, 240, 3855, 255), this);
    placeLabel(u"大当たり確率："_s, twipsRect(360, 880, 1215, 255), this);
    m_probabilityBox = new FilteredLineEdit(prompts, FilteredLineEdit::digitOrSlash, this);
    m_probabilityBox->setNarrowing(FilteredLineEdit::Narrowing::Digits);
    m_probabilityBox->setObjectName(u"TxtRitu"_s);
    m_probabilityBox->setAccessibleName(u"大当たり確率"_s);
    m_probabilityBox->setGeometry(twipsRect(1680, 840, 735, 270));
    m_probabilityBox->setAlignment(right);
    // Characters composed by an input method would pass by the key filter.
    m_probabilityBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_probabilityBox->setText(probability);
    placeLabel(u"分の１"_s, twipsRect(2520, 885, 495, 255), this);

    m_okButton = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(3600, 840, 1095, 375), this);
    m_okButton->setDefault(true);
    m_cancelButton =
        placeButton(u"CmdCancel"_s, u"ｷｬﾝｾﾙ"_s, twipsRect(3600, 1320, 1095, 375), this);

    auto* frame1 = new RuledFrame(u"大当たりの期待値表"_s, this);
    frame1->setObjectName(u"Frame1"_s);
    frame1->setGeometry(twipsRect(240, 1920, 4695, 2535));
    frame1->setRules(tableRules());

    const QStringList spins = {u"５０"_s,   u"１００"_s, u"１５０"_s, u"２００"_s,
                               u"２５０"_s, u"３００"_s, u"３５０"_s, u"４００"_s};
    const QStringList names = {u"Lbl50"_s,  u"Lbl100"_s, u"Lbl150"_s, u"Lbl200"_s,
                               u"Lbl250"_s, u"Lbl300"_s, u"Lbl350"_s, u"Lbl400"_s};
    for (const int headLeft : {480, 2520}) {
        placeLabel(u"回転数"_s, twipsRect(headLeft, 450, 615, 255), frame1);
        placeLabel(u"期待値"_s, twipsRect(headLeft + 960, 450, 735, 255), frame1);
    }
    for (int i = 0; i < 8; ++i) {
        const int r = i % 4;
        const int top = 840 + 360 * r;
        QLabel* value;
        if (i < 4) {
            placeLabel(spins[i], twipsRect(480, top, 495, 255), frame1, right);
            value = placeLabel(QString(), twipsRect(1440, top, 615, 255), frame1, right);
            value->setFont(Fonts::msPGothic(9.75));
        } else {
            placeLabel(spins[i], twipsRect(2640, top, 495, 255), frame1);
            value = placeLabel(QString(), twipsRect(3480, top, 615, 255), frame1, right);
        }
        value->setObjectName(names[i]);
        setSpokenCaption(value, spins[i] + u"回転の期待値"_s);
        m_chanceLabels[static_cast<std::size_t>(i)] = value;
    }

    nameByCaptions(this);

    setTabOrder(m_probabilityBox, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_probabilityBox->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &FrmKitai::calculate);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmKitai::calculate()
{
    if (m_probabilityBox->text().isEmpty()) {
        m_prompts.ok(this, u"大当たり確率は必須入力項目です。"_s, MessageTitles::error(),
                     Prompts::Icon::None);
        return;
    }
    const std::optional<std::array<qint16, 8>> chances = jackpotChances(m_probabilityBox->text());
    if (!chances)
        return;
    for (std::size_t i = 0; i < chances->size(); ++i)
        showFitted(m_chanceLabels[i], QString::number((*chances)[i]) + u'%');
}

} // namespace rokutama
