// Fonts, text measured and drawn on one line, clipping and the background mode.
#include <gtest/gtest.h>

#include <memory>

#include "platform/raster/text.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::Surface;

namespace {

// kInk and kBack are the pixel values the tests expect after prepare sets text colour rgb(0, 0,
// 255) and background rgb(0, 255, 0). kPaper matches neither, so a pixel still at kPaper was not
// touched by drawing.
constexpr std::uint32_t kPaper = 0x123456, kInk = 0x0000FF, kBack = 0x00FF00;

struct SelectedFont {
  SelectedFont(Surface& s, const LogFont& lf) : s(s), font(createFont(lf)), previous(s.dc->selectFont(font)) {}
  ~SelectedFont() {
    s.dc->selectFont(previous);
    deleteFont(font);
  }
  Surface& s;
  Font* font;
  Font* previous;
};

// A negative height asks for the em height rather than the cell height. For this font the metrics
// test expects a 13-pixel cell.
const LogFont kSmall{-11, 400, false, "MS Sans Serif"};

// Pixels of each value inside and outside r.
struct Counts {
  int ink = 0, back = 0, inkOutside = 0;
};
// Scans the whole surface, not just r, so ink that lands outside r is counted in inkOutside.
// Background pixels are counted wherever they are. r is half-open: its right and bottom edges are
// excluded.
Counts count(const Surface& s, const Rect& r) {
  Counts c;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const std::uint32_t v = s.get(x, y);
      if (v == kInk) (in ? c.ink : c.inkOutside)++;
      if (v == kBack) c.back++;
    }
  }
  return c;
}

void prepare(Surface& s, BkMode mode) {
  // Fills the whole surface first, so leftover pixels from an earlier draw cannot be mistaken for
  // ink or background.
  s.fill(kPaper);
  s.dc->setTextColor(rgb(0, 0, 255));
  s.dc->setBkColor(rgb(0, 255, 0));
  s.dc->setBkMode(mode);
}

TEST(Text, ExtentIsTheAdvanceAndTheFontHeight) {
  Surface s(1, 1, 32);
  // The constructor builds font from lf, selects it into the surface's context and keeps the font
  // it replaced. The destructor selects that previous font again before deleting its own, because
  // a font that is still selected is not deleted (see the Fonts tests). Members start in
  // declaration order, so s and font are set before selectFont runs.
  SelectedFont f(s, kSmall);
  Size empty, one, two;
  ASSERT_TRUE(getTextExtent(s.dc, "", empty));
  ASSERT_TRUE(getTextExtent(s.dc, "4", one));
  ASSERT_TRUE(getTextExtent(s.dc, "44", two));
  TextMetrics m;
  ASSERT_TRUE(getTextMetrics(s.dc, m));
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_EQ(m.height, 13) << "an 11-pixel em of the sans face";
  // An empty string still takes the font's full height, with zero width.
  EXPECT_EQ(empty, (Size{0, m.height}));
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(two.cx, 2 * one.cx) << "advances add up; nothing is kerned";
  EXPECT_EQ(one.cy, m.height);
}

// A positive height sizes the whole cell (ascent plus descent), so the measured height comes out
// within one pixel of 20.
TEST(Text, ACellHeightSizesTheWholeCell) {
  Surface s(1, 1, 32);
  SelectedFont f(s, LogFont{20, 400, false, "Arial"});
  TextMetrics m;
  ASSERT_TRUE(getTextMetrics(s.dc, m));
  EXPECT_NEAR(m.height, 20, 1);
}

TEST(Text, BoldIsWiderThanRegular) {
  Surface s(1, 1, 32);
  Size regular, bold;
  {
    SelectedFont f(s, kSmall);
    getTextExtent(s.dc, "Searching..", regular);
  }
  {
    SelectedFont f(s, LogFont{-11, 700, false, "MS Sans Serif"});
    getTextExtent(s.dc, "Searching..", bold);
  }
  EXPECT_GT(bold.cx, regular.cx);
}

TEST(Text, TransparentTextPaintsOnlyGlyphPixelsInTheTextColour) {
  Surface s(60, 20, 32);
  prepare(s, BkMode::Transparent);
  SelectedFont f(s, kSmall);
  const Rect r{5, 3, 55, 18};
  // drawText returns the height of what it drew. For one line of kSmall that is 13, the cell
  // height measured in the first test.
  EXPECT_EQ(drawText(s.dc, "45 %", r, dt::SingleLine), 13);
  const Counts c = count(s, r);
  EXPECT_GT(c.ink, 20);
  EXPECT_EQ(c.back, 0);
  EXPECT_EQ(c.inkOutside, 0);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const std::uint32_t v = s.get(x, y);
      // Every pixel must be exactly paper or ink, so glyph edges are not blended.
      EXPECT_TRUE(v == kPaper || v == kInk) << "one bit per pixel: no blended colours at " << x << "," << y;
    }
}

