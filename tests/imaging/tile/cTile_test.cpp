/*
 * Checks the cTile pattern brush against real pixels. Each test builds a cTile from a picture, a
 * hatch style or a solid colour with one of its SetPattern makers. It then calls Tile on a 32-bit
 * memory surface prefilled with kBack and reads the surface back byte by byte. ExpectPatternFill
 * compares every pixel with the pattern repeated from a brush origin, which is the rectangle's
 * corner or (0, 0) depending on the reset flag. Other tests cover the packed layout of
 * PackedPattern, failed makers keeping the old brush, replaced brushes being freed, and Tile
 * without a brush or context.
 */
#include "imaging/tile/cTile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Set under AddressSanitizer, detected through GCC's macro or Clang's __has_feature, so that
// HeapInUse reads the sanitizer's own allocation count instead of calling mallinfo2.
#define KESTRAVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRAVA_ASAN 1
#endif
#endif
#if defined(KESTRAVA_ASAN)
// The sanitizer runtime's count; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using raster::Color;
using raster::rgb;

// A 32-bit top-down surface selected into its own context.
class Surface {
 public:
  Surface(int w, int h, Color fill) : dc_(raster::createMemoryDC()) {
    raster::BitmapInfoHeader header;
    header.width = w;
    // A negative height makes the DIB top-down, so row(0) is the top line and At and Set take
    // screen coordinates directly.
    header.height = -h;
    header.bitCount = 32;
    bitmap_ = raster::createDIBSection(header, {}, nullptr);
    // Selecting the bitmap makes dc() draw onto the same bytes that At reads back.
    dc_->selectBitmap(bitmap_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, fill);
  }
  // Releases the context first, then the bitmap that was selected into it.
  ~Surface() {
    raster::deleteObject(dc_);
    raster::deleteObject(bitmap_);
  }
  raster::DC* dc() const { return dc_; }
  int width() const { return bitmap_->width(); }
  int height() const { return bitmap_->height(); }
  Color At(int x, int y) const {
    // Pixels take 4 bytes each, stored blue, green, red, then an unused byte; At reassembles a
    // Color from them and Set splits one the same way.
    const std::uint8_t* p = bitmap_->row(y) + 4 * x;
    return rgb(p[2], p[1], p[0]);
  }
  void Set(int x, int y, Color c) {
    std::uint8_t* p = bitmap_->row(y) + 4 * x;
    p[0] = raster::blueOf(c);
    p[1] = raster::greenOf(c);
    p[2] = raster::redOf(c);
  }

 private:
  raster::DC* dc_;
  raster::Bitmap* bitmap_ = nullptr;
};

// A background colour that none of the tests paint, so any pixel still equal to it was left
// untouched by Tile.
constexpr Color kBack = rgb(1, 2, 3);

// A picture of w x h distinct colours at `bpp` (24 or 32), stored top-down or bottom-up.
std::unique_ptr<raster::Picture> MakePicture(int w, int h, int bpp = 24, bool topDown = true) {
  raster::BitmapInfoHeader header;
  header.width = w;
  header.height = topDown ? -h : h;
  header.bitCount = std::uint16_t(bpp);
  raster::Bitmap* b = raster::createDIBSection(header, {}, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // bpp / 8 gives 3 or 4 bytes per pixel; in the 32-bit case the fourth byte keeps whatever
      // the new DIB held. Blue is 10 + x and green 20 + y, so every pixel of the small pictures
      // used differs from its neighbours.
      std::uint8_t* p = b->row(y) + (bpp / 8) * x;
      p[0] = std::uint8_t(10 + x);  // blue
      p[1] = std::uint8_t(20 + y);  // green
      p[2] = 200;                   // red
    }
  return std::make_unique<raster::Picture>(b);
}

// The colour MakePicture stores at (x, y): red fixed at 200, green 20 + y, blue 10 + x; for
// example (2, 0) gives rgb(200, 20, 12).
Color PictureColour(int x, int y) { return rgb(200, std::uint8_t(20 + y), std::uint8_t(10 + x)); }

// A remainder in [0, m) even for negative a: FloorMod(-2, 3) = ((-2 % 3) + 3) % 3 = 1, where -2 %
// 3 alone is -2. Rectangles left of or above the origin need this.
int FloorMod(int a, int m) { return ((a % m) + m) % m; }

