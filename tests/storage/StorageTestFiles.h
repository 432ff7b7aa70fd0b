#pragma once

#include "reliability/SampleFiles.h"
#include "storage/NameListFile.h"

#include <QTemporaryDir>
#include <QTest>

// Checks shared by the storage tests.
namespace rokutama::testing {

// Reads `bytes` as the name-list file and compares what comes back. A null `bytes` stands for
// no file at all, an empty one that is not null for a file of zero bytes.
inline void compareNameListRead(const QByteArray& bytes, const QString& lastFile,
                                const QStringList& shops, const QStringList& models)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"parafile"_s);
    if (!bytes.isNull())
        QVERIFY(putFile(path, bytes));
    const NameListFile::Contents c = NameListFile::read(path);
    QCOMPARE(c.lastFile, lastFile);
    QCOMPARE(c.shops, shops);
    QCOMPARE(c.models, models);
}

} // namespace rokutama::testing
