#include "FrmBudget.h"

#include "ledger/Money.h"
#include "ui/FilteredLineEdit.h"
#include "ui/Fonts.h"
#include "ui/MessageTitles.h"
#include "ui/Prompts.h"
#include "ui/WindowPlacement.h"
#include "ui/tools/ToolLabels.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

FilteredLineEdit* amountBox(Prompts& prompts, const QString& name, const QString& caption,
                            const std::optional<qint64>& yen, const QRect& place, QWidget* parent)
{
    // Every character is taken, so that a wrong one is named instead of swallowed; the digits
    // an input method types full-width are made ASCII.
    auto* box = new FilteredLineEdit(prompts, nullptr, parent);
    box->setNarrowing(FilteredLineEdit::Narrowing::Digits);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setGeometry(place);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFont(Fonts::msPGothic(9.75));
    box->setMaxLength(20);
    if (yen)
        box->setText(QString::number(*yen));
    return box;
}

} // namespace

FrmBudget::FrmBudget(Prompts& prompts, const Budget& current, QWidget* parent)
    : ProgramDialog(parent), m_prompts(prompts), m_budget(current)
{
    setObjectName(u"FrmBudget"_s);
    setWindowTitle(u"予算の設定"_s);
    setFixedSize(twips(4800), twips(2535));

    placeLabel(u"1か月の投資の予算 ："_s, twipsRect(240, 360, 1935, 255), this);
    m_investment = amountBox(prompts, u"TxtBudget"_s, u"1か月の投資の予算"_s, current.investment,
                             twipsRect(2280, 330, 1455, 285), this);
    placeLabel(u"円"_s, twipsRect(3840, 360, 495, 255), this);
    placeLabel(u"1か月の負けの上限 ："_s, twipsRect(240, 840, 1935, 255), this);
    m_lossLimit = amountBox(prompts, u"TxtLossLimit"_s, u"1か月の負けの上限"_s, current.lossLimit,
                            twipsRect(2280, 810, 1455, 285), this);
    placeLabel(u"円"_s, twipsRect(3840, 840, 495, 255), this);
    placeLabel(u"設定しないときは空欄にします。"_s, twipsRect(240, 1320, 4335, 255), this);

    m_ok = placeButton(u"CmdOk"_s, u"OK"_s, twipsRect(2160, 1860, 1095, 375), this);
    m_ok->setDefault(true);
    m_cancel = placeButton(u"CmdCancel"_s, u"ｷｬﾝｾﾙ "_s, twipsRect(3480, 1860, 1095, 375), this);

    nameByCaptions(this);
    setTabOrder(m_investment, m_lossLimit);
    setTabOrder(m_lossLimit, m_ok);
    setTabOrder(m_ok, m_cancel);
    m_investment->setFocus();
    m_investment->selectAll();

    connect(m_ok, &QPushButton::clicked, this, &FrmBudget::acceptTyped);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool FrmBudget::readBox(FilteredLineEdit* box, const QString& what, std::optional<qint64>& yen)
{
    const BudgetAmount a = readBudgetAmount(box->text());
    QString error;
    switch (a.kind) {
    case BudgetAmount::Empty:
        yen.reset();
        return true;
    case BudgetAmount::Amount:
        yen = a.yen;
        return true;
    case BudgetAmount::NotNumber:
        error = u"%1は金額を数字で入力してください。"_s.arg(what);
        break;
    case BudgetAmount::NotPositive:
        error = u"%1は1円以上の金額を入力してください。設定しないときは空欄にしてください。"_s.arg(
            what);
        break;
    case BudgetAmount::TooLarge:
        error = u"%1は%2円までです。"_s.arg(what, Money::grouped(LargestBudget));
        break;
    }
    m_prompts.ok(this, error, MessageTitles::error(), Prompts::Icon::Exclamation);
    box->setFocus();
    box->selectAll();
    return false;
}

void FrmBudget::acceptTyped()
{
    Budget b;
    if (!readBox(m_investment, u"投資の予算"_s, b.investment) ||
        !readBox(m_lossLimit, u"負けの上限"_s, b.lossLimit))
        return;
    m_budget = b;
    accept();
}

} // namespace rokutama
