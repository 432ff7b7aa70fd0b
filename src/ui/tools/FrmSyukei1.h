#pragma once

#include "ui/ProgramDialog.h"

#include <QStringList>

#include <array>

class QLabel;
class QPushButton;

namespace rokutama {

class LedgerStore;

// The best-ten ranking of the shops and of the machine models by total balance, over the names
// of the lists and every other name the diary holds. Reads the entries and the two name lists
// it is given and changes nothing.
class FrmSyukei1 : public ProgramDialog {
    Q_OBJECT
public:
    FrmSyukei1(const LedgerStore& entries, const QStringList& shops, const QStringList& models,
               QWidget* parent = nullptr);

public Q_SLOTS:
    void rankShops();
    void rankModels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Column = std::array<QLabel*, 10>;

    void rank(const QStringList& names, int field, const Column& nameLabels,
              const Column& balanceLabels);

    const LedgerStore& m_entries;
    const QStringList m_shops;
    const QStringList m_models;
    Column m_shopNames{};
    Column m_shopBalances{};
    Column m_modelNames{};
    Column m_modelBalances{};
    QPushButton* m_shopsButton;
    QPushButton* m_modelsButton;
    QPushButton* m_cancelButton;
};

} // namespace rokutama
