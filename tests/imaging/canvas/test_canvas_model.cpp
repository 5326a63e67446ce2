/*
 * Checks the canvas model's layout, scrolling, drag, view-to-image mapping, pointer choice and
 * painting, all without a window. Each test gives a model an image through DIB.Create, sets fit
 * mode, zoom and view size, and calls UpdateLayout before reading the drawn rectangle, scroll
 * ranges and scroll positions. Drags always go through MouseDown and then DragStep, which changes
 * the stored scroll position. Painting goes onto a memory raster context whose pixels are read
 * back. Most tests are tables of inputs and expected numbers that pin down the rounding rules.
 */
#include <gtest/gtest.h>

#include "imaging/canvas/ucCanvasModel.h"

using canvas::CanvasVariant;
using canvas::PaintGeometry;
using canvas::Pointer;
using canvas::ucCanvasModel;

namespace {

// A laid-out canvas: image of w x h (32 bpp) in a control of viewW x viewH.
void LayOut(ucCanvasModel& m, int w, int h, int viewW, int viewH, bool fit, int zoom = 1) {
  // ASSERT_TRUE in a void helper only returns from the helper, so a failed Create lets the calling
  // test go on with an empty image. The view size and UpdateLayout come last so the layout sees
  // the image, fit flag and zoom.
  ASSERT_TRUE(m.DIB.Create(w, h, 32));
  m.FitMode(fit);
  m.Zoom(zoom);
  m.SetViewSize(viewW, viewH);
  m.UpdateLayout();
}

// Gathers the four Drawn values so one EXPECT_EQ compares the whole rectangle, and the operator<<
// below prints it on failure.
struct Rect4 {
  int left, top, width, height;
  friend bool operator==(const Rect4&, const Rect4&) = default;
};
Rect4 Drawn(const ucCanvasModel& m) { return {m.DrawnLeft(), m.DrawnTop(), m.DrawnWidth(), m.DrawnHeight()}; }
std::ostream& operator<<(std::ostream& os, const Rect4& r) {
  return os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

}  // namespace

// Zoom(7) before each case keeps a stored 1 from being left over by the previous case. -2147483647
// checks that a large negative zoom is also stored as 1.
TEST(CanvasModel, ZoomOfZeroOrLessStoresOne) {
  ucCanvasModel m;
  for (int z : {0, -3, -2147483647}) {
    m.Zoom(7);
    m.Zoom(z);
    EXPECT_EQ(m.Zoom(), 1) << z;
  }
  m.Zoom(10);
  EXPECT_EQ(m.Zoom(), 10);
}

TEST(CanvasModel, DefaultsOfANewControl) {
  ucCanvasModel m;
  EXPECT_EQ(m.Zoom(), 1);
  EXPECT_EQ(m.WorkMode(), 0);
  EXPECT_FALSE(m.FitMode());
  // This default is the value that SystemBackColorIsTranslated paints as grey 171.
  EXPECT_EQ(m.BackColor(), 0x8000000Cu);
  EXPECT_FALSE(m.HasImage());
}

struct FitCase {
  int w, h, viewW, viewH;
  Rect4 drawn;
};

// Example 800x600 in 400x400: the ratios are 0.5 and 0.667, so the smaller one, 0.5, gives
// 400x300, and the top is (400 - 300) / 2 = 50. 640 wide in 50 gives 37.5 rows and in 150 gives
// 112.5, which round to 38 and 112: halves go to the even neighbour.
TEST(CanvasModel, FitModeShrinksBySmallerRatioAndNeverEnlarges) {
  const FitCase cases[] = {
      {100, 50, 400, 300, {150, 125, 100, 50}},  // fits: own size, centred
      {800, 600, 400, 400, {0, 50, 400, 300}},   // shrinks by the smaller ratio
      {640, 480, 50, 50, {0, 6, 50, 38}},        // 37.5 rounds to 38
      {640, 480, 150, 150, {0, 19, 150, 112}},   // 112.5 rounds to 112
      {400, 400, 300, 200, {50, 0, 200, 200}},   // taller ratio limits
      {312, 253, 312, 253, {0, 0, 312, 253}},    // exactly the control
  };
  for (const FitCase& c : cases) {
    ucCanvasModel m;
    LayOut(m, c.w, c.h, c.viewW, c.viewH, true);
    EXPECT_EQ(Drawn(m), c.drawn) << c.w << "x" << c.h << " in " << c.viewW << "x" << c.viewH;
  }
}

struct ZoomCase {
  int w, h, zoom, viewW, viewH;
  Rect4 drawn;
  int maxX, maxY, scrollX, scrollY;
};

// Second case: 1000 wide in 400 gives MaxX 1000 - 400 = 600 and a first scroll of 600 / 2 = 300,
// while 100 rows are centred at (300 - 100) / 2. Fourth: 400 drawn in 401 gives left (401 - 400) /
// 2 = 0 by integer division. Last: 30 rows in 29 give MaxY 1 and a centred scroll of 1 / 2 = 0.
TEST(CanvasModel, ZoomModeLayoutCentresOrScrolls) {
  const ZoomCase cases[] = {
      {100, 50, 1, 400, 300, {150, 125, 100, 50}, 0, 0, 0, 0},
      {1000, 100, 1, 400, 300, {0, 100, 400, 100}, 600, 0, 300, 0},
      {200, 100, 3, 400, 300, {0, 0, 400, 300}, 200, 0, 100, 0},
      {200, 100, 2, 401, 150, {0, 0, 400, 150}, 0, 50, 0, 25},
      {3, 3, 10, 31, 29, {0, 0, 30, 29}, 0, 1, 0, 0},
  };
  for (const ZoomCase& c : cases) {
    ucCanvasModel m;
    LayOut(m, c.w, c.h, c.viewW, c.viewH, false, c.zoom);
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " zoom " << c.zoom << " in " << c.viewW << "x"
                                      << c.viewH);
    EXPECT_EQ(Drawn(m), c.drawn);
    EXPECT_EQ(m.MaxX(), c.maxX);
    EXPECT_EQ(m.MaxY(), c.maxY);
    EXPECT_EQ(m.ScrollX(), c.scrollX);
    EXPECT_EQ(m.ScrollY(), c.scrollY);
  }
}

