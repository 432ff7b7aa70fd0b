#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

namespace rokutama {

// The numbers of spins of the jackpot chance table.
inline constexpr std::array<int, 8> kitaiSpins{50, 100, 150, 200, 250, 300, 350, 400};

// The chance in percent of at least one jackpot within each of kitaiSpins, for a jackpot
// probability of 1 in `p`: (1 - ((p - 1) / p)^N) * 100, rounded half to even. All eight or
// nothing: nothing when `p` is not a number or 0, or when a result is not finite or does not
// fit a signed 16-bit integer.
std::optional<std::array<qint16, 8>> jackpotChances(QStringView p);

} // namespace rokutama
