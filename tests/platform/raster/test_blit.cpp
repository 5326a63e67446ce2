// Block and stretched transfers: the pick rule, clipping, conversion and raster operations.
#include <gtest/gtest.h>

#include <random>

#include "platform/raster/raster.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::quad;
using rastertest::Surface;

namespace {

// Index 0 black and index 1 white, the table for masks and monochrome sources.
std::vector<RGBQuad> blackWhite() { return {quad(0, 0, 0), quad(255, 255, 255)}; }

// A 32-bpp source whose pixel value names its own position: x | y << 12.
void fillWithPositions(Surface& s) {
  // x sits in the low 12 bits and y above them, which is enough while x stays under 4096; the pick
  // tests decode it again with & 0xFFF and >> 12.
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.set(x, y, std::uint32_t(x | y << 12));
}

std::vector<std::uint32_t> rowOf(const Surface& s, int y = 0) {
  std::vector<std::uint32_t> v;
  for (int x = 0; x < s.width(); ++x) v.push_back(s.get(x, y));
  return v;
}

struct PickCase {
  int from, to;
  // Only the first picks are listed where the destination is long; the vector is cut to that
  // length before comparing.
  std::vector<std::uint32_t> picks;  // the first picks; all of them when as long as `to`
};

class PickRule : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickRule, DestinationColumnsTakeTheRuleSourceColumns) {
  const PickCase c = GetParam();
  Surface src(c.from, 1, 32), dst(c.to, 1, 32);
  fillWithPositions(src);
  // In the cases listed, shrinking picks i·from/to rounded to nearest with halves up, and
  // enlarging picks it rounded down. For example, 640 to 50 gives column 1 the pick 12.8 → 13,
  // while 4 to 8 gives column 1 the pick 0.5 → 0.
  ASSERT_TRUE(stretchBlt(dst.dc, 0, 0, c.to, 1, src.dc, 0, 0, c.from, 1, rop::SrcCopy));
  std::vector<std::uint32_t> got = rowOf(dst);
  got.resize(c.picks.size());
  EXPECT_EQ(got, c.picks);
}

INSTANTIATE_TEST_SUITE_P(Extents, PickRule,
                         ::testing::Values(PickCase{640, 50, {0, 13, 26, 38, 51}}, PickCase{2, 1, {0}},
                                           PickCase{3, 2, {0, 2}}, PickCase{10, 4, {0, 3, 5, 8}},
                                           PickCase{4, 8, {0, 0, 1, 1, 2, 2, 3, 3}}, PickCase{2, 3, {0, 0, 1}},
                                           PickCase{1, 3, {0, 0, 0}}, PickCase{5, 5, {0, 1, 2, 3, 4}}));

TEST(PickRule, LastColumnOf640To50) {
  Surface src(640, 1, 32), dst(50, 1, 32);
  fillWithPositions(src);
  stretchBlt(dst.dc, 0, 0, 50, 1, src.dc, 0, 0, 640, 1, rop::SrcCopy);
  // Destination column 49 picks 49 × 640 / 50 = 627.2, giving 627.
  EXPECT_EQ(dst.get(49, 0), 627u);
}

TEST(PickRule, TwoByTwoToOnePicksTopLeft) {
  Surface src(2, 2, 32), dst(1, 1, 32);
  fillWithPositions(src);
  stretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 2, rop::SrcCopy);
  // The vertical pick follows the same rule, so 2x2 to 1x1 keeps the top-left pixel.
  EXPECT_EQ(dst.get(0, 0), 0u);
}

// A mask and its image must stay aligned: every depth picks the same pixels.
class PickEveryDepth : public ::testing::TestWithParam<int> {};

