// Pens and lines, single pixels, brush frames and the three-dimensional edges of the
// window system's controls.
//
// Pens are not objects of deleteObject(): they are released with deletePen(), which
// refuses a pen that a context holds, as deleteObject() refuses a selected brush.
// Everything here draws through fillRect(), so it clips and converts colours as fills do.
#pragma once

#include "platform/raster/raster.h"

namespace raster {

enum class PenStyle { Solid = 0, Null = 5 };

// A cosmetic pen: its lines are one pixel wide.
class Pen {
 public:
  PenStyle style() const { return style_; }
  Color color() const { return color_; }

 private:
  friend struct PenAccess;
  PenStyle style_ = PenStyle::Solid;
  Color color_ = 0;
  int selections_ = 0;  // contexts that hold it
  bool stock_ = false;  // never deleted
};

// Solid or null pens of width 0 or 1 (both one pixel); null for anything else.
Pen* createPen(PenStyle style, int width, Color c);
// False for null, a stock pen or a pen that a context holds.
bool deletePen(Pen* p);

// The current position becomes (x, y); `previous` receives the old one when not null.
bool moveToEx(DC* dc, int x, int y, Point* previous);
// A line in the selected pen from the current position to (x, y), the end point itself
// not painted; (x, y) becomes the current position. The pixels are those of Bresenham's
// line, stepping along the longer axis from the start point.
bool lineTo(DC* dc, int x, int y);
// One pixel in colour c (clipped like a fill).
bool setPixel(DC* dc, int x, int y, Color c);
// The one-pixel border just inside r, in `brush`; nothing for an empty rectangle.
bool frameRect(DC* dc, const Rect& r, Brush* brush);

// ---- three-dimensional edges ----

// The rings of an edge: the outer ring lies on the rectangle's border, the inner one just
// inside it. In each ring the top and left lines take the first colour named, the right
// and bottom lines the second; the right and bottom lines run the ring's whole length,
// so they own the top-right and bottom-left corners.
namespace edge {
constexpr unsigned RaisedOuter = 0x1;  // 3-D light, 3-D dark shadow
constexpr unsigned SunkenOuter = 0x2;  // button shadow, button highlight
constexpr unsigned RaisedInner = 0x4;  // button highlight, button shadow
constexpr unsigned SunkenInner = 0x8;  // 3-D dark shadow, 3-D light
constexpr unsigned Raised = RaisedOuter | RaisedInner;
constexpr unsigned Sunken = SunkenOuter | SunkenInner;
constexpr unsigned Etched = SunkenOuter | RaisedInner;
constexpr unsigned Bump = RaisedOuter | SunkenInner;
}  // namespace edge

// The sides drawEdge paints.
namespace side {
constexpr unsigned Left = 0x1;
constexpr unsigned Top = 0x2;
constexpr unsigned Right = 0x4;
constexpr unsigned Bottom = 0x8;
constexpr unsigned All = Left | Top | Right | Bottom;
}  // namespace side

// Draws the rings of `edges` on the `sides` of r in the system colours.
bool drawEdge(DC* dc, const Rect& r, unsigned edges, unsigned sides);

}  // namespace raster
