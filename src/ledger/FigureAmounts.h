#pragma once

// How the year's figures read an entry's texts: its investment and exchange as whole yen, and
// a quick hash of a name's bytes. Shared by the store, which works them out once when an entry
// is stored, and by the figures, which read the texts themselves when the store could not keep
// what they need.

#include "Money.h"

#include <QByteArrayView>

#include <cstring>
#include <optional>

namespace rokutama::FigureAmounts {

// A plain whole number of at most nine digits, with a leading "-" or none: its value, which is
// what Money::toNumberUtf8 reads it as.
inline std::optional<qint32> plainWhole(QByteArrayView text)
{
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const bool negative = i == 1;
    if (text.size() - i < 1 || text.size() - i > 9)
        return std::nullopt;
    qint32 value = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + static_cast<qint32>(digit);
    }
    return negative ? -value : value;
}

// A money text as a number rounded to whole yen; nothing when it is not a number or leaves the
// signed 32-bit range.
inline std::optional<qint32> wholeYen(QByteArrayView text)
{
    if (const auto plain = plainWhole(text))
        return plain;
    if (const auto number = Money::toNumberUtf8(text))
        return Money::roundToInt32(*number);
    return std::nullopt;
}

// A name's bytes hashed eight at a time: names are short, and a general hash of bytes costs
// more than the rest of counting an entry.
inline std::size_t nameHash(QByteArrayView name)
{
    const char* p = name.data();
    qsizetype n = name.size();
    quint64 h = 0x9e3779b97f4a7c15ull ^ quint64(n);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    if (n > 0) {
        // The last eight bytes, some of them hashed already, when the name has as many.
        quint64 word = 0;
        if (name.size() >= 8)
            std::memcpy(&word, p + n - 8, 8);
        else
            std::memcpy(&word, p, std::size_t(n));
        h = (h ^ word) * 0xc4ceb9fe1a85ec53ull;
    }
    return std::size_t(h ^ (h >> 29));
}

} // namespace rokutama::FigureAmounts
