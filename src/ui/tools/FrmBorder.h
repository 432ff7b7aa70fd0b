#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rokutama {

class Prompts;

// The border line calculator: the probability, the payout and the exchange rate give the
// number of spins per 1,000 yen at which a machine breaks even.
class FrmBorder : public QDialog {
    Q_OBJECT
public:
    explicit FrmBorder(Prompts& prompts, QWidget* parent = nullptr);

    // The text of TxtHit as it stands.
    QString hitText() const;

public Q_SLOTS:
    void CmdOK_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();

    Prompts& m_prompts;
    QLineEdit* TxtHit;
    QLineEdit* TxtRyo;
    QLineEdit* TxtMny;
    QLabel* LblBorder;
    QPushButton* CmdOk;
    QPushButton* CmdCancel;
    bool m_loaded = false;
};

} // namespace rokutama
