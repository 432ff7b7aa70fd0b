#pragma once

// How the year's figures read an entry's texts: its investment and exchange as whole yen, and
// a quick hash of a name's bytes. Shared by the store, which works them out once when an entry
// is stored, and by the figures, which read the texts themselves when the store could not keep
// what they need.

#include "ByteHash.h"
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

// The hash of a name's bytes, for the tables of names of the figures and the store.
inline std::size_t nameHash(QByteArrayView name)
{
    return std::size_t(ByteHash::hash64(name));
}

} // namespace rokutama::FigureAmounts
