// Turning a number into a whole number: to the nearest, a half going to the even
// neighbour (37.5 gives 38, 112.5 gives 112), as every conversion of the system does.
#pragma once

#include <cmath>
#include <cstdint>

inline double RoundHalfEvenD(double v) {
  // nearbyint follows the current rounding mode, which the programs never change
  // from round-to-nearest-even.
  return std::nearbyint(v);
}

inline std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// The quotient num / den, rounded the same way, without going through floating point.
namespace imaging {

// num / den rounded half to even; den > 0. Exact for every 64-bit numerator.
constexpr std::int64_t DivRoundHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  const std::int64_t sign = num < 0 ? -1 : 1;
  const std::int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > den || (twice == den && (q % 2) != 0)) q += sign;
  return q;
}

static_assert(DivRoundHalfEven(75, 2) == 38);
static_assert(DivRoundHalfEven(225, 2) == 112);
static_assert(DivRoundHalfEven(-5, 2) == -2);
static_assert(DivRoundHalfEven(-21, 16) == -1);
static_assert(DivRoundHalfEven(24, 16) == 2);

}  // namespace imaging
