#include "FileStamp.h"

#include "RegularFile.h"
#include "SafeFile.h"
#include "ledger/Money.h"

#include <QFile>
#include <QLocale>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

constexpr qint64 BlockSize = 1 << 20;

qint64 modificationNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

QString sizeText(qint64 size)
{
    return size == 0 ? u"0バイト"_s : Money::grouped(size) + u"バイト"_s;
}

QString timeText(qint64 ns)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ns / 1'000'000);
    return QLocale(QLocale::Japanese).toString(time, u"yyyy/MM/dd HH:mm:ss"_s);
}

} // namespace

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    stamp.path = path;
    QFile file;
    if (RegularFile::open(path, file) != RegularFile::Status::Opened)
        return stamp;
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return stamp;
    // The hash of each block, then the hash of those.
    QByteArray blockHashes;
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), BlockSize);
        if (got < 0)
            return stamp;
        if (got == 0)
            break;
        const BlockHash h = hashBlock(QByteArrayView(block.constData(), got));
        blockHashes.append(reinterpret_cast<const char*>(&h.a), sizeof h.a);
        blockHashes.append(reinterpret_cast<const char*>(&h.b), sizeof h.b);
    }
    const BlockHash whole = hashBlock(blockHashes);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = modificationNs(st);
    stamp.hash = QByteArray(reinterpret_cast<const char*>(&whole.a), sizeof whole.a) +
                 QByteArray(reinterpret_cast<const char*>(&whole.b), sizeof whole.b);
    return stamp;
}

FileChange changeSince(const FileStamp& stamp)
{
    FileChange change;
    if (stamp.path.isEmpty() || !stamp.known())
        return change;
    change.now = FileStamp::of(stamp.path);
    if (!change.now.known()) {
        change.kind = FileChange::Kind::Gone;
        return change;
    }
    if (change.now == stamp)
        return change;
    change.kind = FileChange::Kind::Changed;
    QStringList said;
    said << u"大きさ：%1 → %2"_s.arg(sizeText(stamp.size), sizeText(change.now.size));
    said << u"更新日時：%1 → %2"_s.arg(timeText(stamp.modifiedNs), timeText(change.now.modifiedNs));
    if (change.now.size == stamp.size && change.now.modifiedNs == stamp.modifiedNs)
        said << u"（大きさと更新日時は同じですが、中身が違います）"_s;
    change.description = said.join(u'\n');
    return change;
}

} // namespace rokutama
