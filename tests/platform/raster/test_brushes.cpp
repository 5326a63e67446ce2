// Solid, hatch and pattern brushes through the brush origin.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/raster/raster.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::quad;
using rastertest::Surface;

namespace {

// The result lands in [0, m) even for negative a: floorMod(-3, 8) = ((-3 % 8) + 8) % 8 = 5, where
// a plain % gives -3.
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }

TEST(SolidFill, RightAndBottomEdgesAreExcluded) {
  Surface s(5, 4, 32);
  Brush* brush = createSolidBrush(rgb(1, 2, 3));
  // The rectangle is half-open, so pixels x 1..3 and y 1..2 are filled. A 32-bpp pixel reads
  // rgb(1,2,3) as 0x010203.
  ASSERT_TRUE(fillRect(s.dc, Rect{1, 1, 4, 3}, brush));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(s.get(x, y), x >= 1 && x < 4 && y >= 1 && y < 3 ? 0x010203u : 0u) << x << "," << y;
  // A zero-width rectangle still reports success.
  EXPECT_TRUE(fillRect(s.dc, Rect{3, 3, 3, 9}, brush)) << "an empty rectangle fills nothing";
  EXPECT_EQ(s.get(3, 3), 0u);
  // A null brush makes the fill fail.
  EXPECT_FALSE(fillRect(s.dc, Rect{0, 0, 1, 1}, nullptr));
  deleteObject(brush);
}

TEST(SolidFill, ClipsAndMatchesThePalette) {
  // On a 4-bpp surface the fill stores a palette index. rgb(0,240,10) is expected to map to entry
  // 2, (0,250,0). The rectangle is clipped to x 0..1 over both rows.
  Surface s(4, 2, 4, {quad(0, 0, 0), quad(250, 0, 0), quad(0, 250, 0)});
  Brush* brush = createSolidBrush(rgb(0, 240, 10));
  fillRect(s.dc, Rect{-100, -100, 2, 100}, brush);
  EXPECT_EQ(s.get(0, 0), 2u);
  EXPECT_EQ(s.get(1, 1), 2u);
  EXPECT_EQ(s.get(2, 0), 0u);
  deleteObject(brush);
}

TEST(SolidFill, SystemColourBrush) {
  Surface s(1, 1, 32);
  // The top bit marks a system colour rather than an RGB value. The test expects this one to paint
  // 0xABABAB.
  Brush* brush = createSolidBrush(0x8000000C);
  fillRect(s.dc, Rect{0, 0, 1, 1}, brush);
  EXPECT_EQ(s.get(0, 0), 0xABABABu);
  deleteObject(brush);
}

struct HatchCase {
  HatchStyle style;
  // The rows are indexed [y][x] relative to the brush origin and repeat every 8 pixels.
  const char* rows[8];  // '#': a line pixel
};

