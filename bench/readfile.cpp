// Opens a data file as the program does at start-up (read, then the totals) and says how many
// entries it holds. bench/compare runs it under /usr/bin/time -v for the peak memory.
//   readfile FILE.dat

#include "ledger/Ledger.h"
#include "ledger/LedgerSlots.h"
#include "ledger/LedgerStoreInternals.h"
#include "ledger/Totals.h"
#include "storage/DataFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() != 2) {
        out << "usage: readfile FILE.dat\n";
        return 2;
    }
    rokutama::DataFile::ReadResult read = rokutama::DataFile::read(app.arguments().at(1));
    if (read.status != rokutama::DataFile::ReadResult::Status::Read) {
        out << "not read\n";
        return 1;
    }
    const bool complete = read.complete;
    // What the diary itself holds, for telling the store from the rest of the process.
    const double mb = 1024.0 * 1024.0;
    QTextStream(stderr) << "store "
                        << rokutama::LedgerStoreInternals::of(read.entries).memoryUsed() / mb
                        << " MB (texts "
                        << rokutama::LedgerStoreInternals::of(read.entries).textSize() / mb
                        << " MB as stored, slots "
                        << read.entries.size() * (sizeof(rokutama::LedgerSlot) + 1) / mb
                        << " MB)\n";
    rokutama::Ledger ledger;
    ledger.replace(std::move(read.entries));
    rokutama::DiaryState state;
    const bool totalled = rokutama::computeTotals(ledger, state, QDate::currentDate()).completed;
    out << ledger.rowCount() << " entries, ruikeiTotal " << state.ruikeiTotal
        << (complete ? "" : ", read in part") << (totalled ? "" : ", totals stopped") << '\n';
    return complete && totalled ? 0 : 1;
}