// On a new layout the scroll position is scaled by the ratio of the new range to the old one and
// truncated. When the old range was 0 there is nothing to scale, so the position is centred again:
// 200 / 2 = 100.
TEST(CanvasModel, NewLayoutKeepsTheRelativeScrollPosition) {
  ucCanvasModel m;
  LayOut(m, 1000, 100, 400, 300, false);
  EXPECT_EQ(m.MaxX(), 600);
  EXPECT_EQ(m.ScrollX(), 300);  // the first layout centres
  m.SetViewSize(500, 300);
  m.UpdateLayout();
  EXPECT_EQ(m.MaxX(), 500);
  EXPECT_EQ(m.ScrollX(), 250);  // 300 * 500 / 600

  // 251 of 500, then a range of 600: 251 * 600 / 500 = 301.2, truncated.
  m.MouseDown(true, 10, 10);
  // Drag from 10 to 9: 10 - 9 + 250 = 251.
  m.DragStep(9, 10);
  ASSERT_EQ(m.ScrollX(), 251);
  m.SetViewSize(400, 300);
  m.UpdateLayout();
  EXPECT_EQ(m.ScrollX(), 301);

  // A layout without a range, then one with: centred again.
  m.SetViewSize(1200, 300);
  m.UpdateLayout();
  EXPECT_EQ(m.MaxX(), 0);
  EXPECT_EQ(m.ScrollX(), 0);
  m.SetViewSize(800, 300);
  m.UpdateLayout();
  EXPECT_EQ(m.ScrollX(), 100);
}

// A fit layout leaves MaxX and ScrollX as the zoom layout left them, though the whole image is
// shown.
TEST(CanvasModel, FitModeLayoutKeepsTheScrollRanges) {
  ucCanvasModel m;
  LayOut(m, 1000, 1000, 400, 400, false);
  ASSERT_EQ(m.MaxX(), 600);
  m.FitMode(true);
  m.UpdateLayout();
  EXPECT_EQ(Drawn(m), (Rect4{0, 0, 400, 400}));
  EXPECT_EQ(m.MaxX(), 600);
  EXPECT_EQ(m.ScrollX(), 300);
  EXPECT_FALSE(m.Dragging());
}

TEST(CanvasModel, WithoutImageNothingIsDrawn) {
  ucCanvasModel m;
  m.SetViewSize(100, 100);
  m.UpdateLayout();
  EXPECT_EQ(m.DrawnWidth(), 0);
  EXPECT_EQ(m.DrawnHeight(), 0);
  // With no image both mappings give 0 for any input, negative ones included.
  EXPECT_EQ(m.ViewToImageX(50), 0);
  EXPECT_EQ(m.ViewToImageY(-50), 0);
}

struct DragCase {
  double toX, toY;
  int scrollX, scrollY;
  bool moved;
};

