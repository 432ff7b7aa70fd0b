// Opening the windows that show the year, offscreen, over the diary of 365, 100,000 and
// 1,000,000 entries. "Opens" is what the user waits for after choosing the menu item, once the
// module with the windows is loaded: the window made as the menu makes it, filled with the
// diary's figures (worked out afresh, as after a change of the diary), shown, and its first
// paint done, every part of it that shows drawn. Nothing the window shows is left for later.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "ledger/FiguresCache.h"
#include "ui/PaintingThreads.h"
#include "ui/TestPrompts.h"
#include "ui/analysis/AnalysisMenu.h"
#include "ui/analysis/YearReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <memory>

namespace rokutama::bench {
namespace {

// As the menu's items.
enum Window {
    Graph = AnalysisMenu::Chart,
    Calendar = AnalysisMenu::Calendar,
    Stats = AnalysisMenu::Statistics,
    Years = AnalysisMenu::Years
};

// Sees a window paint for the first time. A widget's paint event comes before it paints, so
// the first paint is done once the pass of the event loop that delivered it returns: the
// window and every visible child of it are painted and flushed in one pass.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window)
            m_seen = true;
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

// Shows the window and runs the event loop until its first paint is done.
bool showAndPaint(QWidget* window)
{
    FirstPaint paint(window);
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (!paint.seen() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return paint.seen();
}

// Makes the window as the menu does (its figures worked out while it is made).
std::unique_ptr<AnalysisWindow> make(Window which, const Ledger& ledger, Prompts& prompts,
                                     const QString& file)
{
    const AnalysisMenu::Context context{ledger, prompts, [file] { return file; },
                                        [](const QDate&) { return 0; }, [] { return Budget{}; }};
    QString why;
    return std::unique_ptr<AnalysisWindow>(
        makeAnalysisWindow(AnalysisMenu::Item(which), nullptr, context, why));
}

// Opens the window over the diary, again and again. With `afresh`, each opening pays for the
// figures, as the first one after a change of the diary does; without, they are worked out
// once before (as when a window is opened again before the diary changes).
void openWindow(benchmark::State& state, bool afresh)
{
    const qsizetype entries = state.range(0);
    const Window which = Window(state.range(1));
    const Ledger& ledger = BenchFiles::ledger(entries);
    // The open diary is the file itself, so that 年別集計 takes it from memory as the program
    // does; the file's folder holds the other sizes' files too, which it reads once.
    const QString file = BenchFiles::dataFile(entries);
    TestPrompts prompts;
    FiguresCache::of(ledger);
    for (auto _ : state) {
        if (afresh)
            FiguresCache::forget(ledger);
        const auto start = Clock::now();
        std::unique_ptr<AnalysisWindow> w = make(which, ledger, prompts, file);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->refresh();
        if (!showAndPaint(w.get())) {
            state.SkipWithError("the window was never painted");
            break;
        }
        state.SetIterationTime(secondsSince(start));
    }
}

// What the user waits for.
void BM_OpenWindow(benchmark::State& state)
{
    openWindow(state, true);
}
BENCHMARK(BM_OpenWindow)
    ->ArgNames({"entries", "window"})
    ->ArgsProduct({{365, 100'000, 1'000'000}, {Graph, Calendar, Stats, Years}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The window's own cost.
void BM_OpenWindowFigured(benchmark::State& state)
{
    openWindow(state, false);
}
BENCHMARK(BM_OpenWindowFigured)
    ->ArgNames({"entries", "window"})
    ->ArgsProduct({{365, 1'000'000}, {Graph, Calendar, Stats, Years}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ﾌｧｲﾙ → PDFに書き出し once the file is named: the report made over the diary's figures
// (worked out afresh) with its chart, laid out and written.
void BM_WriteReportPdf(benchmark::State& state)
{
    const Ledger& ledger = BenchFiles::ledger(state.range(0));
    TestPrompts prompts;
    QTemporaryDir dir;
    for (auto _ : state) {
        FiguresCache::forget(ledger);
        const auto start = Clock::now();
        const YearReport report(ledger, prompts);
        QString why;
        if (!report.writePdf(dir.filePath(QStringLiteral("report.pdf")), why)) {
            state.SkipWithError(qPrintable(why));
            break;
        }
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_WriteReportPdf)
    ->ArgName("entries")
    ->Arg(365)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace rokutama::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    rokutama::keepPaintingOnItsThread(); // as the program does
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
