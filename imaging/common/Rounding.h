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
