#include "SafeFile.h"

#include "ledger/ByteHash.h"
#include "ledger/Parallel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

BlockHash hashBlock(QByteArrayView bytes)
{
    const ByteHash::Hash128 h = ByteHash::hash128(bytes);
    return {h.a, h.b};
}

namespace {

// What was written of a source that cannot start again: each block where it lies, with its
// hash, to compare the file with once it is in place.
struct WrittenBlock {
    qint64 at;
    qint64 size;
    BlockHash hash;
};

// Files from this size are read back on several threads; so are old files let go aside.
constexpr qint64 LargeFile = ParallelSizes::LargeSavedFile;
// How much is written before the system is asked to start putting it on the disk.
constexpr qint64 WritebackStretch = 8 << 20;

bool readFully(int fd, char* into, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, std::size_t(size), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        at += got;
        size -= got;
    }
    return true;
}

// Whether the file open at `fd` holds the blocks `written` and nothing after them. A large
// file is read on several threads, each taking the next block not yet taken.
bool holdsBlocks(int fd, const std::vector<WrittenBlock>& written)
{
    struct stat st;
    const qint64 size = written.empty() ? 0 : written.back().at + written.back().size;
    if (::fstat(fd, &st) != 0 || qint64(st.st_size) != size)
        return false;
    std::atomic<bool> same = true;
    const int threads = size < LargeFile ? 1 : Parallel::threads();
    // A buffer for each thread, kept for its next blocks.
    std::vector<QByteArray> buffers(std::size_t(Parallel::shares(written.size(), threads)));
    Parallel::forEach(written.size(), threads, [&](std::size_t i, std::size_t t) {
        if (!same.load(std::memory_order_relaxed))
            return;
        const WrittenBlock& w = written[i];
        QByteArray& buffer = buffers[t];
        if (buffer.size() < w.size)
            buffer.resize(w.size);
        if (!readFully(fd, buffer.data(), w.size, w.at) ||
            hashBlock(QByteArrayView(buffer.constData(), w.size)) != w.hash)
            same = false;
    });
    return same;
}

// The old file at a path about to be replaced, held open across the rename when it is large:
// the rename then only takes its name, and its space is freed when it is let go, aside
// (Parallel::runAside): closing the last hold on a 100 MB file that the rename unlinked took 9
// to 19 ms on ext4, which the save need not wait for.
class OldFile {
public:
    explicit OldFile(const QString& path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st;
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                          st.st_size < LargeFile || st.st_nlink != 1)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OldFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;

    // Once the new file is in place: the last link to the old one went with the rename.
    void letGo()
    {
        if (m_fd < 0)
            return;
        Parallel::runAside([fd = m_fd] { ::close(fd); });
        m_fd = -1;
    }

private:
    int m_fd = -1;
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

bool BlockSource::giveBlocks(const TakeBlock& take)
{
    for (QByteArrayView block = next(); !block.isEmpty(); block = next()) {
        if (!take(block, std::nullopt))
            return false;
    }
    return !failure();
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops)
{
    return writeFileAtomically(path, bytes, ops, {});
}

namespace {

// `hashBlocks`: false for a source that is known to start again, whose file is compared byte
// for byte.
WriteResult writeAtomically(const QString& path, BlockSource& source, FileOps* ops,
                            const WriteProgress& progress, bool hashBlocks)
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
    std::vector<WrittenBlock> written;
    qint64 done = 0;
    qint64 pushed = 0; // what the system was asked to write to the disk already
    std::optional<WriteResult> writeFailed;
    const bool given = source.giveBlocks([&](QByteArrayView block, std::optional<BlockHash> hash) {
        if (block.isEmpty())
            return true;
        const qint64 at = done;
        for (qint64 from = 0; from < block.size();) {
            const qint64 n = std::min(Chunk, block.size() - from);
            errno = 0;
            if (!ops->write(file, block.data() + from, n)) {
                writeFailed = stepFailed(u"書き込み"_s);
                return false;
            }
            from += n;
            done += n;
            if (progress)
                progress(total >= 0 ? std::min(done, total) : done, total >= 0 ? total : done);
        }
        // Only a hint: what fails here fails again at the sync, which says so.
        if (done - pushed >= WritebackStretch) {
            ::sync_file_range(file.handle(), pushed, done - pushed, SYNC_FILE_RANGE_WRITE);
            pushed = done;
        }
        if (hashBlocks)
            written.push_back({at, block.size(), hash ? *hash : hashBlock(block)});
        return true;
    });
    if (writeFailed)
        return *writeFailed;
    if (progress && done != total)
        progress(done, done);
    if (const std::optional<WriteResult> failed = source.failure()) {
        file.cancelWriting();
        return *failed;
    }
    if (!given) {
        // A source that stopped without saying why: nothing half made is put in place.
        file.cancelWriting();
        return failure(0, target, u"書き込む内容を作れませんでした"_s);
    }
    errno = 0;
    if (!ops->flush(file) || file.error() != QFileDevice::NoError)
        return stepFailed(u"書き出し"_s);
    errno = 0;
    if (!ops->sync(file.handle()))
        return stepFailed(u"同期"_s);
    OldFile old(target);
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
    if (source.restart())
        same = holdsExactly(check, source);
    else
        same = hashBlocks && holdsBlocks(check.handle(), written);
    old.letGo();
    if (!same)
        return failure(0, u"%1（読み直し）"_s.arg(target), u"書いた内容と一致しません"_s);

    WriteResult r;
    r.status = WriteResult::Status::Written;
    return r;
}

} // namespace

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileOps* ops,
                                const WriteProgress& progress)
{
    ArraySource source(bytes);
    return writeAtomically(path, source, ops, progress, false);
}

WriteResult writeFileAtomically(const QString& path, BlockSource& source, FileOps* ops,
                                const WriteProgress& progress)
{
    return writeAtomically(path, source, ops, progress, true);
}

} // namespace rokutama
