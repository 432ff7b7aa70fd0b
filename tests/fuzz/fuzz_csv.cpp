// The CSV reader on arbitrary bytes: it always ends, reports lines inside the input, and the
// entries it found are exported and read back as the same entries.

#include "FuzzSupport.h"
#include "storage/CsvFile.h"
#include "storage/DataFile.h"

using namespace rokutama;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    const CsvFile::ReadResult read = CsvFile::parse(bytes);
    FUZZ_CHECK(read.ok());
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    FUZZ_CHECK(read.entries.size() + read.badLines.size() <= lines);
    qsizetype previous = 0;
    for (const CsvFile::BadLine& bad : read.badLines) {
        FUZZ_CHECK(bad.line > previous && bad.line <= lines);
        FUZZ_CHECK(!bad.reason.isEmpty());
        previous = bad.line;
    }

    FUZZ_CHECK(read.lines.size() == std::size_t(read.entries.size()));
    for (std::size_t i = 0; i < read.lines.size(); ++i)
        FUZZ_CHECK(read.lines[i] >= 1 && read.lines[i] <= lines &&
                   (i == 0 || read.lines[i] > read.lines[i - 1]));

    // What an import adds: every entry found is added, already there or undatable, and what is
    // added can be saved.
    const CsvFile::Import import =
        CsvFile::prepareImport(CsvFile::parse(bytes), read.entries, {2023});
    FUZZ_CHECK(import.found == read.entries.size());
    FUZZ_CHECK(import.added.size() + import.known + import.undated.size() == import.found);
    QByteArray saved;
    FUZZ_CHECK(DataFile::encode(import.added, saved).ok());

    const CsvFile::ReadResult back = CsvFile::parse(CsvFile::encode(read.entries));
    FUZZ_CHECK(back.ok() && back.badLines.isEmpty());
    FUZZ_CHECK(back.entries.size() == read.entries.size());
    for (qsizetype r = 0; r < read.entries.size(); ++r)
        FUZZ_CHECK(back.entries.record(r) == read.entries.record(r));
    const std::vector<bool> all = CsvFile::alreadyIn(back.entries, read.entries);
    FUZZ_CHECK(std::all_of(all.begin(), all.end(), [](bool b) { return b; }));
    return 0;
}
