#pragma once

#include "ledger/Budget.h"
#include "ui/ProgramDialog.h"

class QPushButton;

namespace rokutama {

class FilteredLineEdit;
class Prompts;

// 予算の設定: the monthly budget for the investment and the monthly loss limit, each an amount
// of 1 yen or more, or empty for none. OK checks both and says what is wrong with one, with the
// focus in its box; the window closes only when both read.
class FrmBudget : public ProgramDialog {
    Q_OBJECT
public:
    FrmBudget(Prompts& prompts, const Budget& current, QWidget* parent = nullptr);

    // What the player set, once the window closed with OK.
    Budget budget() const { return m_budget; }

    FilteredLineEdit* investmentBox() const { return m_investment; }
    FilteredLineEdit* lossLimitBox() const { return m_lossLimit; }

public Q_SLOTS:
    // OK: the amounts typed taken and the window closed, or what is wrong with one said.
    void acceptTyped();

private:
    // The amount of a box, or nothing after telling the player what is wrong with it.
    bool readBox(FilteredLineEdit* box, const QString& what, std::optional<qint64>& yen);

    Prompts& m_prompts;
    Budget m_budget;
    FilteredLineEdit* m_investment;
    FilteredLineEdit* m_lossLimit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace rokutama
