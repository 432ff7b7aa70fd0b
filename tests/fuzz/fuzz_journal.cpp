// The recovery journal's reader on arbitrary bytes: it always ends, never reads more changes
// than the bytes could hold, what it read is written back and read again the same, and
// replaying it on a small diary either applies or refuses, without harm.

#include "FuzzSupport.h"
#include "ledger/Ledger.h"
#include "storage/Journal.h"

using namespace rokutama;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    const Journal::Loaded loaded = Journal::parse(bytes);
    // A change takes a record head and at least its kind and time.
    FUZZ_CHECK(loaded.changes.size() * 17 <= qsizetype(size));
    if (!loaded.ok()) {
        FUZZ_CHECK(loaded.changes.isEmpty());
        FUZZ_CHECK(!loaded.error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(loaded.error.isEmpty() == (!loaded.tornTail && !loaded.damaged));

    QByteArray again = Journal::encodeHeader(
        loaded.baseFile, loaded.saveFile, loaded.programVersion, loaded.pid, loaded.started,
        Journal::FormatVersion, loaded.baseIdentity, loaded.baseHash);
    for (const JournalChange& change : loaded.changes)
        again.append(Journal::encodeChange(change));
    const Journal::Loaded back = Journal::parse(again);
    FUZZ_CHECK(back.ok() && !back.tornTail && !back.damaged);
    FUZZ_CHECK(back.changes == loaded.changes);
    FUZZ_CHECK(back.baseFile == loaded.baseFile && back.saveFile == loaded.saveFile);
    FUZZ_CHECK(back.baseIdentity == loaded.baseIdentity && back.baseHash == loaded.baseHash);

    Ledger ledger;
    for (int i = 0; i < 8; ++i) {
        PlayRecord r;
        r.field(Ymd) = QStringLiteral("26/01/%1").arg(i + 1);
        ledger.insertEntry(r);
    }
    const Journal::ReplayResult replayed = Journal::replay(loaded.changes, ledger);
    FUZZ_CHECK(replayed.applied <= loaded.changes.size());
    FUZZ_CHECK(replayed.ok == (replayed.applied == loaded.changes.size()));
    FUZZ_CHECK(replayed.ok || !replayed.error.isEmpty());
    return 0;
}
