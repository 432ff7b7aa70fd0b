#include "FileStamp.h"

#include "RegularFile.h"
#include "ledger/Money.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace rokutama {

namespace {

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
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = modificationNs(st);
    stamp.hash = hash.result();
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
