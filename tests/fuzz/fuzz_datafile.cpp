// The data-file reader on arbitrary bytes. Besides not crashing: what it reads whole, the
// writer writes back to a file that reads the same, and the last running total it reports is
// the one the last entry holds; and reading it a small block at a time, or without the quick
// way for records as the program writes them, gives the same.

#include "FuzzSupport.h"
#include "ledger/Money.h"
#include "storage/DataFile.h"

#include <QBuffer>

using namespace rokutama;

namespace {

bool sameEntries(const LedgerStore& a, const LedgerStore& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype row = 0; row < a.size(); ++row) {
        for (int f = 0; f < FieldCount; ++f) {
            if (a.field(row, f) != b.field(row, f))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile input("input.dat");
    fuzz::writeScratch(input.path, fuzz::bytesOf(data, size));

    qint64 lastDone = 0;
    const DataFile::ReadResult result = DataFile::read(input.path, [&](qint64 done, qint64 total) {
        FUZZ_CHECK(total == qint64(size));
        FUZZ_CHECK(done >= lastDone && done <= total);
        lastDone = done;
    });
    // Read in small blocks, and every record the general way, the same comes out.
    {
        QByteArray bytes = fuzz::bytesOf(data, size).toByteArray();
        QBuffer device(&bytes);
        FUZZ_CHECK(device.open(QIODevice::ReadOnly));
        // Blocks of 16 to 512 bytes: small ones end inside records, larger ones keep the
        // fuzzer fast.
        const qsizetype blockSize = qsizetype(16) << (size ? data[size - 1] % 6 : 0);
        const bool quick = size && data[0] % 2;
        const DataFile::ReadResult blocks =
            DataFile::readDevice(device, qint64(size), {}, blockSize, quick);
        FUZZ_CHECK(blocks.status == result.status);
        FUZZ_CHECK(sameEntries(blocks.entries, result.entries));
        FUZZ_CHECK(blocks.complete == result.complete);
        FUZZ_CHECK(blocks.problem == result.problem);
        FUZZ_CHECK(blocks.lastRuikei == result.lastRuikei);
    }
    if (result.status != DataFile::ReadResult::Status::Read) {
        FUZZ_CHECK(result.entries.isEmpty());
        return 0;
    }
    // Every entry takes at least its 14 separators.
    FUZZ_CHECK(result.entries.size() <= qsizetype(size) / FieldCount + 1);
    if (result.entries.isEmpty()) {
        FUZZ_CHECK(result.lastRuikei == 0);
    } else {
        const QString ruikei = result.entries.field(result.entries.size() - 1, Ruikei);
        FUZZ_CHECK(result.lastRuikei == Money::toInt32(ruikei));
    }
    if (!result.complete) {
        FUZZ_CHECK(!result.problem.isEmpty());
        return 0;
    }

    QByteArray encoded;
    if (!DataFile::encode(result.entries, encoded).ok())
        return 0; // a text the format cannot hold, e.g. a quote inside a hand-written item
    FUZZ_CHECK(encoded.startsWith('"'));
    FUZZ_CHECK(encoded.endsWith("\r\n"));
    fuzz::writeScratch(input.path, encoded);
    const DataFile::ReadResult back = DataFile::read(input.path);
    FUZZ_CHECK(back.status == DataFile::ReadResult::Status::Read);
    FUZZ_CHECK(back.complete);
    FUZZ_CHECK(sameEntries(back.entries, result.entries));
    QByteArray again;
    FUZZ_CHECK(DataFile::encode(back.entries, again).ok());
    FUZZ_CHECK(again == encoded);
    return 0;
}
