// Pens and lines with the end point excluded, single pixels, brush frames and 3-D edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raster/lines.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::Surface;

namespace {

// This is the same colour as kInkColor, written as the value a 32-bpp pixel reads back.
constexpr std::uint32_t kInk = 0x123456;  // as a 32-bpp pixel: red 0x12, green 0x34, blue 0x56
constexpr Color kInkColor = rgb(0x12, 0x34, 0x56);

char inkLetter(std::uint32_t v) { return v == kInk ? '#' : '.'; }

// The pixels of a surface as rows of letters, by default '#' for ink and '.' for the rest.
std::vector<std::string> picture(const Surface& s, char (*letter)(std::uint32_t) = inkLetter) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.height(); ++y) {
    std::string row;
    for (int x = 0; x < s.width(); ++x) row += letter(s.get(x, y));
    rows.push_back(row);
  }
  return rows;
}

struct LineCase {
  const char* name;
  Point from, to;
  std::vector<std::string> rows;
};
// gtest shows the case name in failure messages instead of dumping the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, PaintEveryPixelButTheEndPoint) {
  const LineCase& c = GetParam();
  Surface s(5, 4, 32);
  Pen* pen = createPen(PenStyle::Solid, 1, kInkColor);
  Pen* previous = s.dc->selectPen(pen);
  // A null pointer asks for no report of the previous position.
  ASSERT_TRUE(moveToEx(s.dc, c.from.x, c.from.y, nullptr));
  ASSERT_TRUE(lineTo(s.dc, c.to.x, c.to.y));
  EXPECT_EQ(picture(s), c.rows);
  EXPECT_EQ(s.dc->position(), c.to) << "the end point becomes the current position";
  // Putting the old pen back first matters, because a selected pen cannot be deleted.
  s.dc->selectPen(previous);
  EXPECT_TRUE(deletePen(pen));
}