TEST_P(PickEveryDepth, SamePixelsAsTheReference) {
  const int bpp = GetParam();
  constexpr int kW = 37, kH = 23;
  // The random generator is seeded with the depth, so every run draws the same bits.
  std::mt19937 random(bpp);
  std::vector<int> bit(kW * kH);
  for (int& b : bit) b = int(random() & 1);

  Surface positions(kW, kH, 32);
  fillWithPositions(positions);
  Surface src(kW, kH, bpp, blackWhite());
  // White as each depth stores it: table index 1 up to 8 bpp, X1R5G5B5 0x7FFF at 16, and 0xFFFFFF
  // at 24.
  const std::uint32_t white = bpp <= 8 ? 1 : bpp == 16 ? 0x7FFF : 0xFFFFFF;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) src.set(x, y, bit[y * kW + x] ? white : 0);

  for (const auto& [w, h] : {std::pair{13, 7}, std::pair{90, 61}, std::pair{37, 50}}) {
    Surface where(w, h, 32), got(w, h, 32);
    // Stretching the position surface the same way records, for each destination pixel, which
    // source pixel was picked.
    stretchBlt(where.dc, 0, 0, w, h, positions.dc, 0, 0, kW, kH, rop::SrcCopy);
    stretchBlt(got.dc, 0, 0, w, h, src.dc, 0, 0, kW, kH, rop::SrcCopy);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = where.get(x, y);
        const int sx = int(p & 0xFFF), sy = int(p >> 12);
        // The converted pixel must be the colour of the bit at the recorded source position, so
        // every depth picks the same source pixels as the 32-bpp reference.
        ASSERT_EQ(got.get(x, y), bit[sy * kW + sx] ? 0xFFFFFFu : 0u) << w << "x" << h << " at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PickEveryDepth, ::testing::Values(1, 4, 8, 16, 24));

TEST(Clipping, MapsOnTheUnclippedGeometry) {
  Surface src(4, 1, 32), dst(5, 1, 32);
  fillWithPositions(src);
  // Destination columns 0..4 are indices 2..6 of an 8-wide stretch starting at -2.
  stretchBlt(dst.dc, -2, 0, 8, 1, src.dc, 0, 0, 4, 1, rop::SrcCopy);
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{1, 1, 2, 2, 3}));
}

TEST(Clipping, SourceOutsideItsBitmapDrawsNothingThere) {
  constexpr std::uint32_t kUntouched = 0x00ABCDEF;
  Surface src(4, 1, 32), dst(8, 1, 32);
  fillWithPositions(src);
  dst.fill(kUntouched);
  // Destination column 0 maps to source column −1, which does not exist, so it keeps its old
  // value. Columns 1 to 3 get source columns 0 to 2, and the call still succeeds.
  EXPECT_TRUE(bitBlt(dst.dc, 0, 0, 4, 1, src.dc, -1, 0, rop::SrcCopy));
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{kUntouched, 0, 1, 2, kUntouched, kUntouched, kUntouched,
                                                    kUntouched}));
  dst.fill(kUntouched);
  // Source columns 2..5 of a 4-wide bitmap, doubled: only the picks of 2 and 3 exist.
  stretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 2, 0, 4, 1, rop::SrcCopy);
  EXPECT_EQ(rowOf(dst),
            (std::vector<std::uint32_t>{2, 2, 3, 3, kUntouched, kUntouched, kUntouched, kUntouched}));
}

TEST(Clipping, ZeroExtentDrawsNothingAndNegativeIsRefused) {
  Surface src(2, 2, 32), dst(2, 2, 32);
  src.fill(0x00112233);
  // A zero extent on either side succeeds and draws nothing. A negative extent or a null source
  // context fails, so the destination stays at its zeroed start.
  EXPECT_TRUE(stretchBlt(dst.dc, 0, 0, 0, 2, src.dc, 0, 0, 2, 2, rop::SrcCopy));
  EXPECT_TRUE(stretchBlt(dst.dc, 0, 0, 2, 0, src.dc, 0, 0, 2, 2, rop::SrcCopy));
  EXPECT_TRUE(stretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 0, 2, rop::SrcCopy));
  EXPECT_FALSE(stretchBlt(dst.dc, 0, 0, -2, 2, src.dc, 0, 0, 2, 2, rop::SrcCopy));
  EXPECT_FALSE(stretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 2, -2, rop::SrcCopy));
  EXPECT_FALSE(bitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, rop::SrcCopy));
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{0, 0}));
}

TEST(Clipping, OverlappingCopyInsideOneBitmap) {
  Surface s(1, 4, 32);
  fillWithPositions(s);
  // The rows come out 0, 0, 1, 2, as if the whole source were read before any write. A top-down
  // row-by-row copy would instead spread row 0 down all four rows.
  bitBlt(s.dc, 0, 1, 1, 3, s.dc, 0, 0, rop::SrcCopy);
  EXPECT_EQ(s.get(0, 0), 0u << 12);
  EXPECT_EQ(s.get(0, 1), 0u << 12);
  EXPECT_EQ(s.get(0, 2), 1u << 12);
  EXPECT_EQ(s.get(0, 3), 2u << 12);
}

// ---- conversion ----