TEST(cTile, PackedBlockOfAThreeByTwoPicture) {
  const auto pic = MakePicture(3, 2);
  const std::vector<std::uint8_t> packed = cTile::PackedPattern(pic->handle());
  // A 40-byte header plus 2 rows of 12 bytes: 3 pixels of 3 bytes make 9, padded up to a multiple
  // of 4.
  ASSERT_EQ(packed.size(), 40u + 24u);
  raster::BitmapInfoHeader h;
  std::memcpy(&h, packed.data(), sizeof h);
  EXPECT_EQ(h.size, 40u);
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.height, 2);  // positive: bottom-up
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bitCount, 24);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.sizeImage, 24u);
  // The first stored row is the picture's bottom row; 3 pixels then 3 bytes of padding.
  const std::uint8_t* bottom = packed.data() + 40;
  // Rows are 12 bytes long, so the second stored row, the picture's top row, starts 12 bytes after
  // the bottom one.
  const std::uint8_t* top = bottom + 12;
  // The bottom row is y = 1, so pixel 0 holds blue 10 + 0, green 20 + 1 and red 200.
  EXPECT_EQ(bottom[0], 10);
  EXPECT_EQ(bottom[1], 21);
  EXPECT_EQ(bottom[2], 200);
  // The top row is y = 0, and pixel 2 starts at byte 2 * 3: blue 10 + 2 = 12, green 20.
  EXPECT_EQ(top[2 * 3 + 0], 12);
  EXPECT_EQ(top[2 * 3 + 1], 20);
}

// Every pixel of the rectangle shows the pattern through the origin, the rest is untouched.
void ExpectPatternFill(const Surface& s, int x0, int y0, int w, int h, int ox, int oy, int pw, int ph,
                       const std::function<Color(int, int)>& pattern) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      // Pattern coordinates wrap from the origin: with origin (5, 7) and a 3 x 2 pattern, surface
      // pixel (6, 8) shows pattern (1, 1) and pixel (4, 7) shows (FloorMod(-1, 3), 0) = (2, 0).
      const Color expected = inside ? pattern(FloorMod(x - ox, pw), FloorMod(y - oy, ph)) : kBack;
      ASSERT_EQ(s.At(x, y), expected) << "(" << x << ", " << y << ")";
    }
}

// One Tile call: its rectangle and reset flag. With reset the brush origin is expected at (x, y),
// without it at (0, 0).
struct OriginCase {
  int x, y, w, h;
  bool reset;
};

// Covers an inner rectangle with and without reset, the whole 12 x 12 surface, an offset rectangle
// without reset, and one lying partly above and left of the surface, whose negative origin relies
// on FloorMod.
constexpr OriginCase kOriginCases[] = {
    {5, 7, 6, 4, true}, {5, 7, 6, 4, false}, {0, 0, 12, 12, true}, {2, 1, 7, 9, false}, {-2, -3, 6, 6, true},
};

TEST(cTile, PictureBrushTilesFromTheOrigin) {
  // A 32-bit bottom-up picture, the other storage form from the 24-bit top-down one packed above;
  // it must still tile with PictureColour's top-down colours.
  const auto pic = MakePicture(3, 2, 32, false);
  cTile tile;
  ASSERT_TRUE(tile.SetPatternFromStdPicture(pic.get()));
  for (const OriginCase& c : kOriginCases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " reset " << c.reset);
    Surface s(12, 12, kBack);
    tile.Tile(s.dc(), c.x, c.y, c.w, c.h, c.reset);
    const raster::Point origin = c.reset ? raster::Point{c.x, c.y} : raster::Point{0, 0};
    // Tile leaves the origin it chose on the context, so that origin is checked along with the
    // pixels.
    EXPECT_EQ(s.dc()->brushOrigin(), origin);
    ExpectPatternFill(s, c.x, c.y, c.w, c.h, origin.x, origin.y, 3, 2, PictureColour);
  }
}