// Each case paints from `from` up to the pixel before `to`. "left" stops at x = 1, and "shallow"
// paints (0,0), (1,0), (2,1) and (3,1). "clipped" starts and ends off the surface yet fills the
// row, and a zero-length line paints nothing.
INSTANTIATE_TEST_SUITE_P(
    Raster, Lines,
    ::testing::Values(LineCase{"right", {0, 1}, {4, 1}, {".....", "####.", ".....", "....."}},
                      LineCase{"left", {4, 1}, {0, 1}, {".....", ".####", ".....", "....."}},
                      LineCase{"down", {2, 0}, {2, 3}, {"..#..", "..#..", "..#..", "....."}},
                      LineCase{"up", {2, 3}, {2, 0}, {".....", "..#..", "..#..", "..#.."}},
                      LineCase{"diagonal", {0, 0}, {3, 3}, {"#....", ".#...", "..#..", "....."}},
                      LineCase{"shallow", {0, 0}, {4, 2}, {"##...", "..##.", ".....", "....."}},
                      LineCase{"clipped", {-3, 2}, {9, 2}, {".....", ".....", "#####", "....."}},
                      LineCase{"point", {1, 1}, {1, 1}, {".....", ".....", ".....", "....."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The default pen is black. x = 2 is the excluded end point and stays white.
TEST(Pens, ANewContextDrawsWithTheStockBlackPen) {
  Surface s(3, 1, 32);
  s.fill(0xFFFFFF);
  moveToEx(s.dc, 0, 0, nullptr);
  lineTo(s.dc, 2, 0);
  EXPECT_EQ(s.get(0, 0), 0u);
  EXPECT_EQ(s.get(1, 0), 0u);
  EXPECT_EQ(s.get(2, 0), 0xFFFFFFu);
}

// The position still moves to (3,0), beyond the surface.
TEST(Pens, ANullPenMovesWithoutPainting) {
  Surface s(3, 1, 32);
  Pen* pen = createPen(PenStyle::Null, 0, kInkColor);
  Pen* previous = s.dc->selectPen(pen);
  lineTo(s.dc, 3, 0);
  EXPECT_EQ(picture(s), std::vector<std::string>{"..."});
  EXPECT_EQ(s.dc->position(), (Point{3, 0}));
  s.dc->selectPen(previous);
  EXPECT_TRUE(deletePen(pen));
}

// Only the accepted styles at width 1 are made. Width 2, a negative width, and the other style
// value each give null.
TEST(Pens, OnlyOnePixelPensAreMade) {
  EXPECT_EQ(createPen(PenStyle::Solid, 2, 0), nullptr);
  EXPECT_EQ(createPen(PenStyle(1), 1, 0), nullptr);
  EXPECT_EQ(createPen(PenStyle::Solid, -1, 0), nullptr);
}

// While the context holds the pen, deletePen fails. selectPen(nullptr) returns null and leaves the
// pen selected.
TEST(Pens, ASelectedPenIsNotDeletedUntilItsContextLetsGo) {
  Pen* pen = createPen(PenStyle::Solid, 1, kInkColor);
  {
    Surface s(1, 1, 32);
    Pen* stock = s.dc->selectPen(pen);
    EXPECT_FALSE(deletePen(pen));
    EXPECT_FALSE(deletePen(stock)) << "the stock pen is never deleted";
    EXPECT_EQ(s.dc->selectPen(nullptr), nullptr);
    EXPECT_EQ(s.dc->pen(), pen);
  }
  // Destroying the surface released the pen, so it can be deleted now.
  EXPECT_TRUE(deletePen(pen)) << "a deleted context holds nothing";
  EXPECT_FALSE(deletePen(nullptr));
}

TEST(Pixels, SetPixelPaintsOnePixelAndClips) {
  Surface s(3, 2, 32);
  EXPECT_TRUE(setPixel(s.dc, 1, 1, kInkColor));
  // An off-surface pixel paints nothing but still reports success.
  EXPECT_TRUE(setPixel(s.dc, 7, -4, kInkColor));
  EXPECT_EQ(picture(s), (std::vector<std::string>{"...", ".#."}));
}

TEST(Frames, FrameRectPaintsTheBorderJustInside) {
  Surface s(6, 5, 32);
  Brush* brush = createSolidBrush(kInkColor);
  // A one-pixel border lies inside the half-open rectangle, on columns 1 and 4 and rows 1 and 4.
  EXPECT_TRUE(frameRect(s.dc, Rect{1, 1, 5, 5}, brush));
  EXPECT_EQ(picture(s), (std::vector<std::string>{"......", ".####.", ".#..#.", ".#..#.", ".####."}));
  EXPECT_TRUE(frameRect(s.dc, Rect{3, 3, 3, 4}, brush)) << "an empty rectangle frames nothing";
  EXPECT_FALSE(frameRect(s.dc, Rect{0, 0, 1, 1}, nullptr));
  deleteObject(brush);
}

// Edge rings of a 5 x 4 rectangle: letters name the colours (w white, g button shadow,
// l 3-D light, k black, '.' untouched).
char colourLetter(std::uint32_t v) {
  switch (v) {
    case 0xFFFFFF: return 'w';
    case 0x808080: return 'g';
    case 0xDFDFDF: return 'l';
    case 0x000000: return 'k';
    default: return '.';
  }
}

struct EdgeCase {
  const char* name;
  unsigned edges, sides;
  std::vector<std::string> rows;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, DrawTheirRingsInTheSystemColours) {
  const EdgeCase& c = GetParam();
  Surface s(5, 4, 32);
  // The fill colour has no letter, so any pixel drawEdge leaves alone shows as '.'.
  s.fill(0x123456);
  ASSERT_TRUE(drawEdge(s.dc, Rect{0, 0, 5, 4}, c.edges, c.sides));
  EXPECT_EQ(picture(s, colourLetter), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Raster, Edges,
    ::testing::Values(EdgeCase{"etched", edge::Etched, side::All, {"ggggw", "gwwgw", "ggggw", "wwwww"}},
                      EdgeCase{"bump", edge::Bump, side::All, {"llllk", "lkklk", "llllk", "kkkkk"}},
                      EdgeCase{"sunkenOuter", edge::SunkenOuter, side::All, {"ggggw", "g...w", "g...w", "wwwww"}},
                      EdgeCase{"raised", edge::Raised, side::All, {"llllk", "lwwgk", "lgggk", "kkkkk"}},
                      EdgeCase{"topLeftOnly", edge::SunkenOuter, side::Left | side::Top, {"gggg.", "g....", "g....", "....."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
