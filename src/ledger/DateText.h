#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QStringView>

#include <optional>

namespace rokutama::DateText {

// Reads a date text as year/month/day. A one- or two-digit year 00-29 means 2000-2029 and
// 30-99 means 1930-1999; a four-digit year is taken as it stands; month and day have one or
// two digits. Anything else (another number of parts or digits, blanks, a day that the
// calendar does not have) is not a date.
//
// Refused in particular: a three-digit year (200/2/7), a month-and-day text without a year
// (2/27), an empty part (00//07, slashes only), blanks anywhere, signs, full-width digits, the
// year 0000 and a day the calendar lacks (00/02/30, 2100/02/29).
std::optional<QDate> read(QStringView text);
// The same rule on UTF-8 bytes (a non-ASCII byte is never part of a date).
std::optional<QDate> readUtf8(QByteArrayView text);

// Weekday number with Sunday = 1 ... Saturday = 7.
int weekday(QDate date);

// The program's own form yy/mm/dd, e.g. 00/02/27.
QString format(QDate date);

// Sort key of a date text: yyyymmdd, or a key after every date when the text is not a date.
quint32 sortKey(QStringView text);
quint32 sortKeyUtf8(QByteArrayView text);
inline constexpr quint32 UnreadableKey = 0xFFFFFFFFu;

} // namespace rokutama::DateText
