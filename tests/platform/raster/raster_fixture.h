// A bitmap section selected into its own memory context, with pixel access by value.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/raster/raster.h"

namespace rastertest {

// RGBQuad stores blue, green, red and a reserved byte in that order. This helper takes red, green
// and blue and sets the reserved byte to 0.
inline raster::RGBQuad quad(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {b, g, r, 0}; }

// Owns a section and a memory context with the section selected. It cannot be copied, because the
// destructor deletes both.
class Surface {
 public:
  // Top-down unless `bottomUp`.
  Surface(int w, int h, int bpp, std::vector<raster::RGBQuad> table = {}, bool bottomUp = false) {
    raster::BitmapInfoHeader header;
    header.width = w;
    // A negative height asks for a top-down section.
    header.height = bottomUp ? h : -h;
    header.bitCount = std::uint16_t(bpp);
    bitmap = raster::createDIBSection(header, table, nullptr);
    dc = raster::createMemoryDC();
    // previous holds the context's own bitmap, so the destructor can put it back.
    if (bitmap) previous = dc->selectBitmap(bitmap);
  }
  ~Surface() {
    // The own bitmap is put back first, so the section is no longer selected when it is deleted.
    if (previous) dc->selectBitmap(previous);
    raster::deleteObject(dc);
    raster::deleteObject(bitmap);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The raw value of pixel (x, y): index, X1R5G5B5 word, or 0x00RRGGBB (24 and 32 bpp,
  // the fourth byte included for 32).
  std::uint32_t get(int x, int y) const {
    const std::uint8_t* row = bitmap->row(y);
    switch (bitmap->bpp()) {
      // At 1 bpp the leftmost pixel is the most significant bit, and at 4 bpp it is the high
      // nibble. For example, x = 10 at 1 bpp reads byte 1 shifted right by 7 − 2 = 5.
      case 1: return row[x / 8] >> (7 - x % 8) & 1;
      case 4: return row[x / 2] >> (x % 2 ? 0 : 4) & 15;
      case 8: return row[x];
      case 16: return std::uint32_t(row[2 * x]) | std::uint32_t(row[2 * x + 1]) << 8;
      case 24: return std::uint32_t(row[3 * x]) | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
      default: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
      }
    }
  }

  void set(int x, int y, std::uint32_t v) {
    std::uint8_t* row = bitmap->row(y);
    switch (bitmap->bpp()) {
      // Only the pixel's own bits are cleared and replaced; bits of v above the depth are dropped.
      case 1: row[x / 8] = std::uint8_t((row[x / 8] & ~(0x80 >> x % 8)) | (v & 1) << (7 - x % 8)); break;
      case 4: {
        const int shift = x % 2 ? 0 : 4;
        row[x / 2] = std::uint8_t((row[x / 2] & ~(15 << shift)) | (v & 15) << shift);
        break;
      }
      case 8: row[x] = std::uint8_t(v); break;
      case 16: row[2 * x] = std::uint8_t(v); row[2 * x + 1] = std::uint8_t(v >> 8); break;
      case 24:
        row[3 * x] = std::uint8_t(v);
        row[3 * x + 1] = std::uint8_t(v >> 8);
        row[3 * x + 2] = std::uint8_t(v >> 16);
        break;
      default: std::memcpy(row + 4 * x, &v, 4); break;
    }
  }

  void fill(std::uint32_t v) {
    // fill goes through set, so it packs correctly at every depth.
    for (int y = 0; y < bitmap->height(); ++y)
      for (int x = 0; x < bitmap->width(); ++x) set(x, y, v);
  }

  int width() const { return bitmap->width(); }
  int height() const { return bitmap->height(); }

  raster::Bitmap* bitmap = nullptr;
  raster::DC* dc = nullptr;
  raster::Bitmap* previous = nullptr;
};

}  // namespace rastertest
