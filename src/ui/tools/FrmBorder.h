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

    // The text of TxtHit as it stands.
    QString hitText() const;

public Q_SLOTS:
    void CmdOK_Click();
    void CmdCancel_Click();

protected:
private:
    Prompts& m_prompts;
    QLineEdit* TxtHit;
    QLineEdit* TxtRyo;
    QLineEdit* TxtMny;
    QLabel* LblBorder;
    QPushButton* CmdOk;
    QPushButton* CmdCancel;
};

} // namespace rokutama
