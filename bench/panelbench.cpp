// The entry panel with very long texts, offscreen, in the program's own font and style: an
// entry whose field holds 50 MB of text loaded into the panel (a click on its row), and a
// million characters pasted into the memo box. Each step ends with the panel repainted.

#include "ledger/LedgerStore.h"
#include "ui/Fonts.h"
#include "ui/PaintingThreads.h"
#include "ui/ProgramStyle.h"
#include "ui/QtPrompts.h"
#include "ui/main/EntryPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

// Japanese text with a comma now and then, as a pasted or imported memo is.
QString longText(qsizetype length)
{
    static const QString piece = u"朝一から北斗の拳、ハマり1200回転で追加投資, 夕方に連チャン。"_s;
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text.append(piece);
    text.truncate(length);
    return text;
}

struct ShownPanel {
    QtPrompts prompts; // nothing here asks or beeps
    EntryPanel panel{prompts};
    ShownPanel()
    {
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            qFatal("the panel was never shown");
    }
};

PlayRecord ordinaryRecord()
{
    PlayRecord r;
    r.field(Ymd) = u"00/02/27"_s;
    r.field(Tenmei) = u"マルハン新宿"_s;
    r.field(Toshi) = u"5000"_s;
    r.field(Kokan) = u"12000"_s;
    r.field(Daiban) = u"123"_s;
    r.field(Kishu) = u"CR北斗の拳"_s;
    r.field(Memo) = u"朝一"_s;
    return r;
}

// A click on the row of an entry with one 50 MB field (25 M characters of UTF-16), the field
// given by the argument, after an ordinary entry was shown.
void BM_PanelShowHugeField(benchmark::State& state)
{
    const int field = int(state.range(0));
    ShownPanel shown;
    PlayRecord huge = ordinaryRecord();
    huge.field(field) = longText(25'000'000);
    const PlayRecord ordinary = ordinaryRecord();
    for (auto _ : state) {
        state.PauseTiming();
        shown.panel.showRecord(ordinary);
        shown.panel.repaint();
        state.ResumeTiming();
        shown.panel.showRecord(huge);
        shown.panel.repaint();
    }
    if (shown.panel.texts().memo.size() + shown.panel.texts().tenmei.size() +
            shown.panel.texts().daiban.size() <
        25'000'000)
        state.SkipWithError("the panel does not hold the whole text");
}
BENCHMARK(BM_PanelShowHugeField)
    ->ArgName("field")
    ->Arg(Tenmei)
    ->Arg(Daiban)
    ->Arg(Memo)
    ->Unit(benchmark::kMillisecond);

// The same from the diary, as a click on the row does it: the entry's texts taken from the store
// (50 MB of code page 932, 85 MB of UTF-8), then shown in the panel.
void BM_PanelShowHugeEntry(benchmark::State& state)
{
    ShownPanel shown;
    PlayRecord huge = ordinaryRecord();
    huge.field(Tenmei) = longText(25'000'000);
    LedgerStore store;
    store.append(ordinaryRecord());
    store.append(huge);
    huge = PlayRecord();
    for (auto _ : state) {
        state.PauseTiming();
        shown.panel.showRecord(store.record(0));
        shown.panel.repaint();
        state.ResumeTiming();
        shown.panel.showRecord(store.record(1));
        shown.panel.repaint();
    }
    if (shown.panel.texts().tenmei.size() < 25'000'000)
        state.SkipWithError("the panel does not hold the whole text");
}
BENCHMARK(BM_PanelShowHugeEntry)->Unit(benchmark::kMillisecond);

// Ctrl+V of a million characters into the empty memo box.
void BM_PanelPasteMemo(benchmark::State& state)
{
    ShownPanel shown;
    const QString text = longText(state.range(0));
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        shown.panel.clearBoxes();
        shown.panel.memoBox()->setFocus();
        shown.panel.repaint();
        state.ResumeTiming();
        QTest::keyClick(shown.panel.memoBox(), Qt::Key_V, Qt::ControlModifier);
        shown.panel.repaint();
    }
    if (shown.panel.texts().memo != text)
        state.SkipWithError("the memo does not hold the pasted text");
}
BENCHMARK(BM_PanelPasteMemo)->ArgName("chars")->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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
    QApplication::setStyle(new rokutama::ProgramStyle);
    QApplication::setFont(rokutama::Fonts::msPGothic(9));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
