// Fonts and text through FreeType, one bit per pixel, on the Liberation faces.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>

#include "platform/raster/tools_internal.h"

namespace raster {
namespace {

// faceFile joins this folder with "Liberation", the family, "-", the style and ".ttf".
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation/";
constexpr int kDefaultEm = 12;  // the em height of a font asked for with height 0
// Hints for monochrome output and renders one bit per pixel, which paintGlyph reads with the
// leftmost pixel in the high bit.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// FreeType's library and faces are used by one caller at a time.
std::mutex& textMutex() {
  static std::mutex m;
  return m;
}

// Made once, kept until the process ends.
FT_Library library() {
  // Initialised once. A failed FT_Init_FreeType stays cached as null, so every later load returns
  // null without retrying.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Face names are matched case-insensitively but exactly. Example: "Courier New" at weight 700,
// italic, gives LiberationMono-BoldItalic.ttf. Unlisted names get Sans.
std::string faceFile(const LogFont& lf) {
  const std::string name = lowered(lf.faceName);
  const char* family = "Sans";
  if (name == "times new roman" || name == "ms serif" || name == "times") family = "Serif";
  if (name == "courier new" || name == "courier") family = "Mono";
  const bool bold = lf.weight >= 600;
  const char* style = bold && lf.italic ? "BoldItalic" : bold ? "Bold" : lf.italic ? "Italic" : "Regular";
  return std::string(kFontFolder) + "Liberation" + family + "-" + style + ".ttf";
}

// Rounds up for positive operands.
int ceilDiv(long long num, long long den) { return int((num + den - 1) / den); }

}  // namespace

struct detail::FontFace {
  FT_Face face = nullptr;
  int ascent = 0, descent = 0;
};

// ---- fonts ----

detail::FontFace* FontAccess::load(const LogFont& lf) {
  FT_Library lib = library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, faceFile(lf).c_str(), 0, &face) != 0) return nullptr;
  const long long units = face->units_per_EM;
  const long long cell = face->ascender - face->descender;
  int em = kDefaultEm;
  if (lf.height < 0) em = -lf.height;
  // A positive height is a cell height scaled to an em height. With 2048 units and a cell of 2560
  // units, height 20 gives em 16.
  if (lf.height > 0 && cell > 0) em = std::max(1, int(std::llround(double(lf.height) * units / cell)));
  // Both failure paths release the face. Rejecting units of 0 or less keeps the divisions below
  // from dividing by zero.
  if (units <= 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto* f = new (std::nothrow) detail::FontFace();
  if (!f) {
    FT_Done_Face(face);
    return nullptr;
  }
  f->face = face;
  // Rounded up. Ascender 1854, em 16 and units 2048 give 29664/2048 ≈ 14.5, so 15.
  f->ascent = ceilDiv(face->ascender * em, units);
  f->descent = ceilDiv(-face->descender * em, units);
  return f;
}

Font* FontAccess::stock() {
  // Made once and shared. "System" maps to Liberation Sans Bold. Being stock, deleteFont refuses
  // it.
  static Font* const system = [] {
    Font* f = create(LogFont{16, 700, false, "System"});
    f->stock_ = true;
    return f;
  }();
  return system;
}

Font* FontAccess::create(const LogFont& lf) noexcept {
  try {
    return new Font(lf);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

detail::FontFace* FontAccess::face(Font& f) {
  // A failed load leaves face_ null, so each later call tries again.
  if (!f.face_) f.face_ = load(f.logFont_);
  return f.face_;
}

Font::~Font() {
  if (!face_) return;
  // Faces are released under the text mutex, like every other FreeType call here.
  std::lock_guard<std::mutex> lock(textMutex());
  FT_Done_Face(face_->face);
  delete face_;
}

Font* createFont(const LogFont& lf) { return FontAccess::create(lf); }

bool deleteFont(Font* f) {
  if (!f || FontAccess::isStock(*f) || FontAccess::selections(*f) > 0) return false;
  delete f;
  return true;
}

// ---- measuring and drawing ----

namespace {

// Calls `each(slot, x)` for each character with its loaded glyph and the pen's x
// position from the start of the text; returns the total advance.
template <class Each>
int forEachGlyph(detail::FontFace& f, std::string_view text, FT_Int32 flags, Each each) {
  // Characters whose glyph fails to load add no advance. advance.x is in 26.6 fixed point; adding
  // 32 and shifting by 6 rounds to whole pixels, so 736 (11.5) becomes 12.
  int x = 0;
  // Reading through unsigned char makes bytes 0x80–0xFF the Latin-1 code points 128–255.
  for (unsigned char c : text) {
    if (FT_Load_Char(f.face, c, kLoadFlags | flags) != 0) continue;
    const FT_GlyphSlot g = f.face->glyph;
    each(g, x);
    x += int((g->advance.x + 32) >> 6);
  }
  return x;
}

bool extentLocked(detail::FontFace& f, std::string_view text, Size& size) {
  size.cx = forEachGlyph(f, text, FT_LOAD_DEFAULT, [](FT_GlyphSlot, int) {});
  // The height is the font's, whatever the text.
  size.cy = f.ascent + f.descent;
  return true;
}

// May give left ≥ right; callers test empty().
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The set bits of one monochrome glyph, as runs of fills clipped to `clip`.
void paintGlyph(DC* dc, const FT_Bitmap& bm, int x0, int y0, const Rect& clip, Brush* brush) {
  for (unsigned row = 0; row < bm.rows; ++row) {
    const unsigned char* bits = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
    const int y = y0 + int(row);
    unsigned col = 0;
    while (col < bm.width) {
      // Each run of set bits becomes one fill one pixel high. Bits 01110000 at x0=10 fill [11,14).
      if (!(bits[col >> 3] & (0x80 >> (col & 7)))) {
        ++col;
        continue;
      }
      const unsigned start = col;
      while (col < bm.width && (bits[col >> 3] & (0x80 >> (col & 7)))) ++col;
      const Rect run = intersect(Rect{x0 + int(start), y, x0 + int(col), y + 1}, clip);
      if (!run.empty()) fillRect(dc, run, brush);
    }
  }
}

}  // namespace

bool getTextMetrics(DC* dc, TextMetrics& metrics) {
  if (!dc) return false;
  std::lock_guard<std::mutex> lock(textMutex());
  detail::FontFace* f = FontAccess::face(*dc->font());
  if (!f) return false;
  metrics = TextMetrics{f->ascent + f->descent, f->ascent, f->descent};
  return true;
}

bool getTextExtent(DC* dc, std::string_view text, Size& size) {
  if (!dc) return false;
  std::lock_guard<std::mutex> lock(textMutex());
  detail::FontFace* f = FontAccess::face(*dc->font());
  return f && extentLocked(*f, text, size);
}

int drawText(DC* dc, std::string_view text, const Rect& r, unsigned format) {
  if (!dc) return 0;
  std::lock_guard<std::mutex> lock(textMutex());
  detail::FontFace* f = FontAccess::face(*dc->font());
  if (!f) return 0;
  // With NoClip the clip is a rectangle large enough to cut nothing.
  const Rect clip = (format & dt::NoClip) ? Rect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2} : r;
  // The background is filled before the glyphs so they draw over it.
  if (dc->bkMode() == BkMode::Opaque) {
    Size size;
    extentLocked(*f, text, size);
    const Rect cell = intersect(Rect{r.left, r.top, r.left + size.cx, r.top + size.cy}, clip);
    if (!cell.empty()) fillColor(dc, cell, dc->bkColor());
  }
  // OwnedBrush deletes the temporary brush on every return path.
  OwnedBrush brush(createSolidBrush(dc->textColor()));
  if (!brush) return 0;
  const int baseline = r.top + f->ascent;
  forEachGlyph(*f, text, FT_LOAD_RENDER, [&](FT_GlyphSlot g, int x) {
    // bitmap_top counts up from the baseline to the glyph's first row, and bitmap_left counts from
    // the pen.
    paintGlyph(dc, g->bitmap, r.left + x + g->bitmap_left, baseline - g->bitmap_top, clip, brush.get());
  });
  // The height is returned even for empty or fully clipped text.
  return f->ascent + f->descent;
}

// ---- font objects ----

FontObject::FontObject(std::string name, double points, bool bold, bool italic)
    : name_(std::move(name)), points_(points), bold_(bold), italic_(italic) {}

// A handle never made is null, which deleteFont turns down.
FontObject::~FontObject() { deleteFont(handle_); }

Font* FontObject::handle() const {
  if (!handle_) {
    // A size in points at 96 dots per inch, as an em height in whole pixels.
    handle_ = createFont(LogFont{-int(std::lround(points_ * 96.0 / 72.0)), bold_ ? 700 : 400, italic_, name_});
  }
  return handle_;
}

}  // namespace raster
