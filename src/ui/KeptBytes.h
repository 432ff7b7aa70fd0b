#pragma once

#include "storage/Cp932.h"

#include <QString>

namespace rokutama {

// A byte of a file that is no character of code page 932 is kept in a text as it was read (see
// Cp932::isKeptByte), so that saving writes it back unchanged. Such a character has no picture
// in any font; on screen it is shown as U+FFFD, which no file of the program can hold, so a
// text shown this way is never taken for one the user typed.
inline constexpr QChar KeptByteShown = QChar(0xFFFD);

inline bool holdsKeptBytes(QStringView text)
{
    return Cp932::holdsKeptByte(text);
}

inline QString withKeptBytesShown(QString text)
{
    if (!holdsKeptBytes(text))
        return text;
    for (QChar& c : text) {
        if (Cp932::isKeptByte(c))
            c = KeptByteShown;
    }
    return text;
}

} // namespace rokutama
