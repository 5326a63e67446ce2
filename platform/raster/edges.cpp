// The three-dimensional edges of the window system's controls, in its system colours.
#include "platform/raster/tools_internal.h"

namespace raster {
namespace {

constexpr Color systemColor(int index) { return 0x80000000u | Color(index); }
constexpr Color k3DLight = systemColor(22), k3DDarkShadow = systemColor(21);
constexpr Color kButtonHighlight = systemColor(20), kButtonShadow = systemColor(16);

struct Ring {
  unsigned bit;
  Color topLeft, bottomRight;
};
constexpr Ring kOuterRings[] = {{edge::RaisedOuter, k3DLight, k3DDarkShadow},
                                {edge::SunkenOuter, kButtonShadow, kButtonHighlight}};
constexpr Ring kInnerRings[] = {{edge::RaisedInner, kButtonHighlight, kButtonShadow},
                                {edge::SunkenInner, k3DDarkShadow, k3DLight}};

// One ring on the border of r: top and left lines stop short of the far corners, which
// the right and bottom lines take.
void drawRing(DC* dc, const Rect& r, Color topLeft, Color bottomRight, unsigned sides) {
  if (r.empty()) return;
  if (sides & side::Top) fillColor(dc, Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  if (sides & side::Left) fillColor(dc, Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  if (sides & side::Right) fillColor(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  if (sides & side::Bottom) fillColor(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

}  // namespace

bool drawEdge(DC* dc, const Rect& r, unsigned edges, unsigned sides) {
  if (!dc) return false;
  for (const Ring& ring : kOuterRings) {
    if (edges & ring.bit) drawRing(dc, r, ring.topLeft, ring.bottomRight, sides);
  }
  const Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  for (const Ring& ring : kInnerRings) {
    if (edges & ring.bit) drawRing(dc, inner, ring.topLeft, ring.bottomRight, sides);
  }
  return true;
}

}  // namespace raster
