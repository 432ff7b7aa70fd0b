// The recovery journal's cost per registration: the change appended, flushed and synced, at
// every size of diary (only the change is written, so it should not grow with the diary).
// Compare with BM_Register: the journal's share of a registration.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "ledger/Registration.h"
#include "storage/Journal.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace rokutama::bench {
namespace {

void BM_RegisterJournalled(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    QStringList shops = DiaryGenerator::shops();
    QStringList models = DiaryGenerator::models();
    PanelTexts panel;
    panel.ymd = u"23/07/01"_s;
    panel.tenmei = shops.at(3);
    panel.toshi = u"15000"_s;
    panel.kokan = u"22500"_s;
    panel.kishu = models.at(0);
    panel.memo = u"回転率良し、粘った"_s;
    Journal journal;
    if (!journal.start(QDir(BenchFiles::scratchFolder()).filePath(u"journal"_s), u"bench"_s)) {
        state.SkipWithError("no journal");
        return;
    }
    journal.setBase(BenchFiles::dataFile(state.range(0)));
    double appendSeconds = 0;
    for (auto _ : state) {
        DiaryState diary;
        const auto start = Clock::now();
        const RegistrationResult result = registerEntry(ledger, shops, models, diary, panel);
        const auto registered = Clock::now();
        JournalChange change;
        change.time = QDateTime::currentDateTimeUtc();
        change.inserted.append({result.row, ledger.store().record(result.row)});
        const bool ok = journal.appendChange(change);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        appendSeconds += std::chrono::duration<double>(end - registered).count();
        if (!result.registered || !ok) {
            state.SkipWithError("the registration or the journal failed");
            break;
        }
        ledger.removeEntries({result.row});
    }
    state.counters["journal_ms"] = benchmark::Counter(
        appendSeconds * 1000 / double(std::max<benchmark::IterationCount>(1, state.iterations())));
    state.counters["journal_bytes"] = double(journal.bytesWritten());
    journal.discard();
}
BENCHMARK(BM_RegisterJournalled)->Apply(diarySizes)->UseManualTime();

} // namespace
} // namespace rokutama::bench
