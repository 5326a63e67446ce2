// Fonts and text: logical fonts, text measured and drawn on one line in the context's
// text colour, over a cell filled in its background colour in opaque mode.
//
// Glyphs come from the Liberation faces that the project installs, rendered one bit per
// pixel (no blending) with their hints, so the same text gives the same pixels on every
// run. The window system's faces are mapped to the metric-compatible Liberation ones:
// serif faces ("Times New Roman", "MS Serif") to Liberation Serif, fixed-pitch faces
// ("Courier New", "Courier") to Liberation Mono, every other face to Liberation Sans.
// Bytes of the text are taken as Latin-1 characters. Fonts are released with
// deleteFont(), which refuses a font that a context holds.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/raster/raster.h"

namespace raster {

namespace detail {
struct FontFace;  // the loaded face of a font (text.cpp)
}

struct LogFont {
  // Pixels: below 0 the em height, above 0 the cell height (ascent plus descent); 0 gives
  // a default height.
  int height = 0;
  int weight = 400;  // 600 and more: bold
  bool italic = false;
  std::string faceName;
};

class Font {
 public:
  ~Font();
  const LogFont& logFont() const { return logFont_; }

 private:
  friend struct FontAccess;
  explicit Font(LogFont lf) : logFont_(std::move(lf)) {}
  LogFont logFont_;
  detail::FontFace* face_ = nullptr;  // loaded on first use
  int selections_ = 0;
  bool stock_ = false;
};

Font* createFont(const LogFont& lf);
// False for null, the stock font or a font that a context holds.
bool deleteFont(Font* f);

struct Size {
  int cx = 0, cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct TextMetrics {
  int height = 0, ascent = 0, descent = 0;
};

// With the context's font. False when its face cannot be loaded.
bool getTextMetrics(DC* dc, TextMetrics& metrics);
// The advance of the text on one line and the font's height.
bool getTextExtent(DC* dc, std::string_view text, Size& size);

namespace dt {
constexpr unsigned SingleLine = 0x20;
constexpr unsigned NoClip = 0x100;
}  // namespace dt

// Draws the text on one line from the top left of r, clipped to r unless dt::NoClip.
// Returns the font's height, or 0 when nothing could be drawn.
int drawText(DC* dc, std::string_view text, const Rect& r, unsigned format);

// A font object as the programs pass it around: a face name and a size in points at 96
// dots per inch, with its font made on first use and released with the object.
class FontObject {
 public:
  explicit FontObject(std::string name = "MS Sans Serif", double points = 8.25, bool bold = false,
                      bool italic = false);
  ~FontObject();
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  const std::string& name() const { return name_; }
  double points() const { return points_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  // The font for this description; null when it cannot be made.
  Font* handle() const;

 private:
  std::string name_;
  double points_;
  bool bold_, italic_;
  mutable Font* handle_ = nullptr;
};
using FontObjectPtr = std::shared_ptr<FontObject>;

}  // namespace raster
