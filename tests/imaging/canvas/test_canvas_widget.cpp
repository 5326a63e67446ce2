/*
 * Runs the Qt widget ucCanvas with real events and reads back what it shows. One QApplication
 * serves the whole suite. Mouse events are sent synchronously with sendEvent, a Recorder counts
 * the MouseDown, MouseMove, MouseUp, Scroll and Resized signals, and the widget's back buffer is
 * read byte by byte after Repaint. The tests check that the widget passes layout and drag to its
 * model (reached through Model()), reports image coordinates with button and modifier masks,
 * repaints on colour and size changes, and picks the cursor from the work mode, the variant and
 * the user icon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <vector>

#include "imaging/canvas/CanvasCursors.h"
#include "imaging/canvas/ucCanvas.h"

namespace {

// QApplication keeps references to argc and argv, so they live for the whole program.
int argc = 1;
char arg0[] = "test_canvas_widget";
char* argv[] = {arg0, nullptr};

class CanvasWidget : public ::testing::Test {
 protected:
  // The instance check keeps a second suite in the same process from building another
  // QApplication, which Qt does not allow. It is never deleted, so it outlives every widget.
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
  }
  static inline QApplication* app_ = nullptr;
};

struct MouseRecord {
  // 'D', 'M' or 'U' for down, move and up.
  char kind;
  short button, shift;
  int x, y;
  friend bool operator==(const MouseRecord&, const MouseRecord&) = default;
};
std::ostream& operator<<(std::ostream& os, const MouseRecord& r) {
  return os << r.kind << " b" << r.button << " s" << r.shift << " " << r.x << "," << r.y;
}

struct Recorder {
  std::vector<MouseRecord> mouse;
  int scrolls = 0, resizes = 0;
  explicit Recorder(ucCanvas& c) {
    // Connections are made after the setup calls, so only the events of the test itself are
    // recorded.
    QObject::connect(&c, &ucCanvas::MouseDown, [this](short b, short s, int x, int y) { mouse.push_back({'D', b, s, x, y}); });
    QObject::connect(&c, &ucCanvas::MouseMove, [this](short b, short s, int x, int y) { mouse.push_back({'M', b, s, x, y}); });
    QObject::connect(&c, &ucCanvas::MouseUp, [this](short b, short s, int x, int y) { mouse.push_back({'U', b, s, x, y}); });
    QObject::connect(&c, &ucCanvas::Scroll, [this] { ++scrolls; });
    QObject::connect(&c, &ucCanvas::Resized, [this] { ++resizes; });
  }
};

// sendEvent delivers the event at once, so its effects and signals can be checked on the next
// line. The global position is taken from the widget for the same point.
void Send(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, pos, w.mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(&w, &event);
}

// A 32-bpp image of one colour (blue, green, red bytes).
void SolidImage(cDIB& dib, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  ASSERT_TRUE(dib.Create(w, h, 32));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) view(x, y) = {b, g, r, 0};
}

// The caller must check that BackBuffer is not null first. Bytes are read as blue, green, red.
QRgb BackPixel(const ucCanvas& c, int x, int y) {
  const std::uint8_t* p = c.BackBuffer()->row(y) + x * 4;
  return qRgb(p[2], p[1], p[0]);
}

}  // namespace

// 200x60 in 100x60 is scaled by 0.5 to 100x30 at (0, 15), so grab() shows image rows 15 to 44 and
// the back colour on rows 14 and 45.
TEST_F(CanvasWidget, PaintsImageFittedOnItsBackColor) {
  ucCanvas c;
  c.resize(100, 60);
  c.BackColor(raster::rgb(0, 128, 255));
  SolidImage(c.DIB, 200, 60, 250, 10, 20);  // fitted to 100 x 30 at (0, 15)
  c.FitMode(true);
  c.show();
  c.Resize();
  c.Repaint();
  ASSERT_NE(c.BackBuffer(), nullptr);
  EXPECT_EQ(BackPixel(c, 50, 30), qRgb(250, 10, 20));
  EXPECT_EQ(BackPixel(c, 50, 5), qRgb(0, 128, 255));
  EXPECT_EQ(BackPixel(c, 99, 59), qRgb(0, 128, 255));

  QImage shown = c.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(100, 60));
  EXPECT_EQ(shown.pixel(0, 15), qRgb(250, 10, 20));
  EXPECT_EQ(shown.pixel(99, 44), qRgb(250, 10, 20));
  EXPECT_EQ(shown.pixel(0, 14), qRgb(0, 128, 255));
  EXPECT_EQ(shown.pixel(0, 45), qRgb(0, 128, 255));
}

// The BackColor setter repaints a shown widget itself; no Repaint call is needed.
TEST_F(CanvasWidget, BackColorRepaintsAtOnce) {
  ucCanvas c;
  c.resize(20, 20);
  c.show();
  c.BackColor(0);
  ASSERT_NE(c.BackBuffer(), nullptr);
  EXPECT_EQ(BackPixel(c, 10, 10), qRgb(0, 0, 0));
  c.BackColor(raster::rgb(7, 8, 9));
  EXPECT_EQ(BackPixel(c, 10, 10), qRgb(7, 8, 9));
}

// Repaint on a hidden widget builds no back buffer. After show(), grab() runs the paint, which
// uses the default grey 171.
TEST_F(CanvasWidget, HiddenControlIsNotPainted) {
  ucCanvas c;
  c.resize(20, 20);
  c.Repaint();
  EXPECT_EQ(c.BackBuffer(), nullptr);
  c.show();
  QImage shown = c.grab().toImage();  // the paint event catches up
  EXPECT_EQ(shown.pixel(5, 5), qRgb(171, 171, 171));  // the application workspace colour
}

// The masks are left 1, right 2, middle 4 and shift 1, control 2, alt 4. Press and release report
// the button that changed, and move reports the held buttons. With zoom 2 at (100, 100), x 99
// gives floor(-1 / 2) = -1 and y 150 gives 25, and (300, 300) gives (100, 100), not clamped.
TEST_F(CanvasWidget, MouseEventsCarryImagePixelsAndMasks) {
  ucCanvas c;
  c.resize(400, 400);
  SolidImage(c.DIB, 100, 100, 1, 2, 3);
  c.Zoom(2);  // drawn 200 x 200 at (100, 100)
  c.show();
  c.Resize();
  Recorder rec(c);
  Send(c, QEvent::MouseButtonPress, {99, 150}, Qt::LeftButton, Qt::LeftButton,
       Qt::ShiftModifier | Qt::ControlModifier);
  Send(c, QEvent::MouseMove, {120.5, 103}, Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::AltModifier);
  Send(c, QEvent::MouseButtonRelease, {300, 300}, Qt::MiddleButton, Qt::NoButton);
  const std::vector<MouseRecord> expected = {
      {'D', 1, 3, -1, 25},  // one pixel left of the image: -1
      {'M', 3, 4, 10, 1},   // 120.5 rounds to 120
      {'U', 4, 0, 100, 100},
  };
  EXPECT_EQ(rec.mouse, expected);
  EXPECT_EQ(rec.scrolls, 0);  // nothing to scroll
}

// A 300x300 image in 100x100 makes both ranges 200 and the first scroll 100, so the drag pointer
// shows before any event. Only the first move changes the scroll, so Scroll is raised once, though
// both moves are recorded.
TEST_F(CanvasWidget, DraggingScrollsAndRaisesScroll) {
  ucCanvas c;
  c.resize(100, 100);
  SolidImage(c.DIB, 300, 300, 1, 2, 3);  // ranges 200, scroll 100
  c.show();
  c.Resize();
  EXPECT_EQ(c.cursor().shape(), Qt::SizeAllCursor);
  Recorder rec(c);
  Send(c, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
  Send(c, QEvent::MouseMove, {40, 50}, Qt::NoButton, Qt::LeftButton);
  Send(c, QEvent::MouseMove, {40, 50}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(c.Model().ScrollX(), 110);
  EXPECT_EQ(rec.scrolls, 1);
  ASSERT_EQ(rec.mouse.size(), 3u);
  // The move reports 40 + 110 = 150, so the coordinates use the scroll position after the drag
  // step.
  EXPECT_EQ(rec.mouse[1], (MouseRecord{'M', 1, 0, 150, 150}));  // after the drag step
  Send(c, QEvent::MouseButtonRelease, {40, 50}, Qt::LeftButton, Qt::NoButton);
  // After release, a move without buttons no longer scrolls.
  Send(c, QEvent::MouseMove, {0, 50}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(c.Model().ScrollX(), 110);
  EXPECT_EQ(rec.scrolls, 1);
}

// Resized may be raised more than once, hence EXPECT_GE. A 10x10 image fits unscaled in 30x20 at
// ((30 - 10) / 2, (20 - 10) / 2) = (10, 5).
TEST_F(CanvasWidget, ResizeLaysOutPaintsAndRaisesResized) {
  ucCanvas c;
  SolidImage(c.DIB, 10, 10, 200, 0, 0);
  c.FitMode(true);
  c.BackColor(0);
  c.resize(50, 50);
  c.show();
  Recorder rec(c);
  c.resize(30, 20);
  // Lets pending events, paint included, run before the checks.
  QApplication::processEvents();
  EXPECT_GE(rec.resizes, 1);
  EXPECT_EQ(c.Model().DrawnLeft(), 10);
  EXPECT_EQ(c.Model().DrawnTop(), 5);
  ASSERT_NE(c.BackBuffer(), nullptr);
  EXPECT_EQ(c.BackBuffer()->width(), 30);
  EXPECT_EQ(BackPixel(c, 15, 10), qRgb(200, 0, 0));
}

// With no image nothing can scroll, so mode 0 gives back the arrow. Setting UserIcon in mode 1
// changes the cursor at once.
TEST_F(CanvasWidget, PickCursorInCustomPointerMode) {
  ucCanvas c;
  c.resize(100, 100);
  c.show();
  c.WorkMode(1);  // no user icon yet: the pointer stays what it was
  EXPECT_EQ(c.cursor().shape(), Qt::ArrowCursor);
  c.UserIcon(canvas::PickColorCursor());
  EXPECT_EQ(c.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(c.cursor().hotSpot(), QPoint(9, 23));
  EXPECT_EQ(c.cursor().pixmap().size(), QSize(32, 32));
  c.WorkMode(0);
  EXPECT_EQ(c.cursor().shape(), Qt::ArrowCursor);
}

// In the editor, a scrollable image in mode 0 shows the hand, whose hot spot is (8, 9), as
// resource "101" has in the last test. UserIcon then returns the hand, so the user icon set before
// was replaced.
TEST_F(CanvasWidget, EditorShowsTheHandAndReplacesTheUserIcon) {
  ucCanvas c(nullptr, canvas::CanvasVariant::Editor());
  c.resize(100, 100);
  c.UserIcon(canvas::PickColorCursor());
  SolidImage(c.DIB, 300, 300, 1, 2, 3);
  c.show();
  c.Resize();
  EXPECT_EQ(c.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(c.cursor().hotSpot(), QPoint(8, 9));
  ASSERT_TRUE(c.UserIcon().has_value());
  EXPECT_EQ(c.UserIcon()->hotSpot(), QPoint(8, 9));
}

// Mouse signals are no longer raised once the control is disabled.
TEST_F(CanvasWidget, DisabledControlGetsNoMouseEvents) {
  ucCanvas c;
  c.resize(50, 50);
  c.show();
  c.Enabled(false);
  EXPECT_FALSE(c.Enabled());
  Recorder rec(c);
  Send(c, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(rec.mouse.empty());
}

// Resources are found by name or number: "103" has the same hot spot as CURSOR_PICKCOLOR, and
// "102" gives no cursor.
TEST_F(CanvasWidget, CursorResourcesByName) {
  EXPECT_EQ(canvas::LoadCursorResource("CURSOR_PICKCOLOR")->hotSpot(), QPoint(9, 23));
  EXPECT_EQ(canvas::LoadCursorResource("103")->hotSpot(), QPoint(9, 23));
  EXPECT_EQ(canvas::LoadCursorResource("101")->hotSpot(), QPoint(8, 9));
  EXPECT_FALSE(canvas::LoadCursorResource("102").has_value());
  // The tip itself is drawn: the hot spot is not a see-through pixel.
  QImage tip = canvas::PickColorCursor().pixmap().toImage();
  EXPECT_GT(qAlpha(tip.pixel(9, 23)), 0);
  EXPECT_EQ(qAlpha(tip.pixel(0, 0)), 0);
}
