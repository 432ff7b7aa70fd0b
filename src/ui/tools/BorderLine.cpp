/*
 * Divides the first number by the product of the other two in thousands, and gives no result when
 * an input is not a number, the product is 0 or a step overflows.
 */
#include "BorderLine.h"

#include "ledger/Money.h"

#include <cmath>

namespace rokutama {

std::optional<qint32> borderLine(QStringView hit, QStringView ryo, QStringView mny)
{
    const std::optional<double> payout = Money::toNumber(ryo);
    const std::optional<double> rate = Money::toNumber(mny);
    const std::optional<double> n = Money::toNumber(hit);
    if (!payout || !rate || !n)
        return std::nullopt;

    const double value = *payout * *rate;
    if (!std::isfinite(value))
        return std::nullopt;
    // For example, 300 with 1500 and 2: 3000 makes 3 units, and the border is 100.
    const double units = value / 1000.0;
    if (units == 0.0)
        return std::nullopt; // the payout or the rate is 0
    const double border = *n / units;
    if (!std::isfinite(border))
        return std::nullopt;
    return Money::roundToInt32(border);
}

} // namespace rokutama
