// The name-list reader on arbitrary bytes (the user edits this file by hand). Besides not
// crashing: what it reads, the writer writes to a file that reads back the same.

#include "FuzzSupport.h"
#include "TestFileOps.h"
#include "storage/NameListFile.h"

#include <QSaveFile>

using namespace rokutama;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile input("parafile");
    static const fuzz::ScratchFile output("parafile-out");
    fuzz::writeScratch(input.path, fuzz::bytesOf(data, size));

    const NameListFile::Contents read = NameListFile::read(input.path);
    // Every name takes at least its line end or comma.
    FUZZ_CHECK(read.shops.size() + read.models.size() <= qsizetype(size));

    // Syncing memory-backed storage proves nothing here and costs executions.
    testing::TestFileOps ops;
    ops.syncs = false;
    const WriteResult written =
        NameListFile::write(output.path, read.lastFile, read.shops, read.models, &ops);
    if (!written.ok()) {
        // Only a text the file cannot hold stops the writer here.
        FUZZ_CHECK(written.status == WriteResult::Status::Unstorable);
        return 0;
    }
    const NameListFile::Contents back = NameListFile::read(output.path);
    FUZZ_CHECK(back.lastFile == read.lastFile);
    FUZZ_CHECK(back.shops == read.shops);
    FUZZ_CHECK(back.models == read.models);
    return 0;
}
