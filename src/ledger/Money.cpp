#include "Money.h"

#include <QStringDecoder>

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace rokutama::Money {

namespace {

bool isBlank(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

// Full-width digits, sign, comma and point count like their ASCII forms.
char32_t narrow(char32_t c)
{
    if (c >= u'\uFF10' && c <= u'\uFF19')
        return u'0' + (c - u'\uFF10');
    switch (c) {
    case u'\uFF0B':
        return u'+';
    case u'\uFF0D':
        return u'-';
    case u'\uFF0C':
        return u',';
    case u'\uFF0E':
        return u'.';
    default:
        return c;
    }
}

bool isDigit(char32_t c)
{
    return c >= u'0' && c <= u'9';
}

// The grammar: blanks, an optional sign, the whole part (plain digits, or groups of three
// after a first group of one to three digits), an optional point with fraction digits,
// blanks. At least one digit. A comma anywhere else, an exponent or any other character
// makes the text not a number.
template <typename Unit> std::optional<double> parse(const Unit* text, qsizetype size)
{
    auto at = [&](qsizetype i) { return narrow(static_cast<char32_t>(text[i])); };
    qsizetype begin = 0, end = size;
    while (begin < end && isBlank(at(begin)))
        ++begin;
    while (end > begin && isBlank(at(end - 1)))
        --end;

    bool negative = false;
    if (begin < end && (at(begin) == u'+' || at(begin) == u'-')) {
        negative = at(begin) == u'-';
        ++begin;
    }

    // Whole part, then the point and the fraction when present.
    QVarLengthArray<char, 64> digits;
    qsizetype pos = begin;
    int groupLength = 0;  // digits since the start or the last comma
    bool grouped = false; // a comma has been seen
    while (pos < end) {
        const char32_t c = at(pos);
        if (isDigit(c)) {
            digits.push_back(static_cast<char>(c));
            ++groupLength;
            if (grouped && groupLength > 3)
                return std::nullopt;
        } else if (c == u',') {
            if (groupLength == 0 || groupLength > 3 || (grouped && groupLength != 3))
                return std::nullopt;
            grouped = true;
            groupLength = 0;
        } else {
            break;
        }
        ++pos;
    }
    if (grouped && groupLength != 3)
        return std::nullopt;
    const auto wholeDigits = std::size_t(digits.size());

    std::size_t fractionDigits = 0;
    if (pos < end && at(pos) == u'.') {
        ++pos;
        digits.push_back('.');
        while (pos < end && isDigit(at(pos))) {
            digits.push_back(static_cast<char>(at(pos)));
            ++fractionDigits;
            ++pos;
        }
    }
    if (pos != end || wholeDigits + fractionDigits == 0)
        return std::nullopt;

    double value = 0;
    if (fractionDigits == 0 && wholeDigits <= 15) {
        qint64 whole = 0;
        for (std::size_t i = 0; i < wholeDigits; ++i)
            whole = whole * 10 + (digits[i] - '0');
        value = static_cast<double>(whole);
    } else {
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || ptr != digits.data() + digits.size())
            return std::nullopt;
    }
    return negative ? -value : value;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::optional<double> toNumber(QStringView text)
{
    return parse(text.utf16(), text.size());
}

namespace {

// The texts that the program writes itself: an optional "-" and one to nine digits. Sets
// `plain` to false for anything else, which the full grammar then reads.
qint32 plainInteger(QByteArrayView text, bool& plain, bool& negative)
{
    const char* p = text.data();
    const qsizetype n = text.size();
    negative = n > 0 && p[0] == '-';
    const qsizetype first = negative ? 1 : 0;
    plain = n - first >= 1 && n - first <= 9;
    qint32 value = 0;
    for (qsizetype i = first; plain && i < n; ++i) {
        const unsigned digit = unsigned(static_cast<unsigned char>(p[i])) - '0';
        plain = digit <= 9;
        value = value * 10 + qint32(digit);
    }
    return negative ? -value : value;
}

} // namespace

std::optional<double> toNumberUtf8(QByteArrayView utf8)
{
    bool plain = false;
    bool negative = false;
    const qint32 value = plainInteger(utf8, plain, negative);
    if (plain)
        return negative && value == 0 ? -0.0 : double(value);
    if (isAscii(utf8))
        return parse(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
    // Every character as the text holds it: QString::fromUtf8 would pass over a byte order
    // mark at the start, which makes no number of the text.
    const QString text =
        QStringDecoder(QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
            .decode(utf8);
    return toNumber(text);
}

std::optional<qint32> roundToInt32(double value)
{
    // Outside this window no rounding can land in range (and NaN fails both tests).
    if (!(value >= -2147483648.5 && value < 2147483647.5))
        return std::nullopt;
    qint64 below = static_cast<qint64>(value); // toward zero
    if (static_cast<double>(below) > value)
        --below;                                            // now toward minus infinity
    const double rest = value - static_cast<double>(below); // exact in this range
    if (rest > 0.5 || (rest == 0.5 && (below & 1) != 0))
        ++below;
    if (below < std::numeric_limits<qint32>::min() || below > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(below);
}

std::optional<qint32> toInt32(QStringView text)
{
    const auto number = toNumber(text);
    return number ? roundToInt32(*number) : std::nullopt;
}

std::optional<qint32> registrationBalance(QStringView kokan, QStringView toshi)
{
    const auto exchange = toNumber(kokan);
    const auto investment = toNumber(toshi);
    if (!exchange || !investment)
        return std::nullopt;
    return roundToInt32(*exchange - *investment);
}

namespace {

std::optional<qint32> counted(std::optional<double> exchange, std::optional<double> investment)
{
    if (!exchange || !investment)
        return std::nullopt;
    const auto wholeExchange = roundToInt32(*exchange);
    if (!wholeExchange)
        return std::nullopt;
    return roundToInt32(static_cast<double>(*wholeExchange) - *investment);
}

} // namespace

std::optional<qint32> countedBalance(QStringView kokan, QStringView toshi)
{
    return counted(toNumber(kokan), toNumber(toshi));
}

std::optional<qint32> countedBalanceUtf8(QByteArrayView kokan, QByteArrayView toshi)
{
    // Two whole numbers as the program writes them: nothing to round, only the range to check.
    bool plainExchange = false;
    bool plainInvestment = false;
    bool negative = false;
    const qint32 exchange = plainInteger(kokan, plainExchange, negative);
    const qint32 investment = plainInteger(toshi, plainInvestment, negative);
    if (plainExchange && plainInvestment) {
        const qint64 balance = qint64(exchange) - investment;
        if (balance < std::numeric_limits<qint32>::min() ||
            balance > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(balance);
    }
    return counted(toNumberUtf8(kokan), toNumberUtf8(toshi));
}

char* grouped(qint64 n, char* to)
{
    if (n == 0)
        return to;
    quint64 magnitude = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    char buffer[GroupedRoom];
    char* out = buffer + sizeof buffer;
    int count = 0;
    while (magnitude != 0) {
        if (count != 0 && count % 3 == 0)
            *--out = ',';
        *--out = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    }
    if (n < 0)
        *--out = '-';
    const auto length = std::size_t(buffer + sizeof buffer - out);
    std::memcpy(to, out, length);
    return to + length;
}

QString grouped(qint64 n)
{
    char buffer[GroupedRoom];
    return QString::fromLatin1(buffer, grouped(n, buffer) - buffer);
}

} // namespace rokutama::Money
