#pragma once

#include "ledger/Ledger.h"

#include <QStringList>

namespace rokutama::test {

// An entry with the texts that matter to the diary's arithmetic; the rest stay empty but
// the memo, which names the entry so that a test can tell entries of equal date apart.
inline PlayRecord makeEntry(const QString& ymd, const QString& toshi, const QString& kokan,
                            const QString& memo = {}, const QString& ruikei = {})
{
    PlayRecord r;
    r.field(Ymd) = ymd;
    r.field(Toshi) = toshi;
    r.field(Kokan) = kokan;
    r.field(Ruikei) = ruikei;
    r.field(Memo) = memo;
    return r;
}

inline LedgerStore storeOf(const QList<PlayRecord>& records)
{
    LedgerStore store;
    for (const auto& r : records)
        store.append(r);
    return store;
}

inline QStringList column(const LedgerStore& store, int field)
{
    QStringList out;
    for (qsizetype i = 0; i < store.size(); ++i)
        out << store.field(i, field);
    return out;
}

} // namespace rokutama::test
