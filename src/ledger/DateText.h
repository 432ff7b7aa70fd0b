#pragma once

#include <QDate>
#include <QStringView>

#include <optional>

namespace rokutama::DateText {

// Reads a date text as year/month/day. A one- or two-digit year 00-29 means 2000-2029 and
// 30-99 means 1930-1999; a four-digit year is taken as it stands; month and day have one or
// two digits. Anything else (another number of parts or digits, blanks, a day that the
// calendar does not have) is not a date.
std::optional<QDate> read(QStringView text);

// Weekday number with Sunday = 1 ... Saturday = 7.
int weekday(QDate date);

// The program's own form yy/mm/dd, e.g. 00/02/27.
QString format(QDate date);

// Sort key of a date text: yyyymmdd, or a key after every date when the text is not a date.
quint32 sortKey(QStringView text);
inline constexpr quint32 UnreadableKey = 0xFFFFFFFFu;

} // namespace rokutama::DateText
