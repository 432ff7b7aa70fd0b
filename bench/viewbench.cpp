// The list of all entries on screen: the program's own list view over the diary, offscreen,
// at 365, 100,000 and 1,000,000 rows. Each step ends with the list repainted, so that what is
// timed is what a user waits for: the diary replaced by a file just read, a registration in
// the middle of the year with its totals, scrolling by a page, a click on a row, 削除 of every
// entry, and a keystroke in 絞り込み's bar.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "ledger/EntryFilterModel.h"
#include "ledger/LedgerStore.h"
#include "ledger/Registration.h"
#include "ledger/Totals.h"
#include "storage/DataFile.h"
#include "ui/PaintingThreads.h"
#include "ui/main/DiaryHistory.h"
#include "ui/main/EntryListView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

// Counts the paints of the list, so that a benchmark knows it timed real painting.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A list of the program's size showing `ledger`, on screen, scrolled to the middle.
struct ShownList {
    EntryListView view;
    PaintCounter counter;
    explicit ShownList(QAbstractItemModel& entries)
    {
        view.resize(577, 323); // 8655 x 4850 twips, the list inside the tab strip
        view.setModel(&entries);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the list was never shown");
        view.viewport()->installEventFilter(&counter);
        middle();
    }
    // Whether the list painted at every step of a benchmark.
    bool paintedEvery(benchmark::State& state) const
    {
        return counter.paints >= qint64(state.iterations());
    }
    void middle()
    {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        view.viewport()->repaint();
    }
};

void BM_ViewReplace(benchmark::State& state)
{
    const qsizetype entries = state.range(0);
    const QString path = BenchFiles::dataFile(entries);
    Ledger ledger;
    ShownList list(ledger);
    DiaryState diary;
    for (auto _ : state) {
        DataFile::ReadResult read = DataFile::read(path);
        const auto start = Clock::now();
        ledger.replace(std::move(read.entries));
        const bool totalled =
            computeTotals(ledger, diary, QDate(DiaryGenerator::Year, 12, 31)).completed;
        list.view.viewport()->repaint();
        state.SetIterationTime(secondsSince(start));
        if (!totalled || ledger.rowCount() != entries) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
    }
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewReplace)->Apply(diarySizes)->UseManualTime();

void BM_ViewRegisterCommand(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    ShownList list(ledger);
    QStringList shops = DiaryGenerator::shops();
    QStringList models = DiaryGenerator::models();
    PanelTexts panel;
    panel.ymd = u"23/07/01"_s;
    panel.tenmei = shops.at(3);
    panel.toshi = u"15000"_s;
    panel.kokan = u"22500"_s;
    panel.kishu = models.at(0);
    for (auto _ : state) {
        DiaryState diary;
        const auto start = Clock::now();
        const RegistrationResult result = registerEntry(ledger, shops, models, diary, panel);
        const bool totalled =
            computeTotals(ledger, diary, QDate(DiaryGenerator::Year, 12, 31)).completed;
        list.view.viewport()->repaint();
        state.SetIterationTime(secondsSince(start));
        if (!result.registered || !totalled) {
            state.SkipWithError("the registration failed");
            break;
        }
        ledger.removeEntries({result.row});
    }
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewRegisterCommand)->Apply(diarySizes)->UseManualTime();

void BM_ViewScrollPage(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    ShownList list(ledger);
    QScrollBar* bar = list.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list.view.viewport()->repaint();
    }
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewScrollPage)->Apply(diarySizes);

void BM_ViewClickRow(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    ShownList list(ledger);
    const QPoint rows[] = {{40, list.view.rowViewportPosition(list.view.rowAt(10)) + 3},
                           {40, list.view.rowViewportPosition(list.view.rowAt(60)) + 3}};
    int which = 0;
    for (auto _ : state) {
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, rows[which]);
        which = 1 - which;
        list.view.viewport()->repaint();
    }
    if (list.view.selectionModel()->selectedRows().size() != 1)
        state.SkipWithError("a click did not select one row");
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewClickRow)->Apply(diarySizes);

// 削除 with every entry selected (Ctrl+A in the list), as the window takes it: the list's
// selection, the rows and the entries (copies sharing the texts) the change keeps for 元に戻す,
// the entries removed, the totals,
// the list repainted. The diary is put back (not timed) for the next step.
void BM_ViewSelectAllDelete(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    EntryFilterModel shown;
    shown.setEntries(&ledger);
    ShownList list(shown);
    const qsizetype entries = ledger.rowCount();
    for (auto _ : state) {
        LedgerStore kept;
        kept.reserve(entries);
        for (qsizetype row = 0; row < entries; ++row)
            kept.appendCopy(ledger.store(), row);
        DiaryState diary;
        const auto start = Clock::now();
        list.view.selectAll();
        const QList<qsizetype> rows = shown.entryRows(list.view.selectionModel()->selection());
        LedgerStore removed;
        removed.reserve(rows.size());
        for (const qsizetype row : rows)
            removed.appendCopy(ledger.store(), row);
        const DeleteResult result = deleteSelected(ledger, diary, rows);
        const bool totalled =
            computeTotals(ledger, diary, QDate(DiaryGenerator::Year, 12, 31)).completed;
        list.view.viewport()->repaint();
        state.SetIterationTime(secondsSince(start));
        benchmark::DoNotOptimize(removed.size());
        if (!result.removedAny || !totalled || ledger.rowCount() != 0) {
            state.SkipWithError("not every entry was deleted");
            break;
        }
        ledger.replace(std::move(kept));
        list.middle();
    }
}
BENCHMARK(BM_ViewSelectAllDelete)->Apply(diarySizes)->UseManualTime();