// Each step adds the last pointer position minus the new one to the scroll position and clamps it
// to 0..Max. DragStep returns true only when a position changed. Step four: 100 + 1000 + 310 =
// 1410, which clamps to 600.
TEST(CanvasModel, DragScrollFollowsThePointerAndClamps) {
  ucCanvasModel m;
  LayOut(m, 1000, 1000, 400, 400, false);  // ranges 600, scroll 300
  m.MouseDown(true, 100, 100);
  const DragCase steps[] = {
      {90, 100, 310, 300, true},    // 10 left raises scroll x by 10
      {90, 100, 310, 300, false},   // no change: no repaint, no Scroll
      {100, 120, 300, 280, true},   // right and down lower the positions
      {-1000, 120, 600, 280, true}, // stops at max x
      {-1100, 120, 600, 280, false},
      {0, 2000, 0, 0, true},        // stops at 0
  };
  for (const DragCase& s : steps) {
    bool moved = m.DragStep(s.toX, s.toY);
    SCOPED_TRACE(::testing::Message() << "to " << s.toX << "," << s.toY);
    EXPECT_EQ(moved, s.moved);
    EXPECT_EQ(m.ScrollX(), s.scrollX);
    EXPECT_EQ(m.ScrollY(), s.scrollY);
  }
}

// The pointer positions are rounded half to even, so one step may not move while the next one
// moves by 2.
TEST(CanvasModel, DragPositionsRoundHalfToEven) {
  ucCanvasModel m;
  LayOut(m, 1000, 1000, 400, 400, false);
  m.MouseDown(true, 100.5, 0);     // last x = 100
  EXPECT_TRUE(m.DragStep(90.5, 0));  // 100 - 90.5 + 300 = 309.5 -> 310
  EXPECT_EQ(m.ScrollX(), 310);
  EXPECT_FALSE(m.DragStep(89.5, 0));  // last x = 90: 90 - 89.5 + 310 = 310.5 -> 310
  EXPECT_EQ(m.ScrollX(), 310);
  EXPECT_TRUE(m.DragStep(88.5, 0));  // last x = 90 (89.5 -> 90): 311.5 -> 312
  EXPECT_EQ(m.ScrollX(), 312);
}

// WorkMode(0) is set again before MouseUp, so the last DragStep returns false because the drag has
// ended and not because of the mode.
TEST(CanvasModel, DragNeedsTheLeftButtonAndDragScrollMode) {
  ucCanvasModel m;
  LayOut(m, 1000, 1000, 400, 400, false);
  m.MouseDown(false, 100, 100);  // right button
  EXPECT_FALSE(m.Dragging());
  EXPECT_FALSE(m.DragStep(50, 50));

  m.WorkMode(1);
  m.MouseDown(true, 100, 100);
  EXPECT_TRUE(m.Dragging());  // set, but the step does nothing in custom-pointer mode
  EXPECT_FALSE(m.DragStep(50, 50));
  EXPECT_EQ(m.ScrollX(), 300);

  m.WorkMode(0);
  m.MouseUp();
  EXPECT_FALSE(m.Dragging());
  EXPECT_FALSE(m.DragStep(50, 50));
}

// Both ranges are 0 here, so the clamp holds the scroll at 0 and the step reports no change.
TEST(CanvasModel, SmallImageDoesNotScroll) {
  ucCanvasModel m;
  LayOut(m, 100, 50, 400, 300, false);
  m.MouseDown(true, 200, 150);
  EXPECT_FALSE(m.DragStep(150, 100));
  EXPECT_EQ(m.ScrollX(), 0);
  EXPECT_EQ(m.ScrollY(), 0);
}

// The ranges kept from the zoom layout, 600 wide, let the stored position move from 300 to 320 in
// fit mode.
TEST(CanvasModel, DragInFitModeMovesTheStoredPosition) {
  ucCanvasModel m;
  LayOut(m, 1000, 1000, 400, 400, false);
  m.FitMode(true);
  m.UpdateLayout();
  m.MouseDown(true, 100, 100);
  EXPECT_TRUE(m.DragStep(80, 100));
  EXPECT_EQ(m.ScrollX(), 320);
}

struct ViewCase {
  double x, y;
  int imageX, imageY;
};

