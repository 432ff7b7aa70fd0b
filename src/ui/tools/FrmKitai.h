#pragma once

#include "ui/ProgramDialog.h"

#include <array>

class QLabel;
class QPushButton;

namespace rokutama {

class FilteredLineEdit;
class Prompts;
class RuledFrame;

// The jackpot chance table: for a probability of 1 in p, the chance of at least one jackpot
// within 50, 100, ..., 400 spins.
class FrmKitai : public ProgramDialog {
    Q_OBJECT
public:
    // `probability` is put into its box as it stands: the probability last entered in the border
    // line window, or the empty text.
    FrmKitai(Prompts& prompts, const QString& probability, QWidget* parent = nullptr);

public Q_SLOTS:
    void calculate();

protected:
private:
    Prompts& m_prompts;
    FilteredLineEdit* m_probabilityBox;
    std::array<QLabel*, 8> m_chanceLabels{}; // Lbl50 ... Lbl400
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace rokutama