TEST(Text, OpaqueModeFillsTheTextCellInTheBackgroundColour) {
  Surface s(60, 20, 32);
  prepare(s, BkMode::Opaque);
  SelectedFont f(s, kSmall);
  Size size;
  getTextExtent(s.dc, "45 %", size);
  drawText(s.dc, "45 %", Rect{5, 3, 55, 18}, dt::SingleLine);
  // The text cell starts at the rectangle's top-left corner (5, 3) and has exactly the extent
  // measured before drawing. Every pixel inside it must be either glyph or background.
  const Counts c = count(s, Rect{5, 3, 5 + size.cx, 3 + size.cy});
  EXPECT_EQ(c.ink + c.back, size.cx * size.cy) << "the whole cell is text or background";
  EXPECT_EQ(c.inkOutside, 0);
  // The first pixel past the cell's right edge is still paper. Opaque mode fills only the text
  // cell, not the whole rectangle given to drawText.
  EXPECT_EQ(s.get(5 + size.cx, 3), kPaper);
}

TEST(Text, IsClippedToItsRectangleUnlessNoClip) {
  Surface a(60, 20, 32), b(60, 20, 32);
  prepare(a, BkMode::Transparent);
  prepare(b, BkMode::Transparent);
  SelectedFont fa(a, kSmall), fb(b, kSmall);
  // narrow is 7 pixels wide (5 to 12). Surface b below shows that "45 %" reaches past that width.
  const Rect narrow{5, 3, 12, 18};
  drawText(a.dc, "45 %", narrow, dt::SingleLine);
  drawText(b.dc, "45 %", narrow, dt::SingleLine | dt::NoClip);
  EXPECT_EQ(count(a, narrow).inkOutside, 0);
  EXPECT_GT(count(a, narrow).ink, 0);
  EXPECT_GT(count(b, narrow).inkOutside, 0);
  // The same ink count inside narrow on both surfaces shows that clipping only drops pixels and
  // does not move the text.
  EXPECT_EQ(count(a, narrow).ink, count(b, narrow).ink) << "clipping keeps the pixels inside as they are";
}

TEST(Text, TheSameTextGivesTheSamePixels) {
  Surface a(60, 20, 32), b(60, 20, 32);
  prepare(a, BkMode::Transparent);
  prepare(b, BkMode::Transparent);
  SelectedFont fa(a, kSmall), fb(b, kSmall);
  drawText(a.dc, "Searching..", Rect{0, 0, 60, 20}, dt::SingleLine);
  drawText(b.dc, "Searching..", Rect{0, 0, 60, 20}, dt::SingleLine);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(a.get(x, y), b.get(x, y)) << x << "," << y;
}

TEST(Text, APalettedSurfaceTakesTheNearestEntry) {
  // An 8-bit surface with a two-entry palette. The text colour rgb(0, 0, 255) is not one of the
  // entries, and the test expects glyph pixels to be written as index 1, the quad(0, 0, 250)
  // entry.
  Surface s(30, 16, 8, {rastertest::quad(255, 255, 255), rastertest::quad(0, 0, 250)});
  s.dc->setTextColor(rgb(0, 0, 255));
  s.dc->setBkMode(BkMode::Transparent);
  SelectedFont f(s, kSmall);
  drawText(s.dc, "8", Rect{0, 0, 30, 16}, dt::SingleLine);
  int ones = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 30; ++x) ones += s.get(x, y) == 1;
  EXPECT_GT(ones, 5);
}

TEST(Fonts, ASelectedFontIsNotDeletedUntilItsContextLetsGo) {
  Font* font = createFont(kSmall);
  {
    Surface s(1, 1, 32);
    // selectFont hands back the font the new context held before, its stock font.
    Font* stock = s.dc->selectFont(font);
    // The font is still selected here, so deleting it is refused. Once the surface goes away at
    // the end of the block, the same call succeeds.
    EXPECT_FALSE(deleteFont(font));
    EXPECT_FALSE(deleteFont(stock)) << "the stock font is never deleted";
    TextMetrics m;
    EXPECT_TRUE(getTextMetrics(s.dc, m));
  }
  EXPECT_TRUE(deleteFont(font));
  EXPECT_FALSE(deleteFont(nullptr));
}

TEST(Fonts, ANewContextHasTheStockFont) {
  Surface s(1, 1, 32);
  TextMetrics m;
  ASSERT_TRUE(getTextMetrics(s.dc, m));
  // With nothing selected, the metrics come from the stock font, which is about 16 pixels high.
  EXPECT_NEAR(m.height, 16, 1);
}

TEST(FontObjects, PointsBecomeAnEmHeightAt96Dpi) {
  FontObject f("MS Sans Serif", 8.25);
  ASSERT_NE(f.handle(), nullptr);
  EXPECT_EQ(f.handle(), f.handle()) << "made once";
  // 8.25 points at 96 dpi is 8.25 × 96 / 72 = 11 pixels, stored negative as an em height. 18
  // points gives 24. The third argument true gives weight 700.
  EXPECT_EQ(f.handle()->logFont().height, -11);
  EXPECT_EQ(f.handle()->logFont().faceName, "MS Sans Serif");
  FontObject big("Arial", 18, true);
  EXPECT_EQ(big.handle()->logFont().height, -24);
  EXPECT_EQ(big.handle()->logFont().weight, 700);
}

}  // namespace
