#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace rokutama {

FileOps::~FileOps() = default;

bool FileOps::write(QSaveFile& file, const char* data, qint64 size)
{
    return file.write(data, size) == size;
}

bool FileOps::flush(QSaveFile& file)
{
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool FileOps::sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileOps::commit(QSaveFile& file)
{
    return file.commit();
}

bool FileOps::syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

namespace {

constexpr qint64 Chunk = 1 << 20;

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The reason for the user: the system's own words for `error` when there is one, else Qt's.
WriteResult failure(int error, const QString& what, const QString& qtReason)
{
    WriteResult r;
    r.status = isDiskFull(error) ? WriteResult::Status::DiskFull : WriteResult::Status::Failed;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : qtReason;
    if (r.status == WriteResult::Status::DiskFull)
        r.error = u"ディスクの空き容量が不足しています（%1: %2）"_s.arg(what, reason);
    else
        r.error = u"ファイルを書き込めませんでした（%1: %2）"_s.arg(what, reason);
    return r;
}

// The file that a write to `path` should replace: a symbolic link is followed (through any
// chain of links, also to a target that does not exist yet), so that the link stays a link.
QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

} // namespace

namespace {

// A hash of a stream of bytes that does not depend on how the stream is cut into pieces: two
// 64-bit lanes of multiply and rotate over 16-byte stripes, then the length. Not for an
// adversary; for telling that a file read back is not what was written.
class StreamHash {
public:
    void add(const char* p, qint64 n)
    {
        m_length += quint64(n);
        if (m_held != 0) {
            const qint64 take = std::min<qint64>(n, 16 - m_held);
            std::memcpy(m_stripe + m_held, p, std::size_t(take));
            m_held += int(take);
            p += take;
            n -= take;
            if (m_held < 16)
                return;
            mix(m_stripe);
            m_held = 0;
        }
        for (; n >= 16; p += 16, n -= 16)
            mix(p);
        std::memcpy(m_stripe, p, std::size_t(n));
        m_held = int(n);
    }
    std::pair<quint64, quint64> finish() const
    {
        char last[16] = {};
        std::memcpy(last, m_stripe, std::size_t(m_held));
        StreamHash h = *this;
        h.mix(last);
        return {h.m_a ^ (m_length * 0x9E3779B97F4A7C15ull), h.m_b + m_length};
    }

private:
    static quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
    void mix(const char* p)
    {
        quint64 w0, w1;
        std::memcpy(&w0, p, 8);
        std::memcpy(&w1, p + 8, 8);
        m_a = rotl(m_a + w0 * 0xC2B2AE3D27D4EB4Full, 31) * 0x9E3779B185EBCA87ull;
        m_b = rotl(m_b + w1 * 0x165667B19E3779F9ull, 29) * 0xC2B2AE3D27D4EB4Full;
    }

    quint64 m_a = 0x27D4EB2F165667C5ull;
    quint64 m_b = 0x85EBCA77C2B2AE63ull;
    quint64 m_length = 0;
    char m_stripe[16] = {};
    int m_held = 0;
};

// The bytes of an array, a chunk at a time.
class ArraySource : public BlockSource {
public:
    explicit ArraySource(const QByteArray& bytes) : m_bytes(bytes) {}
    QByteArrayView next() override
    {
        const qint64 n = std::min<qint64>(Chunk, m_bytes.size() - m_at);
        const QByteArrayView block(m_bytes.constData() + m_at, n);
        m_at += n;
        return block;
    }
    qint64 total() const override { return m_bytes.size(); }
    bool restart() override
    {
        m_at = 0;
        return true;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_at = 0;
};

// Whether `file` holds exactly what `source` gives from its start.
bool holdsExactly(QFile& file, BlockSource& source)
{
    QByteArray read;
    for (;;) {
        const QByteArrayView block = source.next();
        if (block.isEmpty())
            return file.read(1).isEmpty() && file.error() == QFileDevice::NoError;
        read.resize(block.size());
        if (file.read(read.data(), block.size()) != block.size() || read != block)
            return false;
    }
}

} // namespace

BlockSource::~BlockSource() = default;

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops)
{
    return writeFileAtomically(path, bytes, ops, {});
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops,
                                const WriteProgress& progress)
{
    ArraySource source(bytes);
    return writeFileAtomically(path, source, ops, progress);
}

WriteResult writeFileAtomically(const QString& path, BlockSource& source, FileOps* ops,
                                const WriteProgress& progress)
{
    FileOps plain;
    if (!ops)
        ops = &plain;
    if (path.isEmpty())
        return failure(ENOENT, u"ファイル名がありません"_s, {});

    const QString target = resolvedTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (QFileInfo(target).isDir())
        return failure(EISDIR, target, {});

    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failure(errno, target, file.errorString());

    // Each step's errno is taken at once, before anything else can change it.
    auto stepFailed = [&](const QString& step) {
        const int error = errno;
        const QString qtReason = file.errorString();
        file.cancelWriting();
        return failure(error, u"%1（%2）"_s.arg(target, step), qtReason);
    };

    const qint64 total = source.total();
    StreamHash written;
    qint64 done = 0;
    for (QByteArrayView block = source.next(); !block.isEmpty(); block = source.next()) {
        for (qint64 from = 0; from < block.size();) {
            const qint64 n = std::min(Chunk, block.size() - from);
            errno = 0;
            if (!ops->write(file, block.data() + from, n))
                return stepFailed(u"書き込み"_s);
            from += n;
            done += n;
            if (progress)
                progress(total >= 0 ? std::min(done, total) : done, total >= 0 ? total : done);
        }
        written.add(block.data(), block.size());
    }
    if (progress && done != total)
        progress(done, done);
    if (const std::optional<WriteResult> failed = source.failure()) {
        file.cancelWriting();
        return *failed;
    }
    errno = 0;
    if (!ops->flush(file) || file.error() != QFileDevice::NoError)
        return stepFailed(u"書き出し"_s);
    errno = 0;
    if (!ops->sync(file.handle()))
        return stepFailed(u"同期"_s);
    errno = 0;
    if (!ops->commit(file))
        return stepFailed(u"置き換え"_s);

    // From here on the new file is in place; what fails now is reported, and a retry writes
    // the same bytes again.
    errno = 0;
    if (!ops->syncFolder(folder))
        return failure(errno, u"%1（フォルダの同期）"_s.arg(folder), {});

    QFile check(target);
    errno = 0;
    if (!check.open(QIODevice::ReadOnly))
        return failure(errno, u"%1（読み直し）"_s.arg(target), check.errorString());
    bool same;
    if (source.restart()) {
        same = holdsExactly(check, source);
    } else {
        StreamHash read;
        QByteArray block(Chunk, Qt::Uninitialized);
        qint64 got = 0;
        while ((got = check.read(block.data(), Chunk)) > 0)
            read.add(block.constData(), got);
        same = got == 0 && read.finish() == written.finish();
    }
    if (!same)
        return failure(0, u"%1（読み直し）"_s.arg(target), u"書いた内容と一致しません"_s);

    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

} // namespace rokutama
