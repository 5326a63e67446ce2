// Internals of the line and text tools shared by their sources; not part of the interface.
#pragma once

#include <memory>

#include "platform/raster/lines.h"
#include "platform/raster/text.h"

namespace raster {

struct PenAccess {
  static Pen* create(PenStyle style, Color c) noexcept;
  // The stock black pen that every context starts with.
  static Pen* stock();
  static int& selections(Pen& p) { return p.selections_; }
  static bool isStock(const Pen& p) { return p.stock_; }
};

struct FontAccess {
  static Font* create(const LogFont& lf) noexcept;
  // The stock font that every context starts with.
  static Font* stock();
  // The font's face at its size, loaded on first use; null when it cannot be. With the
  // text mutex held.
  static detail::FontFace* face(Font& f);
  static detail::FontFace* load(const LogFont& lf);
  static int& selections(Font& f) { return f.selections_; }
  static bool isStock(const Font& f) { return f.stock_; }
};

// Selection counts are kept for the objects that can be deleted; stock objects are shared
// by every context and never change.
template <class T, class Access>
T* swapSelected(T*& slot, T* next) {
  if (!next) return nullptr;
  T* previous = slot;
  if (!Access::isStock(*previous)) --Access::selections(*previous);
  if (!Access::isStock(*next)) ++Access::selections(*next);
  slot = next;
  return previous;
}

struct BrushDeleter {
  void operator()(Brush* b) const { deleteObject(b); }
};
using OwnedBrush = std::unique_ptr<Brush, BrushDeleter>;

// Fills r with a temporary solid brush of colour c.
bool fillColor(DC* dc, const Rect& r, Color c);

}  // namespace raster