std::vector<RGBQuad> tableWithTwoReds() {
  // The same red is at indices 3 and 7, so a result of 7 shows that an index was copied, not
  // looked up by colour.
  std::vector<RGBQuad> t(256, quad(1, 2, 3));
  t[3] = t[7] = quad(255, 0, 0);
  return t;
}

TEST(Conversion, SameDepthAndTableCopiesIndices) {
  Surface src(2, 1, 8, tableWithTwoReds()), dst(6, 1, 8, tableWithTwoReds());
  src.set(0, 0, 7);
  src.set(1, 0, 200);
  bitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  EXPECT_EQ(dst.get(0, 0), 7u) << "not the first red";
  EXPECT_EQ(dst.get(1, 0), 200u);
  // Stretching 2 to 4 at the same depth and table doubles each index as it stands.
  stretchBlt(dst.dc, 2, 0, 4, 1, src.dc, 0, 0, 2, 1, rop::SrcCopy);
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{7, 200, 7, 7, 200, 200}));
}

TEST(Conversion, DifferentTablesMatchColours) {
  std::vector<RGBQuad> other = tableWithTwoReds();
  // The destination's entry 200 differs, so this table no longer matches the source's table, and
  // each pixel's colour is looked up.
  other[200] = quad(1, 2, 4);
  Surface src(2, 1, 8, tableWithTwoReds()), dst(2, 1, 8, other);
  src.set(0, 0, 7);
  src.set(1, 0, 200);
  bitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  EXPECT_EQ(dst.get(0, 0), 3u) << "the exact match with the lowest index";
  EXPECT_EQ(dst.get(1, 0), 0u) << "(1,2,3) is at entry 0 of the destination";
}

TEST(Conversion, ColourToPaletteTakesTheNearestLowestOnTies) {
  std::vector<RGBQuad> table(16, quad(200, 200, 200));
  table[0] = quad(0, 0, 0);
  table[1] = quad(10, 0, 0);
  table[2] = quad(0, 10, 0);
  table[5] = quad(0, 10, 0);
  struct Case {
    std::uint32_t colour;  // 0x00RRGGBB
    std::uint32_t index;
  };
  // 0x050000 lies 5 from both black at 0 and (10,0,0) at 1, and the tie goes to index 0. 0x000900
  // is nearest (0,10,0), which is at entries 2 and 5, giving 2. Both the grey and white are
  // nearest the first (200,200,200), at entry 3.
  const Case cases[] = {{0x050000, 0}, {0x060000, 1}, {0x000A00, 2}, {0x000900, 2}, {0xC8C8C8, 3}, {0xFFFFFF, 3}};
  Surface src(6, 1, 32), dst(6, 1, 4, table);
  for (int i = 0; i < 6; ++i) src.set(i, 0, cases[i].colour);
  bitBlt(dst.dc, 0, 0, 6, 1, src.dc, 0, 0, rop::SrcCopy);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.get(i, 0), cases[i].index) << std::hex << cases[i].colour;
}

TEST(Conversion, MonochromeWithTableUsesItsTable) {
  Surface src(2, 1, 1, {quad(255, 0, 0), quad(0, 255, 0)}), dst(2, 1, 32);
  // Each bit indexes the source's own table: 0 gives red, 1 gives green.
  src.set(1, 0, 1);
  bitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{0xFF0000, 0x00FF00}));
}

TEST(Conversion, MonochromeWithoutTableTakesTextAndBackgroundColours) {
  DC* src = createMemoryDC();  // its own 1 x 1 bitmap has no table
  ASSERT_FALSE(src->bitmap()->hasColorTable());
  Surface dst(3, 1, 32);
  dst.dc->setTextColor(rgb(255, 0, 0));
  dst.dc->setBkColor(rgb(0, 0, 255));
  src->setTextColor(rgb(1, 1, 1));  // the source's colours play no part
  bitBlt(dst.dc, 0, 0, 1, 1, src, 0, 0, rop::SrcCopy);
  // 0x80 sets the leftmost pixel's bit to 1. Bit 0 took the destination's text colour and bit 1
  // takes its background colour, so 0xFF0000 and then 0x0000FF twice.
  src->bitmap()->bits()[0] = 0x80;
  stretchBlt(dst.dc, 1, 0, 2, 1, src, 0, 0, 1, 1, rop::SrcCopy);
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{0xFF0000, 0x0000FF, 0x0000FF}));
  deleteObject(src);
}

