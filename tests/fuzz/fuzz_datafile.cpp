// The data-file reader on arbitrary bytes. Besides not crashing: what it reads, the writer
// writes back to a file that reads the same, and the last running total it reports is the one
// the last entry holds; reading it a small block at a time, or without the quick way for
// records as the program writes them, or in stretches of a few bytes on several threads, gives
// the same. And a file in the program's own form made of the input's bytes, whatever they are,
// opened and saved gives the same bytes (bytes that do not decode are kept; only a character
// with several codes gets the one Windows writes), wherever the blocks and stretches end.

#include "FuzzSupport.h"
#include "ledger/Money.h"
#include "storage/Cp932.h"
#include "storage/DataFile.h"
#include "storage/DataFileInternal.h"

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

// The places in the entries' texts that hold kept bytes, as the reader counts them.
qsizetype keptPlaces(const LedgerStore& entries)
{
    qsizetype places = 0;
    for (qsizetype row = 0; row < entries.size(); ++row) {
        for (int f = 0; f < FieldCount; ++f) {
            bool inRun = false;
            for (const QChar c : entries.field(row, f)) {
                const bool kept = Cp932::isKeptByte(c);
                places += kept && !inRun ? 1 : 0;
                inRun = kept;
            }
        }
    }
    return places;
}

DataFile::ReadResult readInBlocks(QByteArray bytes, const DataFile::internal::ReadOptions& options)
{
    QBuffer device(&bytes);
    FUZZ_CHECK(device.open(QIODevice::ReadOnly));
    return DataFile::internal::readDevice(device, bytes.size(), {}, options);
}

void checkSame(const DataFile::ReadResult& a, const DataFile::ReadResult& b)
{
    FUZZ_CHECK(a.status == b.status);
    FUZZ_CHECK(sameEntries(a.entries, b.entries));
    FUZZ_CHECK(a.complete == b.complete);
    FUZZ_CHECK(a.problem == b.problem);
    FUZZ_CHECK(a.lastRuikei == b.lastRuikei);
    FUZZ_CHECK(a.undecodable == b.undecodable);
    FUZZ_CHECK(a.strayLines == b.strayLines);
}

// The input's bytes, cut at every quote, as the fields of records in the program's own form;
// `asWritten` gets each field as the writer writes its decoded text.
void ownFormFile(QByteArrayView input, QByteArray& bytes, QByteArray& asWritten, qsizetype& entries,
                 qsizetype& places)
{
    static const QByteArray header = "\"" + *Cp932::encode(DataFile::headerText()) + "\"\r\n";
    QList<QByteArrayView> fields = input.isEmpty() ? QList<QByteArrayView>() : [&] {
        QList<QByteArrayView> out;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= input.size(); ++i) {
            if (i == input.size() || input[i] == '"') {
                out.append(input.sliced(from, i - from));
                from = i + 1;
            }
        }
        return out;
    }();
    while (fields.size() % FieldCount != 0)
        fields.append(QByteArrayView());
    bytes = header;
    asWritten = header;
    places = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int f = int(i % FieldCount);
        const QString text = Cp932::decode(fields[i], &places);
        bytes += (f ? ",\"" : "\"") + fields[i].toByteArray() + "\"";
        asWritten += (f ? ",\"" : "\"") + *Cp932::encode(text) + "\"";
        if (f == FieldCount - 1) {
            bytes += "\r\n";
            asWritten += "\r\n";
        }
    }
    entries = fields.size() / FieldCount;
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
    // Blocks of 16 to 512 bytes: small ones end inside records, larger ones keep the fuzzer
    // fast.
    const qsizetype blockSize = qsizetype(16) << (size ? data[size - 1] % 6 : 0);
    const bool quick = size && data[0] % 2;
    // Read in small blocks, and every record the general way, the same comes out; and the same
    // again read in stretches of a few bytes on several threads.
    const QByteArray inputBytes = fuzz::bytesOf(data, size).toByteArray();
    checkSame(readInBlocks(inputBytes, {blockSize, quick}), result);
    const qint64 chunk = 1 + (size > 1 ? data[1] % 97 : 0);
    const int threads = 1 + (size > 2 ? data[2] % 4 : 0);
    checkSame(readInBlocks(inputBytes, {blockSize, !quick, chunk, threads}), result);
    // Any bytes in the program's own form: opened and saved, the same bytes.
    {
        QByteArray bytes, asWritten;
        qsizetype entries = 0, places = 0;
        ownFormFile(fuzz::bytesOf(data, size), bytes, asWritten, entries, places);
        const DataFile::ReadResult own = readInBlocks(bytes, {blockSize, !quick, chunk, threads});
        FUZZ_CHECK(own.status == DataFile::ReadResult::Status::Read);
        FUZZ_CHECK(own.entries.size() == entries);
        FUZZ_CHECK(own.undecodable == places);
        FUZZ_CHECK(own.complete == (places == 0));
        FUZZ_CHECK(own.strayLines.isEmpty());
        QByteArray saved;
        FUZZ_CHECK(DataFile::encode(own.entries, saved).ok());
        FUZZ_CHECK(saved == asWritten);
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
    FUZZ_CHECK(result.complete == result.problem.isEmpty());
    FUZZ_CHECK(result.complete || result.undecodable > 0 || !result.strayLines.isEmpty() ||
               result.problem.contains(u"途中で終わって"));

    QByteArray encoded;
    if (!DataFile::encode(result.entries, encoded).ok())
        return 0; // a text the format cannot hold, e.g. a quote inside a hand-written item
    FUZZ_CHECK(encoded.startsWith('"'));
    FUZZ_CHECK(encoded.endsWith("\r\n"));
    fuzz::writeScratch(input.path, encoded);
    const DataFile::ReadResult back = DataFile::read(input.path);
    FUZZ_CHECK(back.status == DataFile::ReadResult::Status::Read);
    FUZZ_CHECK(back.undecodable == keptPlaces(result.entries));
    FUZZ_CHECK(back.complete == (back.undecodable == 0));
    FUZZ_CHECK(back.strayLines.isEmpty());
    FUZZ_CHECK(sameEntries(back.entries, result.entries));
    QByteArray again;
    FUZZ_CHECK(DataFile::encode(back.entries, again).ok());
    FUZZ_CHECK(again == encoded);
    return 0;
}
