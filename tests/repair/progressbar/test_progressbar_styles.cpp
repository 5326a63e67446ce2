// The drawing styles, pixel by pixel on the repair window's 313 x 20 bar, and one golden
// picture per style (and per orientation where it applies) compared pixel for pixel.
//
// To make the golden pictures again after a deliberate change of the drawing, run the
// test with KESTRAVA_WRITE_GOLDEN set to a folder; it writes them there and fails.
#include <gtest/gtest.h>

#include <QPixmap>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/repair/progressbar/ProgressBarTestSupport.h"
#include "tests/support/BmpBytes.h"

using bartest::Bar;
using bartest::kGreen;
using bartest::xrgb;

namespace {

// kWhite and kBlack are already in the surface's 0x00RRGGBB order. lighten turns LightenColor's
// control-order result around with xrgb, so all three compare directly with Bar::at.
const std::uint32_t kWhite = 0xFFFFFF, kBlack = 0;
std::uint32_t lighten(int a) { return xrgb(XP_ProgressBar::LightenColor(kGreen, a)); }

// A square 32-bpp picture from its pixels (0x00RRGGBB), row by row from the top.
raster::PicturePtr squarePicture(int side, const std::vector<std::uint32_t>& pixels) {
  // A negative height makes the bitmap top-down, so pixels[0] is the top-left pixel. The copy
  // takes pixels.size() x 4 bytes, so the vector must hold side x side entries to fill the
  // picture.
  raster::BitmapInfoHeader header;
  header.width = side;
  header.height = -side;
  header.bitCount = 32;
  std::uint8_t* bits = nullptr;
  raster::Bitmap* bitmap = raster::createDIBSection(header, {}, &bits);
  std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return std::make_shared<raster::Picture>(bitmap);
}

// ---- styles 0, 1 and 2 ----

struct BarEndCase {
  int style, percent, right;
};
void PrintTo(const BarEndCase& c, std::ostream* os) { *os << "style " << c.style << " at " << c.percent << "%"; }

class BarEnd : public ::testing::TestWithParam<BarEndCase> {};

// The right edge moves in whole chunks, so nearby percents share it: 0 and 1 give 12, 10 and 12
// give 35, and 49 and 50 give 155. Style 1 at 50 % ends at 161, style 10 ends like style 1, -20
// ends like 0, and 100 gives 315, past the 313-column width.
TEST_P(BarEnd, FallsOnWholeChunks) {
  const BarEndCase c = GetParam();
  Bar b;
  b.draw(c.style, c.percent);
  EXPECT_EQ(b.bar->BarRect().right, c.right);
  EXPECT_EQ(b.bar->ClientRect().left, 0) << "the left edge moves back at the end of each draw";
}

INSTANTIATE_TEST_SUITE_P(ProgressBar, BarEnd,
                         ::testing::Values(BarEndCase{0, 0, 12}, BarEndCase{0, 1, 12}, BarEndCase{0, 10, 35},
                                           BarEndCase{0, 12, 35}, BarEndCase{0, 49, 155}, BarEndCase{0, 50, 155},
                                           BarEndCase{0, 98, 307}, BarEndCase{0, 100, 315}, BarEndCase{1, 50, 161},
                                           BarEndCase{10, 50, 161}, BarEndCase{0, -20, 12}));

// On the default style at 50 %, chunks of six green columns (4 to 9, 12 to 17) alternate with two
// white ones (10 to 11, 18 to 19), a pitch of 8. Columns 146 to 147 are a gap inside the bar.
TEST(Chunks, SixPixelChunksWithTwoPixelWhiteGaps) {
  Bar b;
  b.percent(50);
  for (int x = 4; x <= 9; ++x) EXPECT_EQ(b.at(x, 10), xrgb(kGreen)) << x;
  for (int x : {10, 11, 18, 19, 146, 147}) EXPECT_EQ(b.at(x, 10), kWhite) << x;
  for (int x = 12; x <= 17; ++x) EXPECT_EQ(b.at(x, 10), xrgb(kGreen)) << x;
  EXPECT_EQ(b.at(4, 3), lighten(150)) << "the shading starts light at the top";
  EXPECT_EQ(b.at(4, 16), lighten(150)) << "and ends light at the bottom";
  EXPECT_EQ(b.at(160, 10), kWhite) << "past the bar";
}

// Even at 0 % the first chunk, columns 4 to 9, is drawn, matching the shared right edge 12 of 0
// and 1 in BarEnd. Column 12, where a second chunk would start, stays white.
TEST(Chunks, ZeroPercentShowsOneChunk) {
  Bar b;
  b.percent(0);
  for (int x = 4; x <= 9; ++x) EXPECT_EQ(b.at(x, 10), xrgb(kGreen)) << x;
  EXPECT_EQ(b.at(10, 10), kWhite);
  EXPECT_EQ(b.at(12, 10), kWhite);
}

// At 100 % the last green column is 310; columns 311 and 312 are not green.
TEST(Chunks, AtFullTheBodyEndsAtColumn310) {
  Bar b;
  b.percent(100);
  EXPECT_EQ(b.at(310, 10), xrgb(kGreen));
  EXPECT_NE(b.at(311, 10), xrgb(kGreen));
}

// The corner pixel itself is white at all four corners. The listed neighbours fix the
// three-pixel-deep corner shading in each direction, so a mirrored or shifted edge shows up.
TEST(Frame, TheTwentyFourCornerPixels) {
  Bar b;
  b.percent(50);
  const int W = 313, H = 20;
  struct P {
    int x, y;
    std::uint32_t v;
  };
  // Written as the surface holds them: 0x00RRGGBB.
  const std::uint32_t A = 0xACABA6, B = 0xACABA7, C = 0x7F7E7D, D = 0x777777, S = 0xBEBEBE, R = 0x686868;
  const P corners[] = {
      {0, 0, kWhite}, {0, 1, A}, {0, 2, C}, {1, 0, B}, {1, 1, D}, {2, 0, C}, {2, 2, S},
      {0, H - 1, kWhite}, {1, H - 1, A}, {2, H - 1, C}, {0, H - 3, C}, {0, H - 2, B}, {1, H - 2, D},
      {W - 1, 0, kWhite}, {W - 1, 1, S}, {W - 1, 2, C}, {W - 2, 2, S}, {W - 2, 1, R},
      {W - 1, H - 1, kWhite}, {W - 1, H - 2, S}, {W - 1, H - 3, C}, {W - 2, H - 2, D}, {W - 2, H - 1, S},
      {W - 3, H - 1, C},
  };
  for (const P& p : corners) EXPECT_EQ(b.at(p.x, p.y), p.v) << p.x << "," << p.y;
  // Away from the corners the top edge runs 0x686868, 0xBEBEBE and 0xEFEFEF from the outside in,
  // and row H - 2 repeats 0xEFEFEF at the bottom.
  EXPECT_EQ(b.at(100, 0), R) << "the outermost ring";
  EXPECT_EQ(b.at(100, 1), S);
  EXPECT_EQ(b.at(100, 2), 0xEFEFEFu);
  EXPECT_EQ(b.at(100, H - 2), 0xEFEFEFu);
}

// Style 2 draws three blocks, each 10 columns wide and 12 apart from column 138. Each is shaded
// from lighten(220 - 40 i) at its left to lighten(200 - 40 i) at its right, so the first block is
// the lightest, and the blocks cover rows 3 to 17.
TEST(Blocks, StyleTwoDrawsThreeBlocksTrailingTheBar) {
  Bar b;
  b.bar->Scrolling(2);
  b.percent(50);
  const int starts[] = {138, 150, 162};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.at(starts[i], 5), lighten(220 - 40 * i)) << i;
    EXPECT_EQ(b.at(starts[i] + 9, 5), lighten(200 - 40 * i)) << i;
    EXPECT_EQ(b.at(starts[i] - 1, 5), kWhite) << i;
    EXPECT_EQ(b.at(starts[i] + 10, 5), kWhite) << i;
    EXPECT_EQ(b.at(starts[i], 17), lighten(220 - 40 * i)) << "rows 3 to H - 3";
    EXPECT_EQ(b.at(starts[i], 18), 0xEFEFEFu) << "the frame below";
  }
  EXPECT_EQ(b.at(100, 10), kWhite) << "nothing else of the bar is filled";
}

