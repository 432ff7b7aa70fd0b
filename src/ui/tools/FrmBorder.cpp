#include "FrmBorder.h"

#include "BorderLine.h"
#include "ToolLabels.h"
#include "ui/FilteredLineEdit.h"
#include "ui/Fonts.h"
#include "ui/Ink.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

QLineEdit* numberBox(Prompts& prompts, const QString& name, const QString& caption,
                     const QRect& place, QWidget* parent)
{
    auto* box = new FilteredLineEdit(prompts, nullptr, parent);
    box->setNarrowing(FilteredLineEdit::Narrowing::DigitsAndMinus);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setGeometry(place);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(Fonts::msPGothic(9.75));
    return box;
}

} // namespace

FrmBorder::FrmBorder(Prompts& prompts, QWidget* parent) : ProgramDialog(parent), m_prompts(prompts)
{
    setObjectName(u"FrmBorder"_s);
    setWindowTitle(u"ﾎﾞｰﾀﾞｰﾗｲﾝの算出..."_s);
    setFixedSize(twips(4725), twips(3135));

    placeLabel(u"大当たり確率 ："_s, twipsRect(360, 480, 1335, 255), this);
    m_probabilityBox =
        numberBox(prompts, u"TxtHit"_s, u"大当たり確率"_s, twipsRect(1920, 450, 735, 285), this);
    placeLabel(u"分の１"_s, twipsRect(2760, 480, 735, 255), this);
    placeLabel(u"大当たり出玉 ："_s, twipsRect(360, 960, 1455, 255), this);
    m_payoutBox =
        numberBox(prompts, u"TxtRyo"_s, u"大当たり出玉"_s, twipsRect(1920, 930, 735, 285), this);
    placeLabel(u"発 "_s, twipsRect(2760, 960, 495, 255), this);
    placeLabel(u"換金率         ："_s, twipsRect(360, 1440, 1215, 375), this);
    m_rateBox = numberBox(prompts, u"TxtMny"_s, u"換金率"_s, twipsRect(1920, 1410, 735, 285), this);
    placeLabel(u"円"_s, twipsRect(2760, 1440, 495, 255), this);

    m_okButton = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(3480, 1080, 1095, 375), this);
    m_okButton->setDefault(true);
    m_cancelButton =
        placeButton(u"CmdCancel"_s, u"ｷｬﾝｾﾙ "_s, twipsRect(3480, 1560, 1095, 375), this);

    auto* frame1 = new QGroupBox(u"ボーダーライン"_s, this);
    frame1->setObjectName(u"Frame1"_s);
    frame1->setGeometry(twipsRect(120, 2040, 4455, 855));
    placeLabel(u"１０００円当たりの理想回転数は"_s, twipsRect(240, 360, 2415, 255), frame1);
    m_borderLabel = placeLabel(QString(), twipsRect(2760, 330, 495, 255), frame1);
    m_borderLabel->setObjectName(u"LblBorder"_s);
    setSpokenCaption(m_borderLabel, u"１０００円当たりの理想回転数"_s);
    m_borderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_borderLabel->setFont(Fonts::msPGothic(12, true));
    QPalette blue = m_borderLabel->palette();
    blue.setColor(QPalette::WindowText,
                  Ink::readableOn(QColor(0, 0, 192), blue.color(QPalette::Window)));
    m_borderLabel->setPalette(blue);
    placeLabel(u"回転です。 "_s, twipsRect(3360, 360, 855, 255), frame1);

    nameByCaptions(this);

    setTabOrder(m_probabilityBox, m_payoutBox);
    setTabOrder(m_payoutBox, m_rateBox);
    setTabOrder(m_rateBox, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_probabilityBox->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &FrmBorder::calculate);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString FrmBorder::hitText() const
{
    return m_probabilityBox->text();
}

void FrmBorder::calculate()
{
    const QString title = MessageTitles::error();
    if (m_probabilityBox->text().isEmpty()) {
        m_prompts.ok(this, u"大当たり確率は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (m_payoutBox->text().isEmpty()) {
        m_prompts.ok(this, u"大当たり出玉数は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (m_rateBox->text().isEmpty()) {
        m_prompts.ok(this, u"換金率は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (const std::optional<qint32> border =
            borderLine(m_probabilityBox->text(), m_payoutBox->text(), m_rateBox->text()))
        showFitted(m_borderLabel, QString::number(*border));
}

} // namespace rokutama
