#pragma once

#include "ParallelSizes.h"

#include <QByteArrayView>
#include <QString>

namespace rokutama {

// QString::fromUtf8 for a text of many MiB (one field of a hand-made file): the text is cut
// where a character begins, the parts are decoded on several threads and joined. The result is
// always what QString::fromUtf8 gives for the whole; a short text is simply handed to it.
QString longFromUtf8(QByteArrayView utf8);

// From this many bytes on, a text is decoded on several threads.
inline constexpr qsizetype LongUtf8From = ParallelSizes::LongUtf8From;

} // namespace rokutama