// At 0 % and at 100 % the blocks fall outside columns 3 to 309, so the inside stays white.
TEST(Blocks, AtZeroAndFullTheyLieOutside) {
  for (int p : {0, 100}) {
    Bar b;
    b.bar->Scrolling(2);
    b.percent(p);
    for (int x = 3; x < 310; ++x) ASSERT_EQ(b.at(x, 10), kWhite) << p << "% column " << x;
  }
}

// Bar(20, 120) builds a tall control. With orientation 1 the chunk gaps run across as two-row
// bands instead of two-column ones.
TEST(Vertical, ChunkGapsAreTwoRowsHighFromColumnThree) {
  Bar b(20, 120);
  b.bar->Orientation(1);
  b.percent(100);
  const int H = 120;
  // The first gap (rows H - 2 and H - 1) lies under the frame; the next is 8 rows up.
  for (int x = 3; x <= 16; ++x) {
    EXPECT_EQ(b.at(x, H - 10), kWhite) << x;
    EXPECT_EQ(b.at(x, H - 9), kWhite) << x;
  }
  EXPECT_EQ(b.at(10, H - 11), xrgb(kGreen));
  EXPECT_EQ(b.at(10, H - 8), xrgb(kGreen));
  EXPECT_EQ(b.at(4, H - 20), lighten(150)) << "the shading runs across, light at the left";
}

