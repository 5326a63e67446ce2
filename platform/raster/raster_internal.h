// Internals shared by the raster layer's sources; not part of its interface.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/raster/raster.h"

static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian");

namespace raster {

struct BitmapAccess {
  // A zeroed bitmap; null when the size does not fit. A table of 2^bpp entries is made
  // for 8 bpp and fewer when `withTable` (entries from `colors`, the rest zero).
  static Bitmap* create(int width, int height, int bpp, bool topDown, bool withTable,
                        std::span<const RGBQuad> colors) noexcept;
  static std::vector<RGBQuad>& table(Bitmap& b) { return b.colors_; }
  static DC*& owner(Bitmap& b) { return b.selectedIn_; }
  static bool& stock(Bitmap& b) { return b.stock_; }
};

struct BrushAccess {
  static Brush* create(Brush::Kind kind, Color color, HatchStyle hatch, std::unique_ptr<Bitmap> pattern) noexcept;
  static int& selections(Brush& b) { return b.selections_; }
  static bool& stock(Brush& b) { return b.stock_; }
};

struct RegionAccess {
  static std::vector<Rect>& rects(Region& r) { return r.rects_; }
};

namespace detail {

// Colours inside the layer: 0x00RRGGBB, the value of a 32-bpp pixel word.
using Xrgb = std::uint32_t;

constexpr Xrgb xrgbOf(RGBQuad q) { return Xrgb(q.red) << 16 | Xrgb(q.green) << 8 | q.blue; }
constexpr Xrgb xrgbOfColor(Color c) { return Xrgb(redOf(c)) << 16 | Xrgb(greenOf(c)) << 8 | blueOf(c); }

// A colour reference made plain: system colours resolved, invalid values black.
Xrgb resolveColor(Color c);

// ((width * bpp + 31) / 32) * 4 in 64 bits.
constexpr std::int64_t strideFor(std::int64_t width, int bpp) { return (width * bpp + 31) / 32 * 4; }

constexpr bool validDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// A packed device-independent bitmap (info header, masks, colour table, rows) as a new
// bitmap keeping the stored row order. `bitsOffset` (from the start of `dib`) places the
// rows when nonzero. Null when the data is not a bitmap this layer reads.
Bitmap* parsePackedDib(std::span<const std::uint8_t> dib, std::size_t bitsOffset) noexcept;

}  // namespace detail
}  // namespace raster
