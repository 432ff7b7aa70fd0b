// The CSV reader on arbitrary bytes: it always ends, reports lines inside the input, and the
// entries it found are exported and read back as the same entries.

#include "FuzzSupport.h"
#include "storage/CsvFile.h"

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

    const CsvFile::ReadResult back = CsvFile::parse(CsvFile::encode(read.entries));
    FUZZ_CHECK(back.ok() && back.badLines.isEmpty());
    FUZZ_CHECK(back.entries.size() == read.entries.size());
    for (qsizetype r = 0; r < read.entries.size(); ++r)
        FUZZ_CHECK(back.entries.record(r) == read.entries.record(r));
    const std::vector<bool> all = CsvFile::alreadyIn(back.entries, read.entries);
    FUZZ_CHECK(std::all_of(all.begin(), all.end(), [](bool b) { return b; }));
    return 0;
}