const HatchCase kHatches[] = {
    {HatchStyle::Horizontal, {"########", "........", "........", "........", "........", "........", "........", "........"}},
    {HatchStyle::Vertical, {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HatchStyle::FDiagonal, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
    {HatchStyle::BDiagonal, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
    {HatchStyle::Cross, {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HatchStyle::DiagCross, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
};

class Hatch : public ::testing::TestWithParam<HatchCase> {};

TEST_P(Hatch, LinesInBrushColourFromTheOrigin) {
  const HatchCase& c = GetParam();
  // kOld marks pixels the fill must leave alone: those outside the rectangle, and in transparent
  // mode the gaps between lines.
  constexpr std::uint32_t kOld = 0x777777, kLine = 0xFF0000, kBack = 0x0000FF;
  for (const bool transparent : {false, true}) {
    Surface s(12, 12, 32);
    s.fill(kOld);
    s.dc->setBkColor(rgb(0, 0, 255));
    s.dc->setBkMode(transparent ? BkMode::Transparent : BkMode::Opaque);
    s.dc->setBrushOrigin({3, 5});
    Brush* brush = createHatchBrush(c.style, rgb(255, 0, 0));
    ASSERT_TRUE(fillRect(s.dc, Rect{1, 1, 11, 11}, brush));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        std::uint32_t want = kOld;
        if (x >= 1 && x < 11 && y >= 1 && y < 11) {
          // With origin (3,5), pixel (1,1) reads pattern row floorMod(-4,8) = 4, column
          // floorMod(-2,8) = 6.
          const bool line = c.rows[floorMod(y - 5, 8)][floorMod(x - 3, 8)] == '#';
          want = line ? kLine : transparent ? kOld : kBack;
        }
        // ASSERT stops at the first wrong pixel instead of reporting up to 144 failures.
        ASSERT_EQ(s.get(x, y), want) << int(c.style) << (transparent ? " transparent " : " opaque ") << x << ","
                                     << y;
      }
    }
    deleteObject(brush);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, Hatch, ::testing::ValuesIn(kHatches));

TEST(PatternBrush, TilesFromTheOriginWithFloorModulo) {
  Surface pattern(3, 2, 32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pattern.set(x, y, std::uint32_t(0x100 * y + x + 1));
  Brush* brush = createPatternBrush(*pattern.bitmap);
  // This change comes after the brush was made and must not show in the fill.
  pattern.set(0, 0, 0xBAD);  // the brush keeps its own copy
  // The negative origin checks tiling with floor modulo rather than C++ remainder.
  for (const Point origin : {Point{5, 7}, Point{-4, -1}, Point{0, 0}}) {
    Surface s(11, 6, 32);
    s.dc->setBrushOrigin(origin);
    fillRect(s.dc, Rect{0, 0, 11, 6}, brush);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 11; ++x) {
        // Each pixel encodes its pattern cell as 0x100 * row + column + 1. With origin {-4,-1},
        // pixel (0,0) reads row floorMod(1,2) = 1 and column floorMod(4,3) = 1, giving 0x102.
        const auto want = std::uint32_t(0x100 * floorMod(y - origin.y, 2) + floorMod(x - origin.x, 3) + 1);
        ASSERT_EQ(s.get(x, y), want) << origin.x << "," << origin.y << " at " << x << "," << y;
      }
    }
  }
  deleteObject(brush);
}

TEST(PatternBrush, MonochromePatternUsesTextAndBackgroundColours) {
  // The pattern's palette colours do not appear. Clear bits paint the text colour and set bits the
  // background colour, so pixel 0 is red and pixel 1 is green.
  Surface pattern(2, 1, 1, {quad(9, 9, 9), quad(8, 8, 8)});
  pattern.set(1, 0, 1);
  Brush* brush = createPatternBrush(*pattern.bitmap);
  Surface s(4, 1, 32);
  s.dc->setTextColor(rgb(255, 0, 0));
  s.dc->setBkColor(rgb(0, 255, 0));
  fillRect(s.dc, Rect{0, 0, 4, 1}, brush);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.get(x, 0), x % 2 ? 0x00FF00u : 0xFF0000u) << x;
  deleteObject(brush);
}

// The packed block a tiled fill makes from a picture: 40-byte header, 24-bpp rows, bottom-up.
TEST(PatternBrush, PackedBlockIsReadBottomUp) {
  // The block is the 40-byte header plus two rows, each 3 × 3 = 9 bytes padded to 12.
  std::vector<std::uint8_t> block(40 + 2 * 12, 0);
  BitmapInfoHeader header;
  header.width = 3;
  header.height = 2;
  header.bitCount = 24;
  header.sizeImage = 24;
  std::memcpy(block.data(), &header, 40);
  const std::uint32_t bottom[3] = {0x110000, 0x220000, 0x330000}, top[3] = {0x000011, 0x000022, 0x000033};
  for (int x = 0; x < 3; ++x) {
    // The low three bytes of each value form a pixel. The row at offset 40 is stored first and is
    // the bottom of the picture; the row at 52 is the top.
    std::memcpy(&block[40 + 3 * x], &bottom[x], 3);
    std::memcpy(&block[52 + 3 * x], &top[x], 3);
  }
  Brush* brush = createPackedPatternBrush(block);
  ASSERT_NE(brush, nullptr);
  Surface s(3, 2, 32);
  fillRect(s.dc, Rect{0, 0, 3, 2}, brush);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(s.get(x, 0), top[x]);
    EXPECT_EQ(s.get(x, 1), bottom[x]);
  }
  deleteObject(brush);
  // 50 bytes hold the header and only 10 of the 24 row bytes.
  EXPECT_EQ(createPackedPatternBrush(std::span(block).first(50)), nullptr) << "rows missing";
}

TEST(PatBlt, UsesTheSelectedBrush) {
  Surface s(2, 1, 32);
  s.fill(0x0F0F0F);
  Brush* brush = createSolidBrush(rgb(0xFF, 0, 0));
  Brush* old = s.dc->selectBrush(brush);
  // PatInvert XORs the brush into the pixel: 0x0F0F0F ^ 0xFF0000 = 0xF00F0F. PatCopy simply paints
  // the brush.
  ASSERT_TRUE(patBlt(s.dc, 0, 0, 1, 1, rop::PatInvert));
  ASSERT_TRUE(patBlt(s.dc, 1, 0, 1, 1, rop::PatCopy));
  EXPECT_EQ(s.get(0, 0), 0xF00F0Fu);
  EXPECT_EQ(s.get(1, 0), 0xFF0000u);
  EXPECT_FALSE(patBlt(s.dc, 0, 0, 1, 1, rop::SrcCopy)) << "no source to take";
  // The earlier brush goes back before ours is deleted, so the context never holds a deleted
  // brush.
  s.dc->selectBrush(old);
  deleteObject(brush);
}

}  // namespace