TEST(cTile, HatchBrushTilesFromTheOrigin) {
  // The hatch as filled from (0, 0) over one 8 x 8 cell, then shifted by each origin.
  cTile tile;
  ASSERT_TRUE(tile.SetPatternFromHatchBrush(raster::HatchStyle::DiagCross, rgb(9, 99, 199)));
  Surface cell(8, 8, kBack);
  // The hatch gaps take the context's background colour, so the reference cell and every test
  // surface set the same one.
  cell.dc()->setBkColor(rgb(250, 250, 250));
  tile.Tile(cell.dc(), 0, 0, 8, 8, false);
  int lines = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) lines += cell.At(x, y) == rgb(9, 99, 199);
  // The cell must hold both hatch lines and gaps; a cell of one colour would compare equal under
  // any shift.
  ASSERT_GT(lines, 0);
  ASSERT_LT(lines, 64);

  for (const OriginCase& c : kOriginCases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " reset " << c.reset);
    Surface s(12, 12, kBack);
    s.dc()->setBkColor(rgb(250, 250, 250));
    tile.Tile(s.dc(), c.x, c.y, c.w, c.h, c.reset);
    const raster::Point origin = c.reset ? raster::Point{c.x, c.y} : raster::Point{0, 0};
    ExpectPatternFill(s, c.x, c.y, c.w, c.h, origin.x, origin.y, 8, 8,
                      [&](int px, int py) { return cell.At(px, py); });
  }
}

// Opaque mode paints the gaps in the green background colour and leaves no kBack pixel;
// transparent mode leaves the gaps as kBack and paints none of them green.
TEST(cTile, HatchBackgroundOnlyWhenOpaque) {
  cTile tile;
  ASSERT_TRUE(tile.SetPatternFromHatchBrush(raster::HatchStyle::Horizontal, rgb(255, 0, 0)));
  for (const auto mode : {raster::BkMode::Opaque, raster::BkMode::Transparent}) {
    Surface s(8, 8, kBack);
    s.dc()->setBkColor(rgb(0, 255, 0));
    s.dc()->setBkMode(mode);
    tile.Tile(s.dc(), 0, 0, 8, 8, true);
    int background = 0, untouched = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        background += s.At(x, y) == rgb(0, 255, 0);
        untouched += s.At(x, y) == kBack;
      }
    EXPECT_EQ(background > 0, mode == raster::BkMode::Opaque);
    EXPECT_EQ(untouched > 0, mode == raster::BkMode::Transparent);
  }
}

TEST(cTile, SolidBrushFillsTheRectangleOnly) {
  const struct {
    Color requested, painted;
  } cases[] = {{rgb(10, 20, 30), rgb(10, 20, 30)}, {0x80000005, rgb(255, 255, 255)}};  // 5: the window colour
  for (const auto& c : cases) {
    const Color painted = c.painted;
    cTile tile;
    ASSERT_TRUE(tile.SetPatternFromSolidColor(c.requested));
    Surface s(6, 5, kBack);
    tile.Tile(s.dc(), 1, 2, 3, 2, false);
    // A solid brush acts as a 1 x 1 pattern: every pixel of the 3 x 2 rectangle at (1, 2) expects
    // the painted colour, and the rest of the 6 x 5 surface stays kBack.
    ExpectPatternFill(s, 1, 2, 3, 2, 0, 0, 1, 1, [&](int, int) { return painted; });
  }
}

TEST(cTile, FailedMakersReportFalseAndKeepTheBrush) {
  // A Picture made with a null bitmap.
  const raster::Picture noBitmap(nullptr);
  const std::pair<const char*, std::function<bool(cTile&)>> cases[] = {
      {"missing picture", [](cTile& t) { return t.SetPatternFromStdPicture(nullptr); }},
      {"picture without a bitmap", [&](cTile& t) { return t.SetPatternFromStdPicture(&noBitmap); }},
      {"unknown hatch", [](cTile& t) { return t.SetPatternFromHatchBrush(raster::HatchStyle(9), 0); }},
      {"invalid colour", [](cTile& t) { return t.SetPatternFromSolidColor(0x12000000); }},
      {"invalid hatch colour",
       [](cTile& t) { return t.SetPatternFromHatchBrush(raster::HatchStyle::Cross, 0x40000000); }},
  };
  for (const auto& [what, maker] : cases) {
    cTile tile;
    // Each case starts from a working grey brush. After the maker fails, the same brush pointer
    // must remain and still paint grey.
    ASSERT_TRUE(tile.SetPatternFromSolidColor(rgb(7, 7, 7)));
    raster::Brush* before = tile.hBrush();
    EXPECT_FALSE(maker(tile)) << what;
    EXPECT_EQ(tile.hBrush(), before) << what;
    Surface s(2, 2, kBack);
    tile.Tile(s.dc(), 0, 0, 2, 2, true);
    EXPECT_EQ(s.At(1, 1), rgb(7, 7, 7)) << what;
  }
}