TEST(Conversion, AnythingTo32BppIsRgbWithFourthByteZero) {
  Surface s16(3, 1, 16), s24(1, 1, 24), s8(1, 1, 8, {quad(0, 0, 0), RGBQuad{0x30, 0x20, 0x10, 0x77}});
  s16.set(0, 0, 0x7FFF);
  s16.set(1, 0, 0x7C00);
  s16.set(2, 0, 0x0001);
  s24.set(0, 0, 0x123456);
  s8.set(0, 0, 1);
  Surface dst(5, 1, 32);
  // The destination's fourth byte starts at 0xFF and comes out 0 from every source depth.
  dst.fill(0xFF000000);
  bitBlt(dst.dc, 0, 0, 3, 1, s16.dc, 0, 0, rop::SrcCopy);
  bitBlt(dst.dc, 3, 0, 1, 1, s24.dc, 0, 0, rop::SrcCopy);
  bitBlt(dst.dc, 4, 0, 1, 1, s8.dc, 0, 0, rop::SrcCopy);
  // Each 5-bit channel widens to 8 bits; in these values 31 becomes 255 and 1 becomes 8. The 8-bpp
  // pixel takes its table entry's colour without the entry's reserved byte 0x77.
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{0xFFFFFF, 0xFF0000, 0x000008, 0x123456, 0x102030}));
}

TEST(Conversion, TrueColourToSixteenAndTwentyFourBits) {
  Surface src(2, 1, 32), d16(2, 1, 16), d24(2, 1, 24);
  src.set(0, 0, 0xFF0000);
  src.set(1, 0, 0x0F0F0F);
  bitBlt(d16.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  bitBlt(d24.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  // Going to 16 bpp keeps the top 5 bits of each channel: 0x0F >> 3 = 1 in each, giving 1 << 10 |
  // 1 << 5 | 1 = 0x0421.
  EXPECT_EQ(rowOf(d16), (std::vector<std::uint32_t>{0x7C00, 0x0421}));
  EXPECT_EQ(rowOf(d24), (std::vector<std::uint32_t>{0xFF0000, 0x0F0F0F}));
}

TEST(Conversion, RawCopyBetween32BppKeepsTheFourthByte) {
  Surface src(2, 1, 32), dst(2, 1, 32);
  src.set(0, 0, 0x7F123456);
  bitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, rop::SrcCopy);
  // Unlike a conversion, a 32-to-32 copy keeps the fourth byte 0x7F.
  EXPECT_EQ(dst.get(0, 0), 0x7F123456u);
}

// ---- raster operations ----

// With pattern 0xF0, source 0xCC and destination 0xAA every result bit is the rop bit
// of its own position, so the result is the operation's code itself.
TEST(RasterOps, EveryCodeOnIndices) {
  std::vector<RGBQuad> grey(256);
  for (int i = 0; i < 256; ++i) grey[i] = quad(std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
  Surface src(1, 1, 8, grey), dst(1, 1, 8, grey);
  // The grey 0xF0 matches table entry 0xF0 exactly, so the pattern term is index 0xF0.
  Brush* brush = createSolidBrush(rgb(0xF0, 0xF0, 0xF0));
  Brush* old = dst.dc->selectBrush(brush);
  src.set(0, 0, 0xCC);
  for (std::uint32_t code = 0; code < 256; ++code) {
    dst.set(0, 0, 0xAA);
    // The operation code goes in bits 16 to 23 of the raster operation value.
    ASSERT_TRUE(bitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, code << 16));
    EXPECT_EQ(dst.get(0, 0), code);
  }
  dst.dc->selectBrush(old);
  deleteObject(brush);
}

TEST(RasterOps, EveryCodeOnMonochromeBits) {
  Surface src(8, 1, 1, blackWhite()), dst(8, 1, 1, blackWhite());
  Surface pattern(8, 1, 1);
  for (int i = 0; i < 8; ++i) {
    // For pixel i the destination bit is bit 0 of i, the source bit is bit 1 and the pattern bit
    // is bit 2. Each pixel thus meets one of the eight input combinations, and its result is bit i
    // of the code.
    src.set(i, 0, i >> 1 & 1);
    pattern.set(i, 0, i >> 2 & 1);  // 0 bits paint the text colour (black, index 0)
  }
  Brush* brush = createPatternBrush(*pattern.bitmap);
  Brush* old = dst.dc->selectBrush(brush);
  for (std::uint32_t code = 0; code < 256; ++code) {
    for (int i = 0; i < 8; ++i) dst.set(i, 0, i & 1);
    bitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, code << 16);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(dst.get(i, 0), code >> i & 1) << "code " << code << " bit " << i;
  }
  dst.dc->selectBrush(old);
  deleteObject(brush);
}

