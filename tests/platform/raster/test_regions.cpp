// Regions: combination as pixel sets, disjoint rectangles, filling through a brush.
#include <gtest/gtest.h>

#include "platform/raster/raster.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::Surface;

namespace {

// Owning each region means it is freed even when an ASSERT leaves the test early.
struct RegionPtr {
  explicit RegionPtr(Region* r) : r(r) {}
  ~RegionPtr() { deleteObject(r); }
  Region* r;
};

bool inside(const Rect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// The sum equals the pixel count only when no two rectangles overlap.
long area(const Region& rgn) {
  long total = 0;
  for (const Rect& r : rgn.rects()) total += long(r.right - r.left) * (r.bottom - r.top);
  return total;
}

struct CombineCase {
  RegionCombine op;
  // keep gives the expected membership of a pixel from its membership in A and in B.
  bool (*keep)(bool, bool);
};

class Combine : public ::testing::TestWithParam<CombineCase> {};

TEST_P(Combine, EqualsTheSetOperationPixelByPixel) {
  const CombineCase c = GetParam();
  // A is two rectangles, B one crossing both.
  const Rect a1{0, 0, 6, 4}, a2{8, 2, 12, 9}, b1{3, 1, 10, 7};
  // out starts empty, and each combine replaces its contents.
  RegionPtr a(createRectRegion(a1)), a2r(createRectRegion(a2)), b(createRectRegion(b1)), out(createRectRegion({}));
  // The destination may also be a source, combining in place.
  ASSERT_TRUE(combineRegion(a.r, a.r, a2r.r, RegionCombine::Or));
  ASSERT_TRUE(combineRegion(out.r, a.r, b.r, c.op));
  long count = 0;
  // The scan reaches one pixel past every rectangle edge, so stray pixels outside would also be
  // caught.
  for (int y = -1; y < 11; ++y) {
    for (int x = -1; x < 14; ++x) {
      const bool want = c.keep(inside(a1, x, y) || inside(a2, x, y), inside(b1, x, y));
      ASSERT_EQ(out.r->contains(x, y), want) << x << "," << y;
      count += want;
    }
  }
  EXPECT_EQ(area(*out.r), count) << "the rectangles are disjoint";
}

INSTANTIATE_TEST_SUITE_P(
    Ops, Combine,
    ::testing::Values(CombineCase{RegionCombine::And, [](bool a, bool b) { return a && b; }},
                      CombineCase{RegionCombine::Or, [](bool a, bool b) { return a || b; }},
                      CombineCase{RegionCombine::Xor, [](bool a, bool b) { return a != b; }},
                      CombineCase{RegionCombine::Diff, [](bool a, bool b) { return a && !b; }},
                      CombineCase{RegionCombine::Copy, [](bool a, bool) { return a; }}));

// The 10 × 8 = 80 pixels minus the 5 × 2 = 10 inner pixels leave 70. The frame splits into bands
// above, left of, right of and below the hole.
TEST(Region, WholeMinusInnerIsAFrameOfFourRectangles) {
  RegionPtr whole(createRectRegion({0, 0, 10, 8})), inner(createRectRegion({2, 3, 7, 5}));
  ASSERT_TRUE(combineRegion(whole.r, whole.r, inner.r, RegionCombine::Diff));
  EXPECT_EQ(whole.r->rects().size(), 4u);
  EXPECT_EQ(area(*whole.r), 80 - 10);
  // A null source makes the combine fail.
  EXPECT_FALSE(combineRegion(whole.r, whole.r, nullptr, RegionCombine::Diff));
}

TEST(Region, FillsOnlyItsPixelsThroughTheBrushOrigin) {
  RegionPtr frame(createRectRegion({0, 0, 9, 9})), hole(createRectRegion({2, 2, 7, 7}));
  combineRegion(frame.r, frame.r, hole.r, RegionCombine::Diff);
  Brush* hatch = createHatchBrush(HatchStyle::Cross, rgb(255, 0, 0));
  Surface viaRegion(9, 9, 32), whole(9, 9, 32);
  for (Surface* s : {&viaRegion, &whole}) {
    s->fill(0x123456);
    s->dc->setBrushOrigin({1, 2});
  }
  // The hatch lines up with the brush origin, not the region's bounds, so each region pixel must
  // match a plain fill of the whole square.
  ASSERT_TRUE(fillRegion(viaRegion.dc, frame.r, hatch));
  fillRect(whole.dc, {0, 0, 9, 9}, hatch);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(viaRegion.get(x, y), frame.r->contains(x, y) ? whole.get(x, y) : 0x123456u) << x << "," << y;
  deleteObject(hatch);
}

TEST(Region, EmptyAndReversedRectangles) {
  // A zero-width rectangle gives no rectangles. Swapped corners are put in order, becoming
  // {1,1,4,3}.
  RegionPtr empty(createRectRegion({5, 5, 5, 9})), reversed(createRectRegion({4, 3, 1, 1}));
  EXPECT_TRUE(empty.r->rects().empty());
  ASSERT_EQ(reversed.r->rects().size(), 1u);
  EXPECT_EQ(reversed.r->rects()[0], (Rect{1, 1, 4, 3}));
}

}  // namespace
