#pragma once

#include "ledger/NameTidy.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <array>
#include <optional>

class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace rokutama {

class LedgerStore;
class Prompts;

// 店名・機種名の整理: the shops and the models of the name lists and of the diary, each with the
// entries and days that carry it and whether the list holds it, alike names noted beside each
// other. The player renames, merges, removes unused names and reorders the lists here; nothing
// changes until 適用, and then the caller applies what the getters give.
class FrmNameTidy : public QDialog {
    Q_OBJECT
public:
    FrmNameTidy(Prompts& prompts, const LedgerStore& entries, const QStringList& shops,
                const QStringList& models, QWidget* parent = nullptr);

    // The result, once accepted.
    bool changed() const { return m_tables[0].changed() || m_tables[1].changed(); }
    QStringList shopList() const { return m_tables[0].list(); }
    QStringList modelList() const { return m_tables[1].list(); }
    QHash<QString, QString> shopRenames() const { return m_tables[0].renames(); }
    QHash<QString, QString> modelRenames() const { return m_tables[1].renames(); }

    // What the window shows, for its tests: 0 the shops, 1 the models.
    QTableWidget* table(int kind) const { return m_views[std::size_t(kind)]; }
    const NameTable& names(int kind) const { return m_tables[std::size_t(kind)]; }

public Q_SLOTS:
    void renameChosen();
    void mergeChosen();
    void removeChosen();
    void moveChosenUp() { moveChosen(-1); }
    void moveChosenDown() { moveChosen(1); }

private:
    int kind() const;
    QList<qsizetype> chosenRows() const;
    // The typed name as the files hold it, or nothing when it is refused (the player is told).
    std::optional<QString> typedName();
    void moveChosen(int step);
    void tell(const QString& text);
    // Shows the table of `kind` again, with `chosen` (a name) selected.
    void showNames(int kind, const QString& chosen = {});
    void takeChosenName();

    Prompts& m_prompts;
    std::array<NameTable, 2> m_tables;
    std::array<QTableWidget*, 2> m_views{};
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_newName = nullptr;
};

} // namespace rokutama