TEST(Vertical, TheBarGrowsUpwards) {
  Bar b(20, 120);
  b.bar->Orientation(1);
  b.percent(49);
  // Fraction 1 - 49/98 = 0.5: the top at row 60, a whole number of pitches above the bottom.
  EXPECT_EQ(b.bar->BarRect().top, 64);
  EXPECT_EQ(b.at(10, 66), xrgb(kGreen));
  EXPECT_EQ(b.at(10, 40), kWhite);
}

// With style 4 the orientation changes nothing: the two whole buffers must match.
TEST(Vertical, StylesThreeToNineStayHorizontal) {
  Bar a, b;
  a.bar->Scrolling(4);
  b.bar->Scrolling(4);
  b.bar->Orientation(1);
  a.percent(60);
  b.percent(60);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 313; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y));
}

// ---- styles 3 to 9 ----

struct ReachCase {
  // name labels the generated test. colour is a plain function pointer, which a lambda without
  // captures converts to, so each expected colour is computed when its case runs.
  const char* name;
  int style, percent;
  int lastColumn;  // of the bar's fill on row 10
  std::uint32_t (*colour)();
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class Reach : public ::testing::TestWithParam<ReachCase> {};

// The last column must hold the colour, and unless it is 312, the control's last column, the next
// one must differ.
TEST_P(Reach, TheBarEndsWhereItsFormulaSays) {
  const ReachCase c = GetParam();
  Bar b;
  b.draw(c.style, c.percent);
  EXPECT_EQ(b.at(c.lastColumn, 10), c.colour());
  if (c.lastColumn + 1 < 313) {
    EXPECT_NE(b.at(c.lastColumn + 1, 10), c.colour());
  }
}

// Flat style 3 reaches column 312 at 100 % and 155 at 50 %. Etched style 4 stops at 311, and dark
// style 6 at 310, its fill a lightened blend of kGreen with black.
INSTANTIATE_TEST_SUITE_P(
    ProgressBar, Reach,
    ::testing::Values(
        ReachCase{"flat", 3, 100, 312, [] { return lighten(180); }},
        ReachCase{"flatHalf", 3, 50, 155, [] { return lighten(180); }},
        ReachCase{"etched", 4, 100, 311, [] { return lighten(200); }},
        ReachCase{"dark", 6, 100, 310,
                  [] {
                    return xrgb(XP_ProgressBar::LightenColor(XP_ProgressBar::BlendColor(kGreen, 0, 100), 10));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// In style 5 at 100 % the bar ends at 310, and that column holds the divider in lighten(25) from
// row 2 to row 17 only.
TEST(Track, TheDividerStandsAtPOver101) {
  Bar b;
  b.bar->Scrolling(5);
  b.percent(100);
  EXPECT_EQ(b.bar->BarRect().right, 310);
  for (int y = 2; y <= 17; ++y) EXPECT_EQ(b.at(310, y), lighten(25)) << y;
  EXPECT_NE(b.at(310, 18), lighten(25));
  EXPECT_EQ(b.at(0, 0), lighten(10)) << "the frame";
  EXPECT_EQ(b.at(305, 2), xrgb(kGreen)) << "the track starts in C at row 2";
  EXPECT_EQ(b.at(3, 3), lighten(250)) << "the bar starts light";
}

// Style 6 draws its frame in kGreen blended at 200 with black, and the empty track black rather
// than white.
TEST(Dark, BlackBackgroundAndFrame) {
  Bar b;
  b.bar->Scrolling(6);
  b.percent(0);
  EXPECT_EQ(b.at(0, 0), xrgb(XP_ProgressBar::BlendColor(kGreen, 0, 200)));
  EXPECT_EQ(b.at(200, 10), kBlack);
}

// Style 9 at 100 % ends the bar at column 309, which the checks below use as a column showing only
// the track.
TEST(Metallic, HalfHeightIsEightForTwentyRows) {
  Bar b;
  b.bar->Scrolling(9);
  b.percent(100);
  EXPECT_EQ(b.bar->BarRect().right, 309);
  const std::uint32_t silver = 0xC0C0C0;
  // The upper track shades white to silver over rows 2 to 10; the lower one is silver
  // from row 8 to 16. At column 309 (past the bar's gradients) only the track shows.
  // (Row 2 is under the frame's light line.)
  EXPECT_EQ(b.at(309, 2), 0xEFEFEFu);
  EXPECT_EQ(b.at(309, 3), 0xF7F7F7u) << "255 - 63/8: 247.125";
  EXPECT_EQ(b.at(309, 7), 0xD8D8D8u) << "255 - 5 x 63/8: 215.625";
  for (int y = 8; y <= 16; ++y) EXPECT_EQ(b.at(309, y), silver) << y;
  EXPECT_EQ(b.at(5, 8), xrgb(XP_ProgressBar::BlendColor(kGreen, 0, 190))) << "the lower bar from row h";
  EXPECT_EQ(b.at(5, 16), xrgb(kGreen));
  EXPECT_EQ(b.at(0, 0), kWhite) << "inside the frame of styles 0 to 2";
}

TEST(Hatched, TheHatchStandsOnItsBackgroundUntilTextWasDrawn) {
  Bar b;
  b.bar->BrushStyle(0);  // horizontal lines every 8 rows: rows 0 and 8 of the pattern
  b.bar->Scrolling(7);
  b.percent(50);
  EXPECT_EQ(b.at(50, 8), xrgb(kGreen)) << "a hatch line";
  EXPECT_EQ(b.at(50, 9), lighten(140)) << "on the opaque background";
  // Turning the text on and off redraws twice. Afterwards the hatch line remains, but the rows
  // between show white, because drawing the text left the background transparent.
  b.bar->ShowText(true);
  b.bar->ShowText(false);
  EXPECT_EQ(b.at(50, 8), xrgb(kGreen));
  EXPECT_EQ(b.at(50, 9), kWhite) << "the text left the context transparent for good";
}

// Without an image style 8 fills nothing. Setting one redraws at once and tiles the 2 x 2 picture
// from column 2 and row 2, so (2, 2) is red and (3, 2) blue. The fill ends at column 156, inside a
// 0x808080 outer border.
TEST(Picture, StyleEightFillsWithThePicturePattern) {
  Bar b;
  b.bar->Scrolling(8);
  b.percent(50);
  EXPECT_EQ(b.at(50, 10), kWhite) << "without a picture only the edge";
  const std::uint32_t red = 0xFF0000, blue = 0x0000FF;
  b.bar->Image(squarePicture(2, {red, blue, blue, red}));
  EXPECT_EQ(b.bar->BarRect().right, 155);
  EXPECT_EQ(b.at(2, 2), red);
  EXPECT_EQ(b.at(3, 2), blue);
  EXPECT_EQ(b.at(156, 17), blue) << "width x from column 2";
  EXPECT_EQ(b.at(157, 17), kWhite);
  EXPECT_EQ(b.at(0, 0), 0x808080u) << "the sunken outer border";
  EXPECT_EQ(b.at(312, 19), kWhite);
}

// ---- the text ----

// The columns that hold colour v in some row.
std::vector<int> columnsWith(const Bar& b, std::uint32_t v) {
  // The inner loop stops at the first matching row, so each column is listed once and in ascending
  // order; front() and back() then give the leftmost and rightmost.
  std::vector<int> cols;
  for (int x = 0; x < 313; ++x)
    for (int y = 0; y < 20; ++y)
      if (b.at(x, y) == v) {
        cols.push_back(x);
        break;
      }
  return cols;
}

// Percent 9, then 10, then 9 again checks that the rectangle is recomputed when the text grows and
// when it shrinks. A sum within 1 of the width or height allows one odd leftover pixel.
TEST(Text, ThePercentageIsCentred) {
  Bar b;
  b.bar->ShowText(true);
  for (int p : {9, 10, 9}) {
    b.percent(p);
    const raster::Rect r = b.bar->TextRect();
    EXPECT_LE(std::abs((r.left + r.right) - 313), 1) << p;
    EXPECT_LE(std::abs((r.top + r.bottom) - 20), 1) << p;
  }
  Bar nine, ten;
  nine.bar->ShowText(true);
  ten.bar->ShowText(true);
  nine.percent(9);
  ten.percent(10);
  EXPECT_LT(ten.bar->TextRect().left, nine.bar->TextRect().left) << "a longer text starts further left";
}

// With style 1 at 10 %, every black column lies inside TextRect, so the black comes only from the
// text.
TEST(Text, DrawnInBlackWithinItsRectangle) {
  Bar b;
  b.bar->Scrolling(1);
  b.bar->ShowText(true);
  b.percent(10);
  const raster::Rect r = b.bar->TextRect();
  const std::vector<int> black = columnsWith(b, kBlack);
  ASSERT_FALSE(black.empty());
  EXPECT_GE(black.front(), r.left);
  EXPECT_LT(black.back(), r.right);
}

// The style 2 text does not depend on the percent: the same rectangle and the same black pixels at
// 0 % and 90 %.
TEST(Text, StyleTwoReadsSearching) {
  Bar a, b;
  a.bar->Scrolling(2);
  b.bar->Scrolling(2);
  a.bar->ShowText(true);
  b.bar->ShowText(true);
  a.percent(0);
  b.percent(90);
  // The blocks lie outside at 0 % and to the right at 90 %; the text is the same.
  const raster::Rect ra = a.bar->TextRect(), rb = b.bar->TextRect();
  EXPECT_EQ(ra, rb);
  for (int y = ra.top; y < ra.bottom; ++y)
    for (int x = ra.left; x < ra.right; ++x) ASSERT_EQ(a.at(x, y) == kBlack, b.at(x, y) == kBlack) << x << "," << y;
}

// In style 6 the text is drawn twice: in lighten(80) where it lies over the bar and in silver
// beside it.
TEST(Text, StyleSixIsSilverBesideTheBarAndLightOverIt) {
  const std::uint32_t silver = 0xC0C0C0, over = lighten(80);
  Bar b;
  b.bar->Scrolling(6);
  b.bar->ShowText(true);
  b.percent(50);
  const raster::Rect r = b.bar->TextRect();
  const std::vector<int> light = columnsWith(b, over), grey = columnsWith(b, silver);
  ASSERT_FALSE(light.empty());
  ASSERT_FALSE(grey.empty());
  EXPECT_LT(light.back(), 156) << "only the part over the bar: up to round(p / 100 x W)";
  EXPECT_GE(grey.back(), 156);
  EXPECT_EQ(r.right, 156) << "the second drawing's rectangle ends at the bar (156.5 rounds to even)";
  b.percent(100);
  EXPECT_TRUE(columnsWith(b, silver).empty()) << "once the bar passed the whole text only the second colour";
  EXPECT_FALSE(columnsWith(b, over).empty());
}

// At 0 % the style 9 text shows black on the empty track. At 100 % no black remains, so the text
// over the bar is not drawn in black.
TEST(Text, StyleNineIsWhiteOverTheBar) {
  Bar b;
  b.bar->Scrolling(9);
  b.bar->ShowText(true);
  b.percent(0);
  EXPECT_FALSE(columnsWith(b, kBlack).empty());
  b.percent(100);
  EXPECT_TRUE(columnsWith(b, kBlack).empty());
}

// ---- the screen ----

TEST(Screen, TheWidgetShowsTheBufferAsItIs) {
  // grab renders the widget. Converting to RGB32 and masking off the alpha byte gives the same
  // 0x00RRGGBB layout as Bar::at.
  Bar b;
  b.bar->Scrolling(5);
  b.bar->ShowText(true);
  b.percent(37);
  const QImage shown = b.bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(313, 20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 313; ++x) ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, b.at(x, y)) << x << "," << y;
}

// ---- golden pictures ----

struct GoldenCase {
  // width and height let the vertical cases use a 40 x 120 control.
  const char* name;
  int style, orientation, width, height;
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// A 24-bit bottom-up bitmap file of the buffer's client area.
void writeBmp(const std::string& path, const Bar& b, int w, int h) {
  // Each row of the file is padded to a multiple of four bytes: 313 x 3 = 939 becomes 940.
  const int stride = (w * 3 + 3) / 4 * 4;
  testbmp::BmpSpec spec{.width = w, .height = h, .bpp = 24};
  spec.pixels.assign(std::size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    // The file stores the bottom row first, so top row y goes to file row h - 1 - y, and each
    // pixel is written blue, green, red from the low byte up.
    std::uint8_t* row = spec.pixels.data() + std::size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = b.at(x, y);
      row[3 * x] = std::uint8_t(v);
      row[3 * x + 1] = std::uint8_t(v >> 8);
      row[3 * x + 2] = std::uint8_t(v >> 16);
    }
  }
  const std::vector<std::uint8_t> f = testbmp::makeBmp(spec);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

// Colour, style, orientation, a 2 x 2 picture for style 8, a cross hatch for style 7,
// 50 % and then the text: the last draw is the only one with text.
TEST_P(Golden, MatchesItsPicturePixelForPixel) {
  const GoldenCase c = GetParam();
  Bar b(c.width, c.height);
  b.bar->BrushStyle(4);
  b.bar->Orientation(c.orientation);
  b.bar->Scrolling(c.style);
  if (c.style == 8) {
    std::vector<std::uint32_t> checker;
    // i % 4 is the column and i / 4 the row of a 4 x 4 picture. Halving both and taking the parity
    // of their sum gives 2 x 2 blocks alternating between the two colours.
    for (int i = 0; i < 16; ++i) checker.push_back(((i % 4) / 2 + (i / 4) / 2) % 2 ? 0xE07020 : 0x2070E0);
    b.bar->Image(squarePicture(4, checker));
  }
  b.percent(50);
  b.bar->ShowText(true);

  const std::string file = std::string(c.name) + ".bmp";
  // With the variable set, the current buffer is written and the test then fails, so a run that
  // writes pictures never passes.
  if (const char* out = std::getenv("KESTRAVA_WRITE_GOLDEN")) {
    writeBmp(std::string(out) + "/" + file, b, c.width, c.height);
    FAIL() << "wrote " << file;
  }
  raster::Bitmap* golden = raster::loadBitmapFile(std::string(KESTRAVA_GOLDEN_DIR) + "/" + file);
  // A missing or unreadable file gives nullptr and stops the case before any pixel is read.
  ASSERT_NE(golden, nullptr) << file;
  ASSERT_EQ(golden->width(), c.width);
  ASSERT_EQ(golden->height(), c.height);
  int differing = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // The golden picture is 24-bit, three bytes per pixel in blue, green, red order; they are
      // put back together as 0x00RRGGBB for comparison.
      const std::uint8_t* p = golden->row(y) + 3 * x;
      const std::uint32_t want = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
      // differing counts every mismatch, but only the first five are reported one by one.
      if (want != b.at(x, y) && differing++ < 5) ADD_FAILURE() << file << " differs at " << x << "," << y;
    }
  EXPECT_EQ(differing, 0);
  raster::deleteObject(golden);
}

INSTANTIATE_TEST_SUITE_P(
    ProgressBar, Golden,
    ::testing::Values(GoldenCase{"style0", 0, 0, 313, 20}, GoldenCase{"style1", 1, 0, 313, 20},
                      GoldenCase{"style2", 2, 0, 313, 20}, GoldenCase{"style3", 3, 0, 313, 20},
                      GoldenCase{"style4", 4, 0, 313, 20}, GoldenCase{"style5", 5, 0, 313, 20},
                      GoldenCase{"style6", 6, 0, 313, 20}, GoldenCase{"style7", 7, 0, 313, 20},
                      GoldenCase{"style8", 8, 0, 313, 20}, GoldenCase{"style9", 9, 0, 313, 20},
                      GoldenCase{"style0_vertical", 0, 1, 40, 120}, GoldenCase{"style1_vertical", 1, 1, 40, 120},
                      GoldenCase{"style2_vertical", 2, 1, 40, 120}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
