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
    TxtHit =
        numberBox(prompts, u"TxtHit"_s, u"大当たり確率"_s, twipsRect(1920, 450, 735, 285), this);
    placeLabel(u"分の１"_s, twipsRect(2760, 480, 735, 255), this);
    placeLabel(u"大当たり出玉 ："_s, twipsRect(360, 960, 1455, 255), this);
    TxtRyo =
        numberBox(prompts, u"TxtRyo"_s, u"大当たり出玉"_s, twipsRect(1920, 930, 735, 285), this);
    placeLabel(u"発 "_s, twipsRect(2760, 960, 495, 255), this);
    placeLabel(u"換金率         ："_s, twipsRect(360, 1440, 1215, 375), this);
    TxtMny = numberBox(prompts, u"TxtMny"_s, u"換金率"_s, twipsRect(1920, 1410, 735, 285), this);
    placeLabel(u"円"_s, twipsRect(2760, 1440, 495, 255), this);

    CmdOk = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(3480, 1080, 1095, 375), this);
    CmdOk->setDefault(true);
    CmdCancel = placeButton(u"CmdCancel"_s, u"ｷｬﾝｾﾙ "_s, twipsRect(3480, 1560, 1095, 375), this);

    auto* frame1 = new QGroupBox(u"ボーダーライン"_s, this);
    frame1->setObjectName(u"Frame1"_s);
    frame1->setGeometry(twipsRect(120, 2040, 4455, 855));
    placeLabel(u"１０００円当たりの理想回転数は"_s, twipsRect(240, 360, 2415, 255), frame1);
    LblBorder = placeLabel(QString(), twipsRect(2760, 330, 495, 255), frame1);
    LblBorder->setObjectName(u"LblBorder"_s);
    setSpokenCaption(LblBorder, u"１０００円当たりの理想回転数"_s);
    LblBorder->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblBorder->setFont(Fonts::msPGothic(12, true));
    QPalette blue = LblBorder->palette();
    blue.setColor(QPalette::WindowText,
                  Ink::readableOn(QColor(0, 0, 192), blue.color(QPalette::Window)));
    LblBorder->setPalette(blue);
    placeLabel(u"回転です。 "_s, twipsRect(3360, 360, 855, 255), frame1);

    nameByCaptions(this);

    setTabOrder(TxtHit, TxtRyo);
    setTabOrder(TxtRyo, TxtMny);
    setTabOrder(TxtMny, CmdOk);
    setTabOrder(CmdOk, CmdCancel);
    TxtHit->setFocus();

    connect(CmdOk, &QPushButton::clicked, this, &FrmBorder::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmBorder::CmdCancel_Click);
}

QString FrmBorder::hitText() const
{
    return TxtHit->text();
}

void FrmBorder::CmdOK_Click()
{
    const QString title = MessageTitles::error();
    if (TxtHit->text().isEmpty()) {
        m_prompts.ok(this, u"大当たり確率は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (TxtRyo->text().isEmpty()) {
        m_prompts.ok(this, u"大当たり出玉数は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (TxtMny->text().isEmpty()) {
        m_prompts.ok(this, u"換金率は必須入力項目です。"_s, title, Prompts::Icon::None);
        return;
    }
    if (const std::optional<qint32> border =
            borderLine(TxtHit->text(), TxtRyo->text(), TxtMny->text()))
        showFitted(LblBorder, QString::number(*border));
}

void FrmBorder::CmdCancel_Click()
{
    reject();
}

} // namespace rokutama
