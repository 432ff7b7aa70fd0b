#include "DiaryHistory.h"

#include "ledger/Ledger.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <vector>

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
        if (!m_change.rewrites.isEmpty()) {
            m_history.applyRewrites(m_change.rewrites, true);
            return;
        }
        if (!m_change.bulkRows.empty()) {
            m_change.bulk = m_history.applyBulk(m_change.bulkRows, nullptr);
            return;
        }
        // Take the inserted entries out again, then put the removed ones back where they were.
        const std::vector<qsizetype> rows = finalRows(m_history.m_ledger.rowCount());
        if (m_change.removedRows.size() >= BulkFrom) {
            if (!rows.empty())
                m_history.apply(QList<qsizetype>(rows.begin(), rows.end()), {});
            m_history.applyBulk(removedRows(), m_change.removed.get());
            return;
        }
        QList<JournalInsert> back;
        for (qsizetype i = 0; i < m_change.removedRows.size(); ++i)
            back.append({m_change.removedRows[i], m_change.removed->record(i)});
        m_history.apply(QList<qsizetype>(rows.begin(), rows.end()), back);
    }

    void redo() override
    {
        if (m_first) {
            m_first = false;
            return;
        }
        if (!m_change.rewrites.isEmpty()) {
            m_history.applyRewrites(m_change.rewrites, false);
            return;
        }
        if (!m_change.bulkRows.empty()) {
            m_history.applyBulk(m_change.bulkRows, m_change.bulk.get());
            m_change.bulk.reset(); // the entries are the diary's again
            return;
        }
        if (m_change.removedRows.size() >= BulkFrom) {
            m_history.applyBulk(removedRows(), nullptr);
            if (!m_change.inserted.isEmpty())
                m_history.apply({}, m_change.inserted);
            return;
        }
        m_history.apply(m_change.removedRows, m_change.inserted);
    }