// The view coordinate is first rounded half to even, then the drawn left is subtracted and the
// result is floor-divided by the zoom. For 99: (99 - 100) / 2 = -0.5, floored to -1. The result is
// not clamped to the image.
TEST(CanvasModel, ZoomModeViewToImageFloors) {
  ucCanvasModel m;
  LayOut(m, 100, 100, 400, 400, false, 2);  // drawn 200 x 200 at (100, 100)
  const ViewCase cases[] = {
      {99, 99, -1, -1},    // one pixel left of the image: floor, not truncation
      {100, 100, 0, 0},  {101, 101, 0, 0},  {102, 103, 1, 1},
      {300, 299, 100, 99},  // not clamped
      {0, 0, -50, -50},
      {101.5, 102.5, 1, 1},  // 101.5 -> 102, 102.5 -> 102
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(m.ViewToImageX(c.x), c.imageX) << c.x;
    EXPECT_EQ(m.ViewToImageY(c.y), c.imageY) << c.y;
  }
}

// The scroll position is added in image pixels: view 0 is image column 300.
TEST(CanvasModel, ZoomModeViewToImageAddsTheScrollPosition) {
  ucCanvasModel m;
  LayOut(m, 1000, 100, 400, 300, false);  // scroll x 300, drawn top 100
  EXPECT_EQ(m.ViewToImageX(0), 300);
  EXPECT_EQ(m.ViewToImageX(399), 699);
  EXPECT_EQ(m.ViewToImageY(100), 0);
  EXPECT_EQ(m.ViewToImageY(99), -1);
}

// The image is drawn at half size, so after rounding the view coordinate, the offset from the
// drawn origin doubles. 2.5 rounds to 2, giving 4; 3.5 rounds to 4, giving 8. y 350 gives (350 -
// 50) * 2 = 600.
TEST(CanvasModel, FitModeViewToImageScales) {
  ucCanvasModel m;
  LayOut(m, 800, 600, 400, 400, true);  // drawn 400 x 300 at (0, 50): half size
  const ViewCase cases[] = {
      {1, 50, 2, 0}, {0, 49, 0, -2}, {2.5, 350, 4, 600}, {3.5, 349, 8, 598}, {-1, 51, -2, 2},
  };
  for (const ViewCase& c : cases) {
    EXPECT_EQ(m.ViewToImageX(c.x), c.imageX) << c.x;
    EXPECT_EQ(m.ViewToImageY(c.y), c.imageY) << c.y;
  }
}

struct PointerCase {
  int workMode;
  bool userIcon, fit, scrollable, editor;
  Pointer expected;
};

// Modes 1 and 2 show the user icon, or leave the pointer alone when there is none. Mode 0 shows
// SizeAll in the converter or Hand in the editor, but only when the image can scroll and fit mode
// is off. FitMode is set after the layout without a new UpdateLayout, so the ranges are still
// there, and the fit case still gives Default.
TEST(CanvasModel, PointerChoice) {
  const PointerCase cases[] = {
      {1, false, false, true, false, Pointer::Unchanged},
      {1, true, false, true, false, Pointer::Custom},
      {2, true, true, false, true, Pointer::Custom},
      {0, true, false, true, false, Pointer::SizeAll},
      {0, false, false, false, false, Pointer::Default},
      {0, false, true, true, false, Pointer::Default},  // fit mode never shows the drag pointer
      {0, true, false, true, true, Pointer::Hand},
      {0, false, false, false, true, Pointer::Default},
  };
  for (const PointerCase& c : cases) {
    ucCanvasModel m(c.editor ? CanvasVariant::Editor() : CanvasVariant::Converter());
    // A width of 1000 in a 400-wide view gives a scroll range; 10 gives none.
    LayOut(m, c.scrollable ? 1000 : 10, 10, 400, 300, false);
    m.FitMode(c.fit);
    m.WorkMode(c.workMode);
    EXPECT_EQ(m.UpdatePointer(c.userIcon), c.expected)
        << "work mode " << c.workMode << " icon " << c.userIcon << " fit " << c.fit << " editor " << c.editor;
  }
}

// The first four values are the destination rectangle and the last four the source, as both cases
// show. Zoom 3 makes 600x30 in 400x300, with MaxX 200 and the first scroll at 100. Dragging from 0
// to 93 gives 0 - 93 + 100 = 7.
TEST(CanvasModel, PaintGeometryCopiesOnlyTheVisiblePart) {
  ucCanvasModel m;
  LayOut(m, 200, 10, 400, 300, false, 3);  // max x 200, scroll x 100; 30 rows tall, centred
  m.MouseDown(true, 0, 0);
  ASSERT_TRUE(m.DragStep(93, 0));
  ASSERT_EQ(m.ScrollX(), 7);
  // Source x 7 \ 3 = 2, destination x = 0 - 7 mod 3; 400 \ 3 + 2 source columns.
  EXPECT_EQ(m.Geometry(), (PaintGeometry{-1, 135, 405, 30, 2, 0, 135, 10}));

  m.FitMode(true);
  m.UpdateLayout();  // fits 200 x 10 at (100, 145)
  // The expected 405 is (133 + 2) * 3, the destination width of the 135 copied columns.
  EXPECT_EQ(m.Geometry(), (PaintGeometry{100, 145, 200, 10, 0, 0, 200, 10}));
}

