#include "LongUtf8.h"

#include "Parallel.h"

#include <cstring>
#include <vector>

namespace rokutama {

namespace {

bool continues(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

} // namespace

QString longFromUtf8(QByteArrayView utf8)
{
    const qsizetype size = utf8.size();
    if (size < LongUtf8From)
        return QString::fromUtf8(utf8);
    const int threads = Parallel::threads();
    if (threads < 2)
        return QString::fromUtf8(utf8);
    const qsizetype parts = std::min<qsizetype>(threads, size / ParallelSizes::LongUtf8Part);
    // Each cut is moved forward to a byte that begins a character (or breaks a sequence: a
    // decoder that meets it there, whole or in part, starts afresh at it either way). A run of
    // more than three continuation bytes is no character and is cut where it lies.
    std::vector<qsizetype> cuts{0};
    for (qsizetype k = 1; k < parts; ++k) {
        qsizetype at = std::max(cuts.back(), size * k / parts);
        for (int n = 0; n < 3 && at < size && continues(utf8[at]); ++n)
            ++at;
        if (at < size && continues(utf8[at]))
            return QString::fromUtf8(utf8);
        if (at > cuts.back() && at < size)
            cuts.push_back(at);
    }
    cuts.push_back(size);
    std::vector<QString> decoded(cuts.size() - 1);
    Parallel::forEach(decoded.size(), threads, [&](std::size_t k) {
        decoded[k] = QString::fromUtf8(utf8.sliced(cuts[k], cuts[k + 1] - cuts[k]));
    });
    std::vector<qsizetype> starts;
    qsizetype length = 0;
    for (const QString& part : decoded) {
        starts.push_back(length);
        length += part.size();
    }
    QString whole(length, Qt::Uninitialized);
    QChar* const to = whole.data();
    Parallel::forEach(decoded.size(), threads, [&](std::size_t k) {
        std::memcpy(static_cast<void*>(to + starts[k]), decoded[k].constData(),
                    std::size_t(decoded[k].size()) * sizeof(QChar));
        decoded[k] = QString(); // let go of the part on its own thread
    });
    return whole;
}

} // namespace rokutama
