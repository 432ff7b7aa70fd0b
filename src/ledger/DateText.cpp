#include "DateText.h"

#include <QString>

namespace rokutama::DateText {

namespace {

// Parses a run of ASCII digits of 1..maxDigits characters; returns the value and the count.
template <typename Ch>
bool readNumber(const Ch* text, qsizetype size, qsizetype& pos, int& value, int& digits)
{
    value = 0;
    digits = 0;
    while (pos < size) {
        const auto c = static_cast<char32_t>(text[pos]);
        if (c < u'0' || c > u'9')
            break;
        if (++digits > 4)
            return false;
        value = value * 10 + static_cast<int>(c - u'0');
        ++pos;
    }
    return digits > 0;
}

template <typename Ch>
bool parseParts(const Ch* text, qsizetype size, int& year, int& month, int& day)
{
    qsizetype pos = 0;
    int digits = 0;
    if (!readNumber(text, size, pos, year, digits) || digits == 3)
        return false;
    if (digits <= 2)
        year += year < 30 ? 2000 : 1900;
    if (pos >= size || static_cast<char32_t>(text[pos]) != u'/')
        return false;
    ++pos;
    if (!readNumber(text, size, pos, month, digits) || digits > 2)
        return false;
    if (pos >= size || static_cast<char32_t>(text[pos]) != u'/')
        return false;
    ++pos;
    if (!readNumber(text, size, pos, day, digits) || digits > 2)
        return false;
    return pos == size && QDate::isValid(year, month, day);
}

quint32 keyOf(int year, int month, int day)
{
    return static_cast<quint32>(year) * 10000u + static_cast<quint32>(month) * 100u +
           static_cast<quint32>(day);
}

} // namespace

std::optional<QDate> read(QStringView text)
{
    int year = 0, month = 0, day = 0;
    if (!parseParts(text.utf16(), text.size(), year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<QDate> readUtf8(QByteArrayView text)
{
    int year = 0, month = 0, day = 0;
    if (!parseParts(reinterpret_cast<const unsigned char*>(text.data()), text.size(), year, month,
                    day))
        return std::nullopt;
    return QDate(year, month, day);
}

int weekday(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

QString format(QDate date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

quint32 sortKey(QStringView text)
{
    int year = 0, month = 0, day = 0;
    if (!parseParts(text.utf16(), text.size(), year, month, day))
        return UnreadableKey;
    return keyOf(year, month, day);
}

quint32 sortKeyUtf8(QByteArrayView text)
{
    int year = 0, month = 0, day = 0;
    if (!parseParts(reinterpret_cast<const unsigned char*>(text.data()), text.size(), year, month,
                    day))
        return UnreadableKey;
    return keyOf(year, month, day);
}

} // namespace rokutama::DateText
