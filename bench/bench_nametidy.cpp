// 店名・機種名の整理: applying a merge of three shops into one, as the window applies it: the
// entries that carry the names found and their shops rewritten in place with the model's
// signals reaching a view, and the change encoded as the recovery journal writes it. Only the
// applying is timed; putting the diary back as it was read is not.

#include "BenchFiles.h"
#include "BenchSizes.h"
#include "DiaryGenerator.h"
#include "ledger/NameTidy.h"
#include "storage/Journal.h"

#include <QIdentityProxyModel>

namespace rokutama::bench {
namespace {

LedgerStore copyOf(const LedgerStore& entries)
{
    LedgerStore copy;
    copy.reserve(entries.size());
    for (qsizetype row = 0; row < entries.size(); ++row)
        copy.appendCopy(entries, row);
    return copy;
}

void BM_NameMerge(benchmark::State& state)
{
    Ledger& ledger = BenchFiles::ledger(state.range(0));
    QIdentityProxyModel view;
    view.setSourceModel(&ledger);
    const QStringList shops = DiaryGenerator::shops();
    NameTable table(ledger.store(), Tenmei, shops);
    if (table.merge({0, 1, 2}, shops.at(0)) != NameEditError::None) {
        state.SkipWithError("the merge was refused");
        return;
    }
    const QHash<QString, QString> renames = table.renames();
    const LedgerStore read = copyOf(ledger.store());
    qsizetype changed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        JournalChange change{QDateTime::currentDateTimeUtc(), {}, {}};
        change.rewrites = plannedFieldRewrites(ledger.store(), renames, {});
        for (const FieldRewrite& rewrite : change.rewrites)
            ledger.applyRewrite(rewrite, false);
        benchmark::DoNotOptimize(Journal::encodeChange(change));
        state.SetIterationTime(secondsSince(start));
        changed = 0;
        for (const FieldRewrite& rewrite : change.rewrites)
            changed += rewrite.rows.size();
        // Back as it was read, as a player's diary is when the merge is applied: undoing the
        // merge instead would leave the texts it wrote behind as garbage, which the next
        // merge would then have to compact.
        ledger.replace(copyOf(read));
    }
    state.counters["entries_changed"] = double(changed);
}
BENCHMARK(BM_NameMerge)->Apply(diarySizes)->UseManualTime();

} // namespace
} // namespace rokutama::bench
