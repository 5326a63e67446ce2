// What the benchmarks' generated pictures share: a well-mixed hash for grain and noise,
// and the clamp of a computed channel value to a byte.
#pragma once

#include <cstdint>

namespace bench {

inline std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

inline std::uint8_t ToByte(double v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace bench
