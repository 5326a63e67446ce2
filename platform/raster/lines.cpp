// Lines, single pixels and brush frames, all drawn as fills of a temporary solid brush.
#include <cstdlib>

#include "platform/raster/tools_internal.h"

namespace raster {
namespace {

// The pixels from `from` towards `to`, `to` excluded: one run for a straight line, one
// pixel per step of the longer axis otherwise.
void plotLine(DC* dc, Point from, Point to, Brush* brush) {
  // The end point is always excluded. A horizontal run from x = 5 to x = 2 (dx = -3) starts at
  // left = to.x + 1 = 3 and fills pixels 3, 4 and 5.
  const int dx = to.x - from.x, dy = to.y - from.y;
  if (dy == 0 && dx != 0) {
    const int left = dx > 0 ? from.x : to.x + 1;
    fillRect(dc, Rect{left, from.y, left + std::abs(dx), from.y + 1}, brush);
    return;
  }
  if (dx == 0 && dy != 0) {
    const int top = dy > 0 ? from.y : to.y + 1;
    fillRect(dc, Rect{from.x, top, from.x + 1, top + std::abs(dy)}, brush);
    return;
  }
  // When from equals to, steps is 0 and nothing is painted. Otherwise one pixel is plotted per
  // step of the longer axis, and each step moves x, y or both.
  const int ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const int steps = ax > ay ? ax : ay;
  int x = from.x, y = from.y;
  // Trace of (0,0) to (3,1): ax = 3, ay = 1, error starts at 1. The steps plot (0,0), then (1,0),
  // then (2,1), because y moves only once error drops below ay.
  int error = (ax > ay ? ax : -ay) / 2;
  for (int i = 0; i < steps; ++i) {
    fillRect(dc, Rect{x, y, x + 1, y + 1}, brush);
    const int e = error;
    if (e > -ax) {
      error -= ay;
      x += sx;
    }
    if (e < ay) {
      error += ax;
      y += sy;
    }
  }
}

}  // namespace

bool moveToEx(DC* dc, int x, int y, Point* previous) {
  if (!dc) return false;
  const Point old = dc->moveTo(Point{x, y});
  if (previous) *previous = old;
  return true;
}

bool lineTo(DC* dc, int x, int y) {
  if (!dc) return false;
  // The current position moves before the pen is checked, so it advances even when nothing is
  // painted or the brush cannot be made.
  const Point from = dc->moveTo(Point{x, y});
  const Pen& pen = *dc->pen();
  if (pen.style() == PenStyle::Null) return true;
  // Lines are painted with a temporary solid brush in the pen's colour, so they clip and convert
  // colours the way fills do.
  OwnedBrush brush(createSolidBrush(pen.color()));
  if (!brush) return false;
  plotLine(dc, from, Point{x, y}, brush.get());
  return true;
}

bool fillColor(DC* dc, const Rect& r, Color c) {
  if (!dc) return false;
  OwnedBrush brush(createSolidBrush(c));
  return brush && fillRect(dc, r, brush.get());
}

bool setPixel(DC* dc, int x, int y, Color c) { return fillColor(dc, Rect{x, y, x + 1, y + 1}, c); }

bool frameRect(DC* dc, const Rect& r, Brush* brush) {
  if (!dc || !brush) return false;
  // The four fills overlap at the corners. The result of fillRect is not checked, so true means
  // only that the arguments were accepted.
  if (r.empty()) return true;
  fillRect(dc, Rect{r.left, r.top, r.right, r.top + 1}, brush);
  fillRect(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, brush);
  fillRect(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, brush);
  fillRect(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, brush);
  return true;
}

}  // namespace raster
