#pragma once

#include "LedgerStore.h"
#include "PlayRecord.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace rokutama {

class Ledger;
class LedgerStore;

// What two names have in common when they are likely the same shop or model: the name with
// full-width and half-width forms made one (NFKC), the blanks around it taken off and case set
// aside. "ABC", "ＡＢＣ" and "abc " are alike.
QString nameLikeness(const QString& name);

// One name of a name list or of the diary, as the tidying window shows it.
struct NameRow {
    QString name;
    qsizetype entries = 0; // entries of the diary that carry it
    qsizetype days = 0;    // days of those entries
    bool listed = false;   // the name list (the combo box's items) holds it
    QStringList alike;     // the other rows' names that are alike, in row order
};

// Why an edit of the names was refused.
enum class NameEditError {
    None,
    Empty,         // the new name is empty or blanks only
    SameName,      // renamed or merged into itself
    Exists,        // a rename to a name another row has: that is a merge
    StillUsed,     // removing a name that entries carry
    NotListed,     // moving a name that the list does not hold
    AtEdge,        // moving the first up or the last down
    NothingChosen, // no row, or a row out of range
};

// The names of one kind (shops or models) while the player tidies them: the name list first, in
// its order, then the names that only the diary carries, in the order of their first entry.
// Every edit works on this table alone; renames() and list() give what applying does.
class NameTable {
public:
    // `field`: Tenmei or Kishu.
    NameTable(const LedgerStore& entries, int field, const QStringList& list);

    const QList<NameRow>& rows() const { return m_shown; }
    qsizetype find(const QString& name) const;

    NameEditError rename(qsizetype row, const QString& to);
    // Every row of `rows` becomes `into`: an existing row's name (it takes the others in), or a
    // new name (the first of `rows` takes it). The result stands where the first listed row
    // of them stood.
    NameEditError merge(QList<qsizetype> rows, const QString& into);
    // Takes an unused name out of the list.
    NameEditError remove(qsizetype row);
    // Moves a listed name one place up (step -1) or down (+1) among the listed ones.
    NameEditError move(qsizetype row, int step);

    // The name list after the edits, in order.
    QStringList list() const;
    // The names of the diary that the edits change: the name before → the name after.
    QHash<QString, QString> renames() const;
    // Whether applying would change the list or an entry.
    bool changed() const { return list() != m_originalList || !renames().isEmpty(); }

private:
    struct Row {
        QString name;
        QStringList origins; // the diary's names that this row stands for
        QSet<quint32> days;
        qsizetype entries = 0;
        bool listed = false;
    };
    void show();
    bool valid(qsizetype row) const { return row >= 0 && row < m_rows.size(); }

    QList<Row> m_rows;
    QList<NameRow> m_shown;
    QStringList m_originalList;
};

// What renaming the diary's names did: the rows changed (ascending) with their entries before
// and after.
struct NameRewrite {
    QList<qsizetype> rows;
    QList<PlayRecord> before;
    QList<PlayRecord> after;
};

// The entries that carry a name of `shops` or `models` (before → after), with those names
// changed; the ledger is not touched.
NameRewrite plannedRenames(const LedgerStore& entries, const QHash<QString, QString>& shops,
                           const QHash<QString, QString>& models);
// Puts the entries after a rewrite in place of the ones before, as an undoable change of the
// diary does: the rows removed from the last to the first, then the new entries inserted at
// the same rows from the first.
void applyRenames(Ledger& ledger, const NameRewrite& rewrite);

// The same renaming as changes of the entries' shop and model fields in place: one FieldRewrite
// for each of the two fields that has rows to change (the shops first); the ledger is not
// touched. Ledger::applyRewrite then does it.
QList<FieldRewrite> plannedFieldRewrites(const LedgerStore& entries,
                                         const QHash<QString, QString>& shops,
                                         const QHash<QString, QString>& models);

} // namespace rokutama