// ---- painting onto a raster context ----

namespace {

// Pixels are read as blue, green, red bytes, 4 per pixel, from the bitmap selected into the memory
// context. The destructor deletes the context before the bitmap.
struct Surface {
  raster::DC* dc = raster::createMemoryDC();
  raster::Bitmap* bitmap;
  Surface(int w, int h) : bitmap(raster::createCompatibleBitmap(w, h)) { dc->selectBitmap(bitmap); }
  ~Surface() {
    raster::deleteObject(dc);
    raster::deleteObject(bitmap);
  }
  raster::Color At(int x, int y) const {
    const std::uint8_t* p = bitmap->row(y) + x * 4;
    return raster::rgb(p[2], p[1], p[0]);
  }
};

// Pixel (x, y) of the image gets red x * 10, green y * 10, blue 200.
void FillGradient(cDIB& dib) {
  // Each channel is the coordinate times 10 in 8 bits, so it stays exact only up to coordinate 25.
  // The images here are at most 20 wide.
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  for (int y = 0; y < view.rows; ++y)
    for (int x = 0; x < view.columns; ++x) view(x, y) = {200, std::uint8_t(y * 10), std::uint8_t(x * 10), 0};
}

raster::Color ImageColor(int x, int y) { return raster::rgb(std::uint8_t(x * 10), std::uint8_t(y * 10), 200); }

}  // namespace

// Zoom 2 draws the 4x2 image as 8x4, centred at ((10 - 8) / 2, (6 - 4) / 2) = (1, 1). Each image
// pixel covers 2x2 view pixels, hence (x - 1) / 2.
TEST(CanvasModel, PaintsTheImageAndTheBackgroundAround) {
  const raster::Color back = raster::rgb(0, 128, 255);
  ucCanvasModel m;
  LayOut(m, 4, 2, 10, 6, false, 2);  // drawn 8 x 4 at (1, 1)
  FillGradient(m.DIB);
  m.BackColor(back);
  Surface s(10, 6);
  m.PaintView(s.dc);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 1 && x < 9 && y >= 1 && y < 5;
      EXPECT_EQ(s.At(x, y), inside ? ImageColor((x - 1) / 2, (y - 1) / 2) : back) << x << "," << y;
    }
}

// 40x4 drawn in 9x4 gives MaxX 31 and a first scroll of 15. Dragging from 0 to 8 gives 0 - 8 + 15
// = 7, so view column x shows image column (x + 7) / 2.
TEST(CanvasModel, PaintsTheScrolledPartWhenZoomed) {
  ucCanvasModel m;
  LayOut(m, 20, 2, 9, 4, false, 2);  // max x 31, drawn 9 x 4 at (0, 0); scroll x 15
  FillGradient(m.DIB);
  m.MouseDown(true, 0, 0);
  ASSERT_TRUE(m.DragStep(8, 0));  // scroll x 7
  Surface s(9, 4);
  m.PaintView(s.dc);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(s.At(x, 3), ImageColor((x + 7) / 2, 1)) << x;
}

TEST(CanvasModel, WithoutImagePaintsOnlyTheBackground) {
  ucCanvasModel m;
  m.BackColor(raster::rgb(1, 2, 3));
  m.SetViewSize(5, 5);
  m.UpdateLayout();
  Surface s(5, 5);
  m.PaintView(s.dc);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(s.At(x, y), raster::rgb(1, 2, 3));
}

// Both canvases paint the same grey: the converter from its default colour, and the editor even
// after BackColor was set to rgb(9, 9, 9).
TEST(CanvasModel, SystemBackColorIsTranslated) {
  const raster::Color workspace = raster::rgb(171, 171, 171);  // the application workspace colour
  ucCanvasModel converter;  // default BackColor: the workspace colour
  ucCanvasModel editor(CanvasVariant::Editor());
  editor.BackColor(raster::rgb(9, 9, 9));  // the editor's build has no own colour
  for (ucCanvasModel* m : {&converter, &editor}) {
    m->SetViewSize(3, 3);
    m->UpdateLayout();
    Surface s(3, 3);
    m->PaintView(s.dc);
    EXPECT_EQ(s.At(1, 1), workspace);
  }
}
