#include "JackpotChance.h"

#include "ledger/Money.h"

#include <cmath>
#include <limits>

namespace rokutama {

std::optional<std::array<qint16, 8>> jackpotChances(QStringView p)
{
    const std::optional<double> ritu = Money::toNumber(p);
    if (!ritu || *ritu == 0.0)
        return std::nullopt;

    const double q = (*ritu - 1.0) / *ritu;
    std::array<qint16, 8> chances{};
    for (std::size_t i = 0; i < kitaiSpins.size(); ++i) {
        const double chance = (1.0 - std::pow(q, kitaiSpins[i])) * 100.0;
        if (!std::isfinite(chance))
            return std::nullopt;
        const std::optional<qint32> rounded = Money::roundToInt32(chance);
        if (!rounded || *rounded < std::numeric_limits<qint16>::min() ||
            *rounded > std::numeric_limits<qint16>::max())
            return std::nullopt;
        chances[i] = static_cast<qint16>(*rounded);
    }
    return chances;
}

} // namespace rokutama
