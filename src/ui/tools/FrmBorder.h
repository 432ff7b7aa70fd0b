#pragma once

#include "ui/ProgramDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rokutama {

class Prompts;

// The border line calculator: the probability, the payout and the exchange rate give the
// number of spins per 1,000 yen at which a machine breaks even.
class FrmBorder : public ProgramDialog {
    Q_OBJECT
public:
    explicit FrmBorder(Prompts& prompts, QWidget* parent = nullptr);

    // The probability's text as it stands.
    QString hitText() const;

public Q_SLOTS:
    void calculate();

protected:
private:
    Prompts& m_prompts;
    QLineEdit* m_probabilityBox;
    QLineEdit* m_payoutBox;
    QLineEdit* m_rateBox;
    QLabel* m_borderLabel;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace rokutama
