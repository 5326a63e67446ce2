// Bitmap files written byte by byte for the tests: any header, table, compression and
// stored rows, so that a test can make exactly the file it needs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/raster.h"

namespace testbmp {

struct BmpSpec {
  int width = 1, height = 1, bpp = 8;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;        // 12: the old core header
  std::vector<raster::RGBQuad> table;   // written as given (clrUsed = its size)
  std::vector<std::uint32_t> masks;     // bit fields: after a 40-byte header, inside a larger one
  std::vector<std::uint8_t> pixels;     // as stored
};

inline void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = std::uint8_t(v);
  out[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  put16(out, at, v);
  put16(out, at + 2, v >> 16);
}

inline std::vector<std::uint8_t> makeBmp(const BmpSpec& s) {
  const bool core = s.headerSize == 12;
  const std::size_t maskBytes = s.headerSize == 40 ? s.masks.size() * 4 : 0;
  const std::size_t tableBytes = s.table.size() * (core ? 3 : 4);
  const std::size_t offBits = 14 + s.headerSize + maskBytes + tableBytes;
  std::vector<std::uint8_t> f(offBits, 0);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 2, std::uint32_t(offBits + s.pixels.size()));
  put32(f, 10, std::uint32_t(offBits));
  put32(f, 14, s.headerSize);
  if (core) {
    put16(f, 18, std::uint32_t(s.width));
    put16(f, 20, std::uint32_t(s.height));
    put16(f, 22, 1);
    put16(f, 24, std::uint32_t(s.bpp));
  } else {
    put32(f, 18, std::uint32_t(s.width));
    put32(f, 22, std::uint32_t(s.height));
    put16(f, 26, 1);
    put16(f, 28, std::uint32_t(s.bpp));
    put32(f, 30, s.compression);
    put32(f, 34, std::uint32_t(s.pixels.size()));
    put32(f, 46, std::uint32_t(s.table.size()));
    for (std::size_t i = 0; i < s.masks.size(); ++i) put32(f, 14 + 40 + 4 * i, s.masks[i]);
  }
  std::size_t at = 14 + s.headerSize + maskBytes;
  for (const raster::RGBQuad& q : s.table) {
    f[at] = q.blue;
    f[at + 1] = q.green;
    f[at + 2] = q.red;
    at += core ? 3 : 4;
  }
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  return f;
}

}  // namespace testbmp
