// Reading a large data file on several threads (StretchReader.h).
//
// The entries are cut into stretches of about the same size. A stretch begins at the first
// place at or after its nominal start where a record certainly begins when the file stands as
// the program writes it: a quote right after CR LF. Each stretch is read on a thread of its own
// by readStretch, from that place until the next group of lines would begin at or after the
// next stretch's nominal start. The stretches are then joined in order, and each is taken only
// when the stretch before it, read as the sequential reader reads, ended exactly where this one
// began (and on a line of its own): then this one was read from a true record start, and reads
// the same as the sequential reader does from there. Where that does not hold (records that
// span lines, unquoted items, text after a closing quote, stray lines, a record that ends inside
// quotes...), or where a thread could not read its bytes, the stretches from there on are
// dropped and the rest of the file is read by the sequential reader from the end of the last
// stretch taken. So the result is always exactly what reading from start to end gives.

#include "DataFileInternal.h"
#include "ledger/LedgerStoreInternals.h"
#include "StretchReader.h"
#include "ledger/Parallel.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace rokutama::DataFile::internal {

namespace {

// The bytes of an open file from a position on, read with pread, so that threads share the
// file's descriptor without moving its position.
class FileStretch : public QIODevice {
public:
    FileStretch(int fd, qint64 start) : m_fd(fd), m_start(start)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        for (;;) {
            const ssize_t got = ::pread(m_fd, data, std::size_t(maxSize), m_start + m_at);
            if (got >= 0) {
                m_at += got;
                return got;
            }
            if (errno != EINTR) {
                setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_start;
    qint64 m_at = 0;
};

// A buffer's bytes from a position on, for a thread of its own.
class BufferStretch : public QIODevice {
public:
    BufferStretch(QByteArray bytes, qint64 start) : m_bytes(std::move(bytes)), m_at(start)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::clamp<qint64>(m_bytes.size() - m_at, 0, maxSize);
        if (n > 0)
            std::memcpy(data, m_bytes.constData() + m_at, std::size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray m_bytes; // shared with the buffer read, never changed
    qint64 m_at;
};

// Where the threads get the file's bytes: a file by its descriptor, a QBuffer by its bytes.
// Any other device is read sequentially.
struct Source {
    int fd = -1;
    QByteArray bytes;
    bool usable = false;

    static Source of(QIODevice& device)
    {
        Source s;
        if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->handle() >= 0) {
            s.fd = file->handle();
            s.usable = true;
        } else if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
            s.bytes = buffer->data();
            s.usable = true;
        }
        return s;
    }
    std::unique_ptr<QIODevice> openAt(qint64 pos) const
    {
        if (fd >= 0)
            return std::make_unique<FileStretch>(fd, pos);
        return std::make_unique<BufferStretch>(bytes, pos);
    }
};

int threadsFor(const ReadOptions& options)
{
    return options.threads > 0 ? options.threads : Parallel::threads();
}

// The stretch's size: a few stretches per thread, so that a thread that is done early takes
// another, but no smaller than a block.
qint64 chunkSizeFor(qint64 bytes, const ReadOptions& options)
{
    if (options.chunkSize > 0)
        return options.chunkSize;
    return StretchReader::chunkSize(bytes, threadsFor(options), options.blockSize);
}

// One stretch as a thread read it.
struct Part {
    qint64 nominal = 0;    // where it should begin
    qint64 begin = -1;     // where a record begins at or after `nominal`; -1: none before `stop`
    qint64 stop = NoStop;  // the nominal start of the next stretch
    qint64 limit = NoStop; // no byte from here on is read for it
    bool failed = false;   // its bytes could not be read
    Stretch read;
    bool done = false;
};

// The first position p in [from, stop) with CR LF before it and a quote at it, or -1. Bytes are
// read from `from` - 2 on.
qint64 recordStartFrom(const Source& source, qint64 from, qint64 stop, bool& failed)
{
    const qint64 first = std::max<qint64>(0, from - 2);
    // Mostly a record begins within a line's length; a window as large as the stretch is enough.
    const qint64 Window =
        stop == NoStop ? qint64(1) << 16 : std::clamp<qint64>(stop - first + 1, 16, 1 << 16);
    std::unique_ptr<QIODevice> device = source.openAt(first);
    QByteArray window(Window, Qt::Uninitialized);
    qint64 base = first;  // the position of window[0]
    qsizetype filled = 0; // bytes in the window
    for (;;) {
        const qint64 got = device->read(window.data() + filled, Window - filled);
        if (got < 0) {
            failed = true;
            return -1;
        }
        if (got == 0)
            return -1;
        filled += qsizetype(got);
        const char* const p = window.constData();
        for (qsizetype i = std::max<qsizetype>(0, qsizetype(from - 2 - base)); i + 2 < filled;) {
            const void* lf = std::memchr(p + i + 1, '\n', std::size_t(filled - i - 2));
            if (!lf)
                break;
            const qsizetype at = static_cast<const char*>(lf) - p; // the LF
            if (base + at + 1 >= stop)
                return -1;
            if (p[at - 1] == '\r' && p[at + 1] == '"' && base + at + 1 >= from)
                return base + at + 1;
            i = at;
        }
        if (base + filled - 2 >= stop)
            return -1;
        // Keep the last two bytes: a CR LF may stand just before the next window's first byte.
        std::memmove(window.data(), p + filled - 2, 2);
        base += filled - 2;
        filled = 2;
    }
}

void readPart(const Source& source, const ReadOptions& options, Part& part, bool firstPart)
{
    bool failed = false;
    part.begin =
        firstPart ? part.nominal : recordStartFrom(source, part.nominal, part.stop, failed);
    if (failed) {
        part.failed = true;
        return;
    }
    if (part.begin < 0)
        return;
    std::unique_ptr<QIODevice> device = source.openAt(part.begin);
    // A quarter of a MiB at a time is as fast, and a dozen threads then hold little at once.
    BlockReader reader(*device, std::min<qsizetype>(options.blockSize, 1 << 18), part.begin);
    // A group that runs far past the stretch (a record of many MiB, or a stretch that began
    // inside quotes) is left to the sequential reader: no thread holds more than a few blocks.
    reader.setReadLimit(part.limit);
    if (part.stop != NoStop)
        LedgerStoreInternals::of(part.read.entries)
            .expectTexts(std::size_t(part.stop - part.nominal) * 5 / 4);
    readStretch(reader, options.quickRecords, part.stop, part.read, {});
    part.failed = reader.failed();
}

// Adds what a later stretch found to what the earlier ones did.
void addFindings(Findings& to, Findings&& from)
{
    to.strays.insert(to.strays.end(), from.strays.begin(), from.strays.end());
    if (to.firstUndecodable < 0)
        to.firstUndecodable = from.firstUndecodable;
    to.undecodable += from.undecodable;
    to.cutAt = from.cutAt;
    to.readError = std::move(from.readError);
}

} // namespace

bool readsInParallel(QIODevice& device, qint64 total, const ReadOptions& options)
{
    if (device.isSequential() || total <= 0 || !Source::of(device).usable)
        return false;
    if (options.chunkSize > 0)
        return true;
    return total >= ParallelFrom && threadsFor(options) > 1;
}

void readInParallel(QIODevice& device, qint64 total, qint64 from, const ReadOptions& options,
                    Stretch& out, const std::function<void(qint64)>& progressAt)
{
    const Source source = Source::of(device);
    const StretchReader::Cut cut{from, total, chunkSizeFor(total - from, options)};
    const std::size_t count = std::max<std::size_t>(1, cut.count());
    std::vector<Part> parts(count);
    for (std::size_t i = 0; i < count; ++i) {
        parts[i].nominal = cut.nominal(i);
        parts[i].stop = i + 1 < count ? cut.nominal(i + 1) : NoStop;
        parts[i].limit = parts[i].nominal + 2 * cut.chunk + options.blockSize;
    }

    // Join the parts in order while each begins where the one before it ended.
    qint64 end = from;
    bool finished = false;
    int taken = 0;
    StretchReader::readAndJoin(
        count, threadsFor(options), StretchReader::Join::AsRead,
        [&](std::size_t i) { readPart(source, options, parts[i], i == 0); },
        [&](std::size_t i) {
            Part& part = parts[i];
            // A part that the stretches before it have read past is not needed.
            if (end >= part.stop)
                return true;
            if (part.failed || part.begin != end)
                return false;
            LedgerStoreInternals::of(out.entries).appendStore(std::move(part.read.entries));
            addFindings(out.found, std::move(part.read.found));
            ++taken;
            end = part.read.end;
            finished = part.read.reachedEnd;
            part.read = Stretch();
            if (progressAt)
                progressAt(end);
            return !finished;
        });
    if (options.stretchesTaken)
        *options.stretchesTaken = taken;
    if (finished)
        return;

    // From the end of the last part taken on, the sequential reader.
    parts.clear();
    Stretch rest;
    if (device.seek(end)) {
        BlockReader reader(device, options.blockSize, end);
        readStretch(reader, options.quickRecords, NoStop, rest, progressAt);
    } else {
        rest.found.readError = device.errorString();
    }
    LedgerStoreInternals::of(out.entries).appendStore(std::move(rest.entries));
    addFindings(out.found, std::move(rest.found));
    out.end = rest.end;
    out.reachedEnd = true;
}

} // namespace rokutama::DataFile::internal
