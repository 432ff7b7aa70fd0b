#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace rokutama {

// The border line: spins per 1,000 yen at which the jackpots pay back what goes in, for a
// jackpot once in `hit` spins, `ryo` balls per jackpot and `mny` yen per ball. Computed as
// hit / (ryo * mny / 1000) in that order, in double precision, and rounded half to even.
// Nothing when a text is not a number, a step divides by zero or leaves the finite range,
// or the result does not fit a signed 32-bit integer.
std::optional<qint32> borderLine(QStringView hit, QStringView ryo, QStringView mny);

} // namespace rokutama
