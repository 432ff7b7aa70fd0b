// The money texts on arbitrary text and numbers: one conversion, rounding halves to even into
// the signed 32-bit range, and "#,#" reading back as the number it shows.

#include "FuzzSupport.h"
#include "ledger/Money.h"

#include <QString>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace rokutama;

namespace {

// What rounding to the nearest integer, halves to even, into qint32 gives.
std::optional<qint32> expectedRounding(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(rounded);
}

void checkText(QStringView text)
{
    const std::optional<double> number = Money::toNumber(text);
    const std::optional<qint32> whole = Money::toInt32(text);
    FUZZ_CHECK(whole == (number ? Money::roundToInt32(*number) : std::nullopt));
    if (whole) {
        FUZZ_CHECK(std::fabs(double(*whole) - *number) <= 0.5);
        // "#,#" shows 0 as nothing; every other number reads back as itself.
        const QString shown = Money::grouped(*whole);
        FUZZ_CHECK(shown.isEmpty() == (*whole == 0));
        if (*whole != 0)
            FUZZ_CHECK(Money::toInt32(shown) == whole);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    checkText(text);

    // The two amounts of a registration, split at the first tab.
    const qsizetype tab = text.indexOf(u'\t');
    if (tab >= 0) {
        const QStringView kokan = QStringView(text).left(tab);
        const QStringView toshi = QStringView(text).mid(tab + 1);
        checkText(toshi);
        const std::optional<double> k = Money::toNumber(kokan);
        const std::optional<double> t = Money::toNumber(toshi);
        const std::optional<qint32> balance = Money::registrationBalance(kokan, toshi);
        if (k && t)
            FUZZ_CHECK(balance == expectedRounding(*k - *t));
        else
            FUZZ_CHECK(!balance);
        FUZZ_CHECK(Money::countedBalanceUtf8(kokan.toUtf8(), toshi.toUtf8()) ==
                   Money::countedBalance(kokan, toshi));
    }

    // The raw bytes as a double: the rounding on its own, NaN and infinities included.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        FUZZ_CHECK(Money::roundToInt32(value) == expectedRounding(value));
    }
    return 0;
}