// 元に戻す of 削除 of every entry: the entries put back, the list repainted.
void BM_ViewUndoDeleteAll(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    EntryFilterModel shown;
    shown.setEntries(&ledger);
    ShownList list(shown);
    DiaryHistory history(ledger);
    const qsizetype entries = ledger.rowCount();
    for (auto _ : state) {
        list.view.selectAll();
        DiaryChange change;
        change.removedRows = shown.entryRows(list.view.selectionModel()->selection());
        auto removed = std::make_shared<LedgerStore>();
        for (const qsizetype row : std::as_const(change.removedRows))
            removed->appendCopy(ledger.store(), row);
        change.removed = std::move(removed);
        DiaryState diary;
        deleteSelected(ledger, diary, change.removedRows);
        history.done(std::move(change), u"削除"_s);
        const auto start = Clock::now();
        history.stack()->undo();
        list.view.viewport()->repaint();
        state.SetIterationTime(secondsSince(start));
        history.stack()->clear();
        if (ledger.rowCount() != entries) {
            state.SkipWithError("the entries did not come back");
            break;
        }
    }
}
BENCHMARK(BM_ViewUndoDeleteAll)->Apply(diarySizes)->UseManualTime();

// A keystroke in 絞り込み's bar, as the window takes it: the list filtered, the rows shown
// added up for the line under it, the list repainted. The text typed grows by one character
// and shrinks back in turn: "ｴｽ" (half-width, in the shops, found in about a twelfth of the
// entries) and "ｴｽﾊﾟ"; every entry's shop, model and memo are read, most of them whole.
void BM_ViewFilterKeystroke(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    EntryFilterModel shown;
    shown.setEntries(&ledger);
    ShownList list(shown);
    const EntryFilter typed[] = {EntryFilter(u"ｴｽ"_s, {}, {}), EntryFilter(u"ｴｽﾊﾟ"_s, {}, {})};
    int which = 0;
    qsizetype counted = 0;
    for (auto _ : state) {
        shown.setFilter(typed[which]);
        counted += shown.sums().count;
        list.view.viewport()->repaint();
        which = 1 - which;
    }
    shown.setFilter(EntryFilter());
    if (counted == 0 || shown.rowCount() != ledger.rowCount())
        state.SkipWithError("the filter kept nothing, or did not let go");
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewFilterKeystroke)->Apply(diarySizes);

// A year of ordinary entries with one whose shop name is 25 million characters long (50 MB in
// the data file), in the middle of the list, which shows it.
struct LongFieldDiary {
    Ledger ledger;
    int longRow = 0;
    LongFieldDiary()
    {
        const Ledger& year = BenchFiles::ledger(365);
        LedgerStore entries;
        longRow = int(year.rowCount() / 2);
        for (qsizetype row = 0; row < year.rowCount(); ++row) {
            PlayRecord record;
            for (int f = 0; f < FieldCount; ++f)
                record.field(f) = year.store().field(row, f);
            if (row == longRow)
                record.field(Tenmei) = QString(u"パチンコ"_s).repeated(25'000'000 / 4);
            entries.append(record);
        }
        ledger.replace(std::move(entries));
    }
};

// Repainting the list while the long entry is on screen.
void BM_ViewPaintLongField(benchmark::State& state)
{
    LongFieldDiary diary;
    ShownList list(diary.ledger);
    list.view.scrollTo(diary.ledger.index(diary.longRow, 0));
    for (auto _ : state)
        list.view.viewport()->repaint();
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewPaintLongField)->Unit(benchmark::kMillisecond);

// Clicking the long entry's row and an ordinary one in turn, each with the list repainted.
void BM_ViewClickLongField(benchmark::State& state)
{
    LongFieldDiary diary;
    ShownList list(diary.ledger);
    list.view.scrollTo(diary.ledger.index(diary.longRow, 0), QAbstractItemView::PositionAtTop);
    const int top = list.view.rowViewportPosition(diary.longRow);
    const QPoint rows[] = {{40, top + 3},
                           {40, list.view.rowViewportPosition(diary.longRow + 2) + 3}};
    int which = 0;
    int longSelected = 0;
    for (auto _ : state) {
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, rows[which]);
        list.view.viewport()->repaint();
        longSelected += which == 0 && list.view.selectionModel()->isRowSelected(diary.longRow);
        which = 1 - which;
    }
    if (longSelected != (state.iterations() + 1) / 2)
        state.SkipWithError("a click did not select the long entry's row");
    if (!list.paintedEvery(state))
        state.SkipWithError("the list did not paint at every step");
}
BENCHMARK(BM_ViewClickLongField)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rokutama::keepPaintingOnItsThread(); // as the program does
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
