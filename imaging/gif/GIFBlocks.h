// The block bytes of the GIF format and the colour-table rule that every GIF writer of
// the system follows (the animation's writer and the editor's single-image writer).
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/dib/cDIB.h"

namespace GIFBlocks {

constexpr std::uint8_t ExtensionIntroducer = 0x21;
constexpr std::uint8_t ApplicationLabel = 0xFF;
constexpr std::uint8_t GraphicControlLabel = 0xF9;
constexpr std::uint8_t CommentLabel = 0xFE;
constexpr std::uint8_t ImageSeparator = 0x2C;
constexpr std::uint8_t Trailer = 0x3B;

// The size exponent of a colour table: the smallest n >= 1 with 2^n >= entries.
constexpr int TableBits(int entries) {
  int n = 1;
  while ((1 << n) < entries) ++n;
  return n;
}

// 2^bits entries of red, green, blue; entries from `entries` on are zero.
inline std::vector<std::uint8_t> ColorTable(const RGBQUAD* palette, int entries, int bits) {
  std::vector<std::uint8_t> table(std::size_t(3) << bits, 0);
  for (int i = 0; i < entries; ++i) {
    table[3 * std::size_t(i)] = palette[i].red;
    table[3 * std::size_t(i) + 1] = palette[i].green;
    table[3 * std::size_t(i) + 2] = palette[i].blue;
  }
  return table;
}

}  // namespace GIFBlocks
