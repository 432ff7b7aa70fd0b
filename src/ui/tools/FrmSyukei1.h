#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;

namespace rokutama {

class LedgerStore;

// The best-ten ranking of the shops and of the machine models by total balance. Reads the
// entries and the two name lists it is given and changes nothing.
class FrmSyukei1 : public QDialog {
    Q_OBJECT
public:
    FrmSyukei1(const LedgerStore& entries, const QStringList& shops, const QStringList& models,
               QWidget* parent = nullptr);

public Q_SLOTS:
    void CmdTenbetu_Click();
    void CmdKishu_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using Column = std::array<QLabel*, 10>;

    void Form_Load();
    void rank(const QStringList& names, int field, const Column& nameLabels,
              const Column& balanceLabels);

    const LedgerStore& m_entries;
    const QStringList m_shops;
    const QStringList m_models;
    Column LblTen{};
    Column LblSyusi{};
    Column LblKishu{};
    Column LblKsyusi{};
    QPushButton* CmdTenbetu;
    QPushButton* CmdKishu;
    QPushButton* CmdCancel;
    bool m_loaded = false;
};

} // namespace rokutama