TEST(RasterOps, EveryCodeOn32BppValues) {
  Surface src(1, 1, 32), dst(1, 1, 32);
  Brush* brush = createSolidBrush(rgb(0xF0, 0xF0, 0xF0));
  Brush* old = dst.dc->selectBrush(brush);
  src.set(0, 0, 0xCCCCCC);
  for (std::uint32_t code = 0; code < 256; ++code) {
    dst.set(0, 0, 0xAAAAAAAA);
    stretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, code << 16);
    // Each colour byte works as its own 8 bits, so the result is the code repeated three times.
    // The fourth byte, 0xAA before, comes out 0.
    EXPECT_EQ(dst.get(0, 0), code * 0x010101u) << code;
  }
  dst.dc->selectBrush(old);
  deleteObject(brush);
}

// What masked drawing of a GIF frame does: the mask ANDed, then the image ORed, both
// stretched alike.
TEST(RasterOps, MaskAndThenImage) {
  constexpr std::uint32_t kBack = 0x336699;
  const std::vector<RGBQuad> imageTable = {quad(0, 0, 0), quad(255, 0, 0), quad(0, 255, 0)};
  Surface image(3, 2, 8, imageTable), mask(3, 2, 1, blackWhite()), screen(7, 5, 32);
  const int indices[2][3] = {{1, 0, 2}, {0, 2, 1}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      image.set(x, y, std::uint32_t(indices[y][x]));
      // The mask is white (1) where the image uses the transparent index 0. ANDing keeps the
      // background there and blackens everything else.
      mask.set(x, y, indices[y][x] == 0);
    }
  }
  screen.fill(kBack);
  // 3x2 stretched to 6x4 at offset 1,1 doubles each pixel and leaves column 0 and row 0 untouched.
  ASSERT_TRUE(stretchBlt(screen.dc, 1, 1, 6, 4, mask.dc, 0, 0, 3, 2, rop::SrcAnd));
  EXPECT_EQ(screen.get(1, 1), 0u) << "an opaque pixel is blackened";
  EXPECT_EQ(screen.get(3, 1), kBack) << "a transparent pixel keeps the background";
  // ORing adds the image's colours onto the black holes. Index 0 is black, so the background
  // survives where the mask was white.
  ASSERT_TRUE(stretchBlt(screen.dc, 1, 1, 6, 4, image.dc, 0, 0, 3, 2, rop::SrcPaint));
  const std::uint32_t colours[3] = {kBack, 0xFF0000, 0x00FF00};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      const std::uint32_t want = x == 0 || y == 0 ? kBack : colours[indices[(y - 1) / 2][(x - 1) / 2]];
      EXPECT_EQ(screen.get(x, y), want) << x << "," << y;
    }
  }
}

TEST(RasterOps, PaletteToMonochromeBuildsAMask) {
  // An image whose table is white at the transparent entry and black elsewhere lands on
  // a black-and-white mask as bit 1 exactly there.
  std::vector<RGBQuad> table(256, quad(0, 0, 0));
  table[5] = quad(255, 255, 255);
  Surface image(10, 1, 8, table), mask(10, 1, 1, blackWhite());
  // Odd columns use the white entry 5; even columns use their own index, which is never 5 and so
  // black.
  for (int x = 0; x < 10; ++x) image.set(x, 0, x % 2 ? 5 : std::uint32_t(x));
  bitBlt(mask.dc, 0, 0, 10, 1, image.dc, 0, 0, rop::SrcCopy);
  EXPECT_EQ(rowOf(mask), (std::vector<std::uint32_t>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

}  // namespace

namespace {

TEST(Clipping, HugeExtentsStayExact) {
  Surface src(4, 1, 32), dst(3, 1, 32);
  fillWithPositions(src);
  // 2^31 - 1 destination columns from 4 source columns: the first three pick column 0.
  EXPECT_TRUE(stretchBlt(dst.dc, 0, 0, INT32_MAX, 1, src.dc, 0, 0, 4, 1, rop::SrcCopy));
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{0, 0, 0}));
  // The end of a huge stretch placed so that its last columns land on the bitmap.
  EXPECT_TRUE(stretchBlt(dst.dc, -(INT32_MAX - 3), 0, INT32_MAX, 1, src.dc, 0, 0, 4, 1, rop::SrcCopy));
  EXPECT_EQ(rowOf(dst), (std::vector<std::uint32_t>{3, 3, 3}));
}

}  // namespace
