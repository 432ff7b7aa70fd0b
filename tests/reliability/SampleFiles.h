#pragma once

#include "ledger/LedgerStore.h"
#include "ledger/Money.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Diaries and file helpers shared by the storage and reliability tests.
namespace rokutama::testing {

using namespace Qt::StringLiterals;

// A diary of `count` entries in date order. Entries of different `variant`s differ in every
// record, so two diaries of the same size never share their bytes.
inline LedgerStore sampleLedger(qsizetype count, int variant = 0)
{
    static const QString shops[] = {u"新宿店"_s, u"ﾊﾟﾁﾝｺ ABC"_s, u"  駅前"_s};
    static const QString models[] = {u"海物語"_s, u"XYZ"_s, u"～①＼"_s};
    LedgerStore store;
    store.reserve(count);
    qint64 ruikei = 0;
    for (qsizetype i = 0; i < count; ++i) {
        PlayRecord r;
        const int toshi = 1000 * int(1 + (i + variant) % 30);
        const int kokan = 700 * int((i * 7 + variant) % 50);
        ruikei += kokan - toshi;
        r.field(Ymd) = u"%1/%2/%3"_s.arg(variant % 30, 2, 10, QChar(u'0'))
                           .arg(int(1 + (i / 28) % 12), 2, 10, QChar(u'0'))
                           .arg(int(1 + i % 28), 2, 10, QChar(u'0'));
        r.field(Tenmei) = shops[(i + variant) % 3];
        r.field(Toshi) = QString::number(toshi);
        r.field(Kokan) = QString::number(kokan);
        r.field(Syusi) = QString::number(kokan - toshi);
        r.field(Ruikei) = Money::grouped(ruikei);
        r.field(Daiban) = QString::number(100 + i % 900);
        r.field(Kishu) = models[i % 3];
        r.field(Yuryo1) = QString::number(variant);
        if (i % 5 == 0)
            r.field(Memo) = u"a, b\r\nc %1"_s.arg(i);
        store.append(r);
    }
    return store;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A file's bytes, or "<missing>" when it cannot be read: a file that is gone never compares
// equal to an empty one.
inline QByteArray fileBytesOrMissing(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

#ifdef ROKUTAMA_TEST_DATA
// The path of one of the tests' sample files, relative to tests/data.
inline QString testDataPath(const QString& relative)
{
    return QStringLiteral(ROKUTAMA_TEST_DATA "/") + relative;
}

// The bytes of one of the tests' sample files; none if it cannot be read.
inline QByteArray testDataBytes(const char* relative)
{
    return fileBytes(testDataPath(QString::fromLatin1(relative)));
}
#endif

inline bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Every name in a folder, hidden ones included: a leftover temporary shows here.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace rokutama::testing
