#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace rokutama::Money {

// Reads a money text as a real number: blanks around it, a leading sign, a decimal fraction
// and "," digit grouping are accepted, and full-width digits, sign, comma and point (as an
// input method types them) count like their ASCII forms. Anything else is not a number.
//
// Blanks are the space, the tab and the ideographic space. Grouping must be regular: a first
// group of one to three digits, then groups of exactly three ("1,234", "12,000", "-5,000",
// "1,234.5"); "1,5", "1,2345", ",100" and "100," are not numbers, nor is a comma in the
// fraction. "5." and ".5" are numbers; an exponent, a currency sign or unit ("1000円"), a
// blank between the sign and the digits and the empty text are not.
std::optional<double> toNumber(QStringView text);
// The same on the UTF-8 bytes of a stored text, without making a QString when they are ASCII.
std::optional<double> toNumberUtf8(QByteArrayView utf8);

// Rounds to the nearest integer, halves to even; nothing when the result leaves the signed
// 32-bit range (or the value is not finite).
std::optional<qint32> roundToInt32(double value);

// toNumber followed by roundToInt32.
std::optional<qint32> toInt32(QStringView text);

// The balance that registration writes: exchange - investment, rounded once.
std::optional<qint32> registrationBalance(QStringView kokan, QStringView toshi);

// The balance that the totals and the best-ten count: the exchange rounded to a whole
// number, minus the investment, rounded again.
std::optional<qint32> countedBalance(QStringView kokan, QStringView toshi);
std::optional<qint32> countedBalanceUtf8(QByteArrayView kokan, QByteArrayView toshi);

// The number format "#,#": digits grouped by threes with ",", a "-" for negatives, and the
// empty text for 0. Never depends on the locale.
QString grouped(qint64 n);
// The same as ASCII bytes into memory with room for GroupedRoom of them; the end of what was
// written.
constexpr std::size_t GroupedRoom = 27; // "-9,223,372,036,854,775,808"
char* grouped(qint64 n, char* to);

} // namespace rokutama::Money