// What the tile paints over a 4 x 4 surface from (0, 0), row by row.
std::vector<Color> Painted(const cTile& tile) {
  Surface s(4, 4, kBack);
  s.dc()->setBkColor(rgb(250, 250, 250));
  tile.Tile(s.dc(), 0, 0, 4, 4, true);
  std::vector<Color> pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels.push_back(s.At(x, y));
  return pixels;
}

// Records what each maker paints alone and requires the three results to differ. Then, for every
// ordered pair including a maker followed by itself, the second call must install a different
// brush and paint exactly what that maker paints alone.
TEST(cTile, EveryMakerReplacesTheBrush) {
  const auto pic = MakePicture(2, 2);
  const std::function<bool(cTile&)> makers[] = {
      [&](cTile& t) { return t.SetPatternFromStdPicture(pic.get()); },
      [](cTile& t) { return t.SetPatternFromHatchBrush(raster::HatchStyle::Vertical, rgb(1, 1, 1)); },
      [](cTile& t) { return t.SetPatternFromSolidColor(rgb(2, 2, 2)); },
  };
  std::vector<std::vector<Color>> alone;
  for (const auto& maker : makers) {
    cTile t;
    ASSERT_TRUE(maker(t));
    alone.push_back(Painted(t));
  }
  ASSERT_NE(alone[0], alone[1]);
  ASSERT_NE(alone[1], alone[2]);
  ASSERT_NE(alone[0], alone[2]);
  for (std::size_t first = 0; first < 3; ++first)
    for (std::size_t second = 0; second < 3; ++second) {
      SCOPED_TRACE(testing::Message() << "maker " << first << " then " << second);
      cTile tile;
      ASSERT_TRUE(makers[first](tile));
      const raster::Brush* held = tile.hBrush();
      ASSERT_TRUE(makers[second](tile));
      EXPECT_NE(tile.hBrush(), held);
      EXPECT_EQ(Painted(tile), alone[second]);
    }
}

// Bytes of heap in use, as the allocator counts them.
std::size_t HeapInUse() {
#if defined(KESTRAVA_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // The sum counts bytes in ordinary heap chunks plus bytes in mmapped blocks.
  return info.uordblks + info.hblkhd;
#endif
}

TEST(cTile, AReplacedBrushIsReleased) {
  // A pattern brush keeps its own copy of the picture, 768 KB here: every brush that a
  // maker kept instead of releasing would stay in the heap.
  const auto pic = MakePicture(512, 512);
  // 512 x 512 pixels x 3 bytes = 786432 bytes, the size of one copy kept by a brush.
  const std::size_t brushBytes = 512 * 512 * 3;
  cTile tile;
  ASSERT_TRUE(tile.SetPatternFromStdPicture(pic.get()));
  // Measured after the first picture brush exists, so its copy is part of the baseline.
  const std::size_t before = HeapInUse();
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(tile.SetPatternFromSolidColor(rgb(3, 3, 3)));
    ASSERT_TRUE(tile.SetPatternFromHatchBrush(raster::HatchStyle::Cross, rgb(4, 4, 4)));
    ASSERT_TRUE(tile.SetPatternFromStdPicture(pic.get()));
    ASSERT_TRUE(tile.SetPatternFromStdPicture(pic.get()));
  }
  const std::size_t after = HeapInUse();
  // Ten rounds run forty makers, twenty of them with pictures; growth below half a copy means no
  // replaced picture brush stayed allocated.
  EXPECT_LT(after, before + brushBytes / 2) << "grew by " << after - before << " bytes";
}

TEST(cTile, NothingHappensWithoutABrush) {
  cTile tile;
  Surface s(4, 4, kBack);
  tile.Tile(s.dc(), 0, 0, 4, 4, true);
  EXPECT_EQ(s.At(2, 2), kBack);
  // Without a brush, Tile changes neither the pixels nor the brush origin.
  EXPECT_EQ(s.dc()->brushOrigin(), (raster::Point{0, 0}));
  // Calling DestroyPattern twice in a row must leave hBrush null.
  tile.DestroyPattern();
  tile.DestroyPattern();
  EXPECT_EQ(tile.hBrush(), nullptr);
  ASSERT_TRUE(tile.SetPatternFromSolidColor(0));
  tile.Tile(nullptr, 0, 0, 4, 4, true);  // no context: nothing
}

}  // namespace
