// Object creation and release, device-context state, colour tables and queries.
#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <utility>

#include "platform/raster/raster_internal.h"

namespace raster {

Bitmap* BitmapAccess::create(int width, int height, int bpp, bool topDown, bool withTable,
                             std::span<const RGBQuad> colors) noexcept {
  // Stride and byte count are kept in 64 bits so that stride * height cannot overflow before the
  // limit check. For example, a stride of 3000 and a height of 1000 give 3,000,000 bytes.
  if (width <= 0 || height <= 0 || !detail::validDepth(bpp)) return nullptr;
  const std::int64_t stride = detail::strideFor(width, bpp);
  const std::int64_t bytes = stride * height;
  // The size must also fit the 32-bit size fields of the bitmap users.
  if (stride > INT32_MAX || bytes > INT32_MAX) return nullptr;
  try {
    auto b = std::make_unique<Bitmap>();
    b->width_ = width;
    b->height_ = height;
    b->bpp_ = bpp;
    b->stride_ = int(stride);
    b->topDown_ = topDown;
    b->bits_.assign(std::size_t(bytes), 0);
    // Only indexed depths get a table, always 2^bpp entries, zeroed and then filled from `colors`
    // as far as both reach. At 4 bpp with 3 colours, entries 0 to 2 are copied and entries 3 to 15
    // stay zero. Extra colours are ignored.
    if (withTable && bpp <= 8) {
      b->colors_.assign(std::size_t(1) << bpp, RGBQuad{});
      std::copy_n(colors.begin(), std::min(colors.size(), b->colors_.size()), b->colors_.begin());
    }
    // Ownership passes to the caller only on success. If the pixel or table allocation throws, the
    // unique_ptr frees the partial bitmap.
    return b.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Brush* BrushAccess::create(Brush::Kind kind, Color color, HatchStyle hatch,
                           std::unique_ptr<Bitmap> pattern) noexcept {
  auto* b = new (std::nothrow) Brush();
  if (!b) return nullptr;
  b->kind_ = kind;
  b->color_ = color;
  b->hatch_ = hatch;
  // The brush takes ownership of the pattern, and it is freed with the brush.
  b->pattern_ = std::move(pattern);
  return b;
}

// ---- device contexts ----

DC::DC() {
  // The context's own 1 x 1 monochrome bitmap is marked stock, so deleteObject refuses it. Its
  // owner is set to this context, so another context cannot select it.
  stock_.reset(BitmapAccess::create(1, 1, 1, true, false, {}));
  BitmapAccess::stock(*stock_) = true;
  BitmapAccess::owner(*stock_) = this;
  bitmap_ = stock_.get();
  stockBrush_.reset(BrushAccess::create(Brush::Kind::Solid, 0xFFFFFF, HatchStyle::Horizontal, nullptr));
  BrushAccess::stock(*stockBrush_) = true;
  brush_ = stockBrush_.get();
  // The stock brush counts as held like any selected brush, which keeps selectBrush's decrement of
  // the previous brush balanced.
  ++BrushAccess::selections(*brush_);
}

DC::~DC() {
  // Clearing the owner frees whichever bitmap is selected, so it can be selected elsewhere or
  // deleted. The stock bitmap and brush are freed afterwards by their unique_ptrs, and tools_ is
  // destroyed last.
  if (bitmap_) BitmapAccess::owner(*bitmap_) = nullptr;
  if (brush_) --BrushAccess::selections(*brush_);
}

Bitmap* DC::selectBitmap(Bitmap* b) {
  if (!b) return nullptr;
  DC* owner = BitmapAccess::owner(*b);
  // A bitmap is refused only when another context owns it. Reselecting the current bitmap succeeds
  // and returns that same bitmap.
  if (owner && owner != this) return nullptr;
  Bitmap* previous = bitmap_;
  BitmapAccess::owner(*previous) = nullptr;
  BitmapAccess::owner(*b) = this;
  bitmap_ = b;
  return previous;
}

Brush* DC::selectBrush(Brush* b) {
  if (!b) return nullptr;
  Brush* previous = brush_;
  // Brushes are counted, not owned, so one brush may be held by several contexts. Reselecting the
  // current brush leaves its count unchanged.
  --BrushAccess::selections(*previous);
  ++BrushAccess::selections(*b);
  brush_ = b;
  return previous;
}

// Each setter returns the value it replaces.
Color DC::setTextColor(Color c) { return std::exchange(text_, c); }
Color DC::setBkColor(Color c) { return std::exchange(bk_, c); }
BkMode DC::setBkMode(BkMode m) { return std::exchange(bkMode_, m); }
StretchMode DC::setStretchMode(StretchMode m) { return std::exchange(stretch_, m); }
Point DC::setBrushOrigin(Point p) { return std::exchange(origin_, p); }

DC* createMemoryDC() {
  try {
    // Allocation failure of the context itself becomes a null result instead of an exception.
    return new DC();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- bitmaps ----

Bitmap* createDIBSection(const BitmapInfoHeader& header, std::span<const RGBQuad> colors, std::uint8_t** bits) {
  // `bits` is cleared first so that every failure leaves it null.
  if (bits) *bits = nullptr;
  // INT32_MIN is refused because negating it overflows. A height of -10 otherwise gives a top-down
  // section of 10 rows.
  if (header.compression != 0 || header.height == INT32_MIN) return nullptr;
  const bool topDown = header.height < 0;
  Bitmap* b = BitmapAccess::create(header.width, topDown ? -header.height : header.height, header.bitCount,
                                   topDown, true, colors);
  if (b && bits) *bits = b->bits();
  return b;
}

Bitmap* createCompatibleBitmap(int width, int height) {
  return BitmapAccess::create(width, height, 32, true, false, {});
}

// ---- brushes ----

Brush* createSolidBrush(Color c) { return BrushAccess::create(Brush::Kind::Solid, c, HatchStyle::Horizontal, nullptr); }

Brush* createHatchBrush(HatchStyle style, Color c) {
  // Only styles from Horizontal (0) to DiagCross (5) are accepted.
  if (int(style) < 0 || int(style) > int(HatchStyle::DiagCross)) return nullptr;
  return BrushAccess::create(Brush::Kind::Hatch, c, style, nullptr);
}

Brush* createPatternBrush(const Bitmap& pattern) {
  // A monochrome pattern draws with the context's text and background colours, so its
  // copy carries no table.
  const bool keepTable = pattern.bpp() > 1;
  std::unique_ptr<Bitmap> copy(BitmapAccess::create(pattern.width(), pattern.height(), pattern.bpp(),
                                                    pattern.topDown(), keepTable, pattern.colorTable()));
  if (!copy) return nullptr;
  // The copy has the same width, depth and so stride, so the raw bytes transfer one for one.
  std::copy_n(pattern.bits(), pattern.byteSize(), copy->bits());
  return BrushAccess::create(Brush::Kind::Pattern, 0, HatchStyle::Horizontal, std::move(copy));
}

Brush* createPackedPatternBrush(std::span<const std::uint8_t> packed) {
  std::unique_ptr<Bitmap> pattern(detail::parsePackedDib(packed, 0));
  if (!pattern) return nullptr;
  return BrushAccess::create(Brush::Kind::Pattern, 0, HatchStyle::Horizontal, std::move(pattern));
}

// ---- release ----

bool deleteObject(Object* o) {
  if (!o) return false;
  switch (o->type()) {
    case ObjectType::Bitmap: {
      auto& b = static_cast<Bitmap&>(*o);
      // Bitmaps and brushes in use or marked stock are refused. Contexts and regions are always
      // deleted, and a context's destructor deselects its objects first.
      if (b.selected() || BitmapAccess::stock(b)) return false;
      break;
    }
    case ObjectType::Brush: {
      auto& b = static_cast<Brush&>(*o);
      if (BrushAccess::selections(b) > 0 || BrushAccess::stock(b)) return false;
      break;
    }
    case ObjectType::DC:
    case ObjectType::Region:
      break;
  }
  delete o;
  return true;
}

// ---- colour tables ----

namespace {
// The entries [start, start + count) that exist in the selected bitmap's table.
std::span<RGBQuad> tableRange(DC* dc, int start, int count) {
  if (!dc || start < 0 || count <= 0) return {};
  std::span<RGBQuad> table = dc->bitmap()->colorTable();
  // Results are clamped to the table's end. With 16 entries, start 10 and count 10 give entries 10
  // to 15 (6 entries), and start 16 gives none. A bitmap above 8 bpp has an empty table, so it
  // always gives none.
  if (std::size_t(start) >= table.size()) return {};
  return table.subspan(std::size_t(start), std::min(std::size_t(count), table.size() - std::size_t(start)));
}
}  // namespace

int getDIBColorTable(DC* dc, int start, int count, RGBQuad* out) {
  std::span<RGBQuad> range = tableRange(dc, start, count);
  // The return value is the number of entries actually copied, which is 0 when the range is empty.
  if (!out) return 0;
  std::copy(range.begin(), range.end(), out);
  return int(range.size());
}

int setDIBColorTable(DC* dc, int start, int count, const RGBQuad* in) {
  std::span<RGBQuad> range = tableRange(dc, start, count);
  if (!in) return 0;
  // The span points into the selected bitmap's own table, so the write changes that bitmap
  // directly.
  std::copy_n(in, range.size(), range.begin());
  return int(range.size());
}

// ---- colours ----

namespace {
// The classic system colour scheme, indexed by system colour number.
constexpr std::array<Color, 31> kSystemColors = {
    rgb(192, 192, 192),  //  0 scroll bar
    rgb(0, 128, 128),    //  1 desktop background
    rgb(0, 0, 128),      //  2 active caption
    rgb(128, 128, 128),  //  3 inactive caption
    rgb(192, 192, 192),  //  4 menu
    rgb(255, 255, 255),  //  5 window
    rgb(0, 0, 0),        //  6 window frame
    rgb(0, 0, 0),        //  7 menu text
    rgb(0, 0, 0),        //  8 window text
    rgb(255, 255, 255),  //  9 caption text
    rgb(192, 192, 192),  // 10 active border
    rgb(192, 192, 192),  // 11 inactive border
    rgb(171, 171, 171),  // 12 application workspace
    rgb(0, 0, 128),      // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(192, 192, 192),  // 15 button face
    rgb(128, 128, 128),  // 16 button shadow
    rgb(128, 128, 128),  // 17 grey text
    rgb(0, 0, 0),        // 18 button text
    rgb(192, 192, 192),  // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
    rgb(0, 0, 0),        // 21 3-D dark shadow
    rgb(223, 223, 223),  // 22 3-D light
    rgb(0, 0, 0),        // 23 tooltip text
    rgb(255, 255, 225),  // 24 tooltip background
    rgb(192, 192, 192),  // 25 (unnamed)
    rgb(0, 0, 255),      // 26 hot-tracked item
    rgb(16, 132, 208),   // 27 active caption gradient
    rgb(181, 181, 181),  // 28 inactive caption gradient
    rgb(0, 0, 128),      // 29 menu highlight
    rgb(192, 192, 192),  // 30 menu bar
};
}  // namespace

bool translateColor(Color in, Color& out) {
  // A zero high byte means a plain 0x00BBGGRR colour.
  if ((in & 0xFF000000u) == 0) {
    out = in;
    return true;
  }
  // Only 0x800000nn with nn below 31 resolves. For example, 0x80000010 gives entry 16, rgb(128,
  // 128, 128), while 0x8000001F fails.
  if ((in & 0xFFFFFF00u) == 0x80000000u && (in & 0xFFu) < kSystemColors.size()) {
    out = kSystemColors[in & 0xFFu];
    return true;
  }
  return false;
}

detail::Xrgb detail::resolveColor(Color c) {
  Color plain = 0;
  // A colour that cannot be translated resolves to 0.
  return translateColor(c, plain) ? xrgbOfColor(plain) : 0;
}

// ---- queries ----

bool getObjectInfo(const Object* o, ObjectInfo& info) {
  if (!o) return false;
  // The reset means that objects other than bitmaps report zero sizes.
  info = ObjectInfo{};
  info.type = o->type();
  if (info.type == ObjectType::Bitmap) {
    const auto& b = static_cast<const Bitmap&>(*o);
    info.width = b.width();
    info.height = b.height();
    info.bpp = b.bpp();
  }
  return true;
}

}  // namespace raster
