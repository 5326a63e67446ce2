// Pen objects and what a context holds of its line and text tools.
#include <new>

#include "platform/raster/tools_internal.h"

namespace raster {

Pen* PenAccess::create(PenStyle style, Color c) noexcept {
  auto* p = new (std::nothrow) Pen();
  if (!p) return nullptr;
  p->style_ = style;
  p->color_ = c;
  return p;
}

Pen* PenAccess::stock() {
  // The black stock pen is built once on first use and never freed. Its stock flag makes deletePen
  // refuse it.
  static Pen* const black = [] {
    Pen* p = new Pen();
    p->stock_ = true;
    return p;
  }();
  return black;
}

// A fresh context holds the stock pen and font.
DC::Tools::Tools() : pen(PenAccess::stock()), font(FontAccess::stock()) {}

DC::Tools::~Tools() {
  // Stock tools are skipped here, so only pens and fonts that are not stock give back a selection.
  if (!PenAccess::isStock(*pen)) --PenAccess::selections(*pen);
  if (!FontAccess::isStock(*font)) --FontAccess::selections(*font);
}

Pen* DC::selectPen(Pen* p) { return swapSelected<Pen, PenAccess>(tools_.pen, p); }
Font* DC::selectFont(Font* f) { return swapSelected<Font, FontAccess>(tools_.font, f); }

Pen* createPen(PenStyle style, int width, Color c) {
  // Only widths 0 and 1 are accepted, and both draw one pixel wide.
  if ((style != PenStyle::Solid && style != PenStyle::Null) || width < 0 || width > 1) return nullptr;
  return PenAccess::create(style, c);
}

bool deletePen(Pen* p) {
  // A pen still held by any context cannot be deleted.
  if (!p || PenAccess::isStock(*p) || PenAccess::selections(*p) > 0) return false;
  delete p;
  return true;
}

}  // namespace raster