private:
    // Many entries removed are put back (and taken out again) with the diary made again in one
    // pass, as an import is: put back one by one, each costs the list's filter a pass over its
    // rows (元に戻す of select all + 削除 at 100,000 entries: 2.2 s one by one, 10 ms in one
    // pass; 365 entries one by one: 8 ms).
    static constexpr qsizetype BulkFrom = 1000;
    std::vector<qsizetype> removedRows() const
    {
        return {m_change.removedRows.begin(), m_change.removedRows.end()};
    }

    // Where the inserted entries stand once every insert is done, ascending. Entry i went in
    // at row r_i among the entries then present; the inserts after it take their own rows, so
    // it ends up at the r_i-th row (from 0) that no later insert took. Found from the last
    // insert back, with a Fenwick tree of the rows still free: O(n log size).
    std::vector<qsizetype> finalRows(qsizetype size) const
    {
        const QList<JournalInsert>& in = m_change.inserted;
        std::vector<qsizetype> rows(std::size_t(in.size()));
        if (in.size() == 1) {
            rows[0] = in[0].row;
            return rows;
        }
        const std::size_t n = std::size_t(size);
        std::vector<qsizetype> tree(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) { // every row free: a tree of ones
            tree[i] += 1;
            if (const std::size_t up = i + (i & (~i + 1)); up <= n)
                tree[up] += tree[i];
        }
        std::size_t top = 1;
        while (top * 2 <= n)
            top *= 2;
        for (qsizetype i = in.size() - 1; i >= 0; --i) {
            // The (r_i + 1)-th free row: descend the tree.
            qsizetype want = in[i].row + 1;
            std::size_t at = 0;
            for (std::size_t step = top; step > 0; step /= 2) {
                if (at + step <= n && tree[at + step] < want) {
                    at += step;
                    want -= tree[at];
                }
            }
            rows[std::size_t(i)] = qsizetype(at); // row `at` (0-based) is tree index at + 1
            for (std::size_t j = at + 1; j <= n; j += j & (~j + 1))
                tree[j] -= 1;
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

Journal& DiaryHistory::journal()
{
    startPendingJournal();
    return m_journal;
}

void DiaryHistory::startJournalLater(const QString& folder)
{
    m_pendingFolder = folder;
    m_journalPending = true;
}

void DiaryHistory::startPendingJournal()
{
    if (!m_journalPending)
        return;
    m_journalPending = false;
    startJournal(m_pendingFolder);
}

void DiaryHistory::discardJournal()
{
    m_journalPending = false;
    m_journal.discard();
}

void DiaryHistory::startJournal(const QString& folder)
{
    m_journalPending = false;
    if (!m_journal.start(folder, QStringLiteral(ROKUTAMA_VERSION)) && !m_failureTold) {
        m_failureTold = true;
        Q_EMIT journalFailed(m_journal.error());
    }
}

void DiaryHistory::done(DiaryChange change, const QString& text)
{
    if (change.isEmpty())
        return;
    if (!change.rewrites.isEmpty())
        journalRewrites(change.rewrites, false);
    else if (!change.bulkRows.empty())
        journalBulk(change.bulkRows, true);
    else
        journal({QDateTime::currentDateTimeUtc(), change.removedRows, change.inserted});
    m_stack->push(new DiaryChangeCommand(*this, std::move(change), text));
}

void DiaryHistory::setBase(const QString& file, bool keepUndo, const QString& saveFile)
{
    if (!keepUndo)
        m_stack->clear();
    // A journal yet to start takes its base now, while the file is as it was read; starting
    // keeps it.
    if (m_journalPending)
        m_journal.setBase(file, saveFile);
    else if (m_journal.isStarted() && m_journal.setBase(file, saveFile))
        m_failureTold = false;
}

// Removes `removeRows` (ascending, as before) run by run from the last, then inserts each
// entry at its row, in order.
void DiaryHistory::apply(const QList<qsizetype>& removeRows, const QList<JournalInsert>& insert)
{
    m_ledger.removeEntries(removeRows);
    for (const JournalInsert& entry : insert)
        m_ledger.insertAt(entry.row, entry.record);
    journal({QDateTime::currentDateTimeUtc(), removeRows, insert});
    Q_EMIT stepped();
}

std::shared_ptr<const LedgerStore> DiaryHistory::applyBulk(const std::vector<qsizetype>& rows,
                                                           const LedgerStore* insert)
{
    const LedgerStore& now = m_ledger.store();
    LedgerStore next;
    next.reserve(now.size() + (insert ? insert->size() : -qsizetype(rows.size())));
    auto taken = insert ? nullptr : std::make_shared<LedgerStore>();
    std::size_t k = 0;
    const auto keep = [&](qsizetype from) { next.appendCopy(now, from); };
    if (insert) {
        for (qsizetype from = 0; from < now.size() || k < rows.size();) {
            if (k < rows.size() && (rows[k] == next.size() || from >= now.size()))
                next.appendCopy(*insert, qsizetype(k++));
            else
                keep(from++);
        }
    } else {
        taken->reserve(qsizetype(rows.size()));
        for (qsizetype from = 0; from < now.size(); ++from) {
            if (k < rows.size() && rows[k] == from) {
                taken->appendCopy(now, from);
                ++k;
            } else {
                keep(from);
            }
        }
    }
    m_ledger.replace(std::move(next));
    journalBulk(rows, insert != nullptr);
    Q_EMIT stepped();
    return taken;
}

// A bulk change goes to the journal as changes of a part of its entries each, one after the
// other, encoded straight from the diary's stored texts: the same diary when replayed.
void DiaryHistory::journalBulk(const std::vector<qsizetype>& rows, bool done)
{
    constexpr qsizetype Part = 16384;
    if (!done) {
        journal({QDateTime::currentDateTimeUtc(), QList<qsizetype>(rows.begin(), rows.end()), {}});
        return;
    }
    startPendingJournal();
    if (m_journal.isStarted() &&
        !m_journal.appendBulkInserts(QDateTime::currentDateTimeUtc(), rows, m_ledger.store(),
                                     Part) &&
        !m_failureTold) {
        m_failureTold = true;
        Q_EMIT journalFailed(m_journal.error());
    }
}

void DiaryHistory::applyRewrites(const QList<FieldRewrite>& rewrites, bool undo)
{
    if (undo) {
        for (qsizetype i = rewrites.size() - 1; i >= 0; --i)
            m_ledger.applyRewrite(rewrites[i], true);
    } else {
        for (const FieldRewrite& rewrite : rewrites)
            m_ledger.applyRewrite(rewrite, false);
    }
    journalRewrites(rewrites, undo);
    Q_EMIT stepped();
}

// Renamed names go to the journal as one change of their own kind; an undo as the same
// change the other way round.
void DiaryHistory::journalRewrites(const QList<FieldRewrite>& rewrites, bool undo)
{
    JournalChange change{QDateTime::currentDateTimeUtc(), {}, {}};
    if (undo) {
        for (qsizetype i = rewrites.size() - 1; i >= 0; --i) {
            FieldRewrite back = rewrites[i];
            std::swap(back.before, back.after);
            change.rewrites.append(std::move(back));
        }
    } else {
        change.rewrites = rewrites;
    }
    journal(change);
}

void DiaryHistory::journal(const JournalChange& change)
{
    startPendingJournal();
    if (!m_journal.isStarted())
        return;
    if (!m_journal.appendChange(change) && !m_failureTold) {
        m_failureTold = true;
        Q_EMIT journalFailed(m_journal.error());
    }
}

} // namespace rokutama
