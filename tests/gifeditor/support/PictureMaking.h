// Pictures made in memory for the editor's tests: a bitmap of any depth from pixel
// values and a colour table, or a 24-bit one from colours.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/dib/cDIB.h"
#include "platform/raster/raster.h"

namespace editortest {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline raster::RGBQuad Quad(const Rgb& c) {
  return {std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 0};
}

// Puts value v at pixel x of a row of `bpp` (1, 4 or 8) bits, the first pixel in the
// high bits of its byte; the row starts at zero.
inline void PutValue(std::uint8_t* row, int bpp, std::size_t x, int v) {
  if (bpp == 8) row[x] = std::uint8_t(v);
  if (bpp == 4) row[x / 2] |= std::uint8_t(v << (x % 2 ? 0 : 4));
  if (bpp == 1) row[x / 8] |= std::uint8_t(v << (7 - x % 8));
}

// A top-down bitmap of `bpp` (1, 4 or 8) bits from rows of values, with `table`.
inline raster::PicturePtr PalettedPicture(int bpp, const std::vector<Rgb>& table,
                                          const std::vector<std::vector<int>>& rows) {
  raster::BitmapInfoHeader h;
  h.width = int(rows[0].size());
  h.height = -int(rows.size());
  h.bitCount = std::uint16_t(bpp);
  std::vector<raster::RGBQuad> quads;
  for (const Rgb& c : table) quads.push_back(Quad(c));
  raster::Bitmap* b = raster::createDIBSection(h, quads, nullptr);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) PutValue(b->row(int(y)), bpp, x, rows[y][x]);
  return std::make_shared<raster::Picture>(b);
}

// A 24-bit bitmap of `width` x `height` whose pixel (x, y) is colour(x, y).
template <class F>
raster::PicturePtr TrueColorPicture(int width, int height, F colour) {
  raster::BitmapInfoHeader h;
  h.width = width;
  h.height = -height;
  h.bitCount = 24;
  raster::Bitmap* b = raster::createDIBSection(h, {}, nullptr);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      std::uint8_t* p = b->row(y) + 3 * x;
      p[0] = std::uint8_t(c.b);
      p[1] = std::uint8_t(c.g);
      p[2] = std::uint8_t(c.r);
    }
  return std::make_shared<raster::Picture>(b);
}

// The colour of pixel (x, y) of a 32-bit image.
inline Rgb PixelOf(const cDIB& dib32, int x, int y) {
  const std::uint8_t* p = dib32.lpBits() + (std::size_t(y) * dib32.Width() + x) * 4;
  return {p[2], p[1], p[0]};
}

}  // namespace editortest
