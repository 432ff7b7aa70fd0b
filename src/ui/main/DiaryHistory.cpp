#include "DiaryHistory.h"

#include "ledger/Ledger.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace rokutama {

namespace {

QString overriddenFolder;

} // namespace

// One change of the diary on the undo stack. It is pushed after the command has run, so its
// first redo does nothing.
class DiaryChangeCommand : public QUndoCommand {
public:
    DiaryChangeCommand(DiaryHistory& history, DiaryChange change, const QString& text)
        : QUndoCommand(text), m_history(history), m_change(std::move(change))
    {
    }

    void undo() override
    {
        // Take the inserted entries out again, then put the removed ones back where they were.
        QList<qsizetype> rows;
        for (const JournalInsert& insert : std::as_const(m_change.inserted))
            rows.append(insert.row);
        QList<JournalInsert> back;
        for (qsizetype i = 0; i < m_change.removedRows.size(); ++i)
            back.append({m_change.removedRows[i], m_change.removed[i]});
        m_history.apply(afterRemovals(rows), back);
    }

    void redo() override
    {
        if (m_first) {
            m_first = false;
            return;
        }
        m_history.apply(m_change.removedRows, m_change.inserted);
    }

private:
    // The inserted rows as the rows they are once every insert is done: each insert after the
    // first shifts nothing before it, since they are applied in order; removing in the
    // reverse order therefore needs their rows as they stand at the end, ascending.
    static QList<qsizetype> afterRemovals(QList<qsizetype> rows)
    {
        // Row k was given when the inserts before it were already in; a later insert at or
        // before it moved it one down.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            for (qsizetype j = i + 1; j < rows.size(); ++j) {
                if (rows[j] <= rows[i])
                    ++rows[i];
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    DiaryHistory& m_history;
    DiaryChange m_change;
    bool m_first = true;
};

DiaryHistory::DiaryHistory(Ledger& ledger, QObject* parent)
    : QObject(parent), m_ledger(ledger), m_stack(new QUndoStack(this))
{
}

DiaryHistory::~DiaryHistory() = default;

QString DiaryHistory::journalFolder()
{
    if (!overriddenFolder.isEmpty())
        return overriddenFolder;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("recovery"));
}

void DiaryHistory::overrideJournalFolder(const QString& folder)
{
    overriddenFolder = folder;
}

void DiaryHistory::startJournal(const QString& folder)
{
    if (!m_journal.start(folder, QStringLiteral(ROKUTAMA_VERSION)) && !m_failureTold) {
        m_failureTold = true;
        Q_EMIT journalFailed(m_journal.error());
    }
}

void DiaryHistory::done(DiaryChange change, const QString& text)
{
    if (change.isEmpty())
        return;
    journal({QDateTime::currentDateTimeUtc(), change.removedRows, change.inserted});
    m_stack->push(new DiaryChangeCommand(*this, std::move(change), text));
}

void DiaryHistory::setBase(const QString& file, bool keepUndo)
{
    if (!keepUndo)
        m_stack->clear();
    if (m_journal.isStarted() && m_journal.setBase(file))
        m_failureTold = false;
}

// Removes `removeRows` (ascending, as before) from the last to the first, then inserts each
// entry at its row, in order.
void DiaryHistory::apply(const QList<qsizetype>& removeRows, const QList<JournalInsert>& insert)
{
    for (qsizetype i = removeRows.size() - 1; i >= 0; --i)
        m_ledger.removeAt(removeRows[i]);
    for (const JournalInsert& entry : insert)
        m_ledger.insertAt(entry.row, entry.record);
    journal({QDateTime::currentDateTimeUtc(), removeRows, insert});
    Q_EMIT stepped();
}

void DiaryHistory::journal(const JournalChange& change)
{
    if (!m_journal.isStarted())
        return;
    if (!m_journal.appendChange(change) && !m_failureTold) {
        m_failureTold = true;
        Q_EMIT journalFailed(m_journal.error());
    }
}

} // namespace rokutama
