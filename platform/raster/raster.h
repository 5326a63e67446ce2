// The raster layer: memory device contexts, device-independent bitmap sections,
// brushes, regions, block and stretched transfers with raster operations.
//
// It stands in for the window system's graphics interface so that the imaging
// library runs headless. Objects are created by the make* functions, released with
// deleteObject(), and referred to by plain pointers ("handles"); a null pointer is
// the empty handle. Nothing here throws; failures give null, false or 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace raster {

// 0x00BBGGRR. A value 0x800000nn names system colour nn instead (see translateColor).
using Color = std::uint32_t;

constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t redOf(Color c) { return std::uint8_t(c); }
constexpr std::uint8_t greenOf(Color c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t blueOf(Color c) { return std::uint8_t(c >> 16); }

// One colour-table entry, in memory order blue, green, red, reserved.
struct RGBQuad {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  friend bool operator==(const RGBQuad&, const RGBQuad&) = default;
};
static_assert(sizeof(RGBQuad) == 4);

// The 40-byte bitmap header. A negative height makes a top-down section.
struct BitmapInfoHeader {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;  // 0: uncompressed RGB
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom edges are excluded.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ObjectType { Bitmap = 1, Brush, DC, Region };

enum class BkMode { Transparent = 1, Opaque = 2 };

// Every mode picks pixels; none blends (the sampled copies of the library rely on it).
enum class StretchMode { BlackOnWhite = 1, WhiteOnBlack = 2, ColorOnColor = 3, Halftone = 4 };

enum class HatchStyle { Horizontal = 0, Vertical = 1, FDiagonal = 2, BDiagonal = 3, Cross = 4, DiagCross = 5 };

enum class RegionCombine { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// Ternary raster operations: result bit = bit (P*4 + S*2 + D) of (rop >> 16).
namespace rop {
constexpr std::uint32_t Blackness = 0x00000042;
constexpr std::uint32_t NotSrcErase = 0x001100A6;
constexpr std::uint32_t NotSrcCopy = 0x00330008;
constexpr std::uint32_t SrcErase = 0x00440328;
constexpr std::uint32_t DstInvert = 0x00550009;
constexpr std::uint32_t PatInvert = 0x005A0049;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t MergePaint = 0x00BB0226;
constexpr std::uint32_t MergeCopy = 0x00C000CA;
constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t PatCopy = 0x00F00021;
constexpr std::uint32_t PatPaint = 0x00FB0A09;
constexpr std::uint32_t Whiteness = 0x00FF0062;
}  // namespace rop

class Object {
 public:
  virtual ~Object() = default;
  virtual ObjectType type() const = 0;
};

// A bitmap section: 1, 4, 8, 16 (X1R5G5B5), 24 or 32 (BGRX) bits per pixel, rows padded
// to 4 bytes. Stored top-down or bottom-up as its header said; row(y) hides the difference.
class Bitmap : public Object {
 public:
  ObjectType type() const override { return ObjectType::Bitmap; }

  int width() const { return width_; }
  int height() const { return height_; }
  int bpp() const { return bpp_; }
  int stride() const { return stride_; }
  bool topDown() const { return topDown_; }
  std::uint8_t* bits() { return bits_.data(); }
  const std::uint8_t* bits() const { return bits_.data(); }
  std::size_t byteSize() const { return bits_.size(); }

  // Picture row y, 0 the top row, whatever the memory order.
  std::uint8_t* row(int y) { return bits() + std::size_t(topDown_ ? y : height_ - 1 - y) * stride_; }
  const std::uint8_t* row(int y) const {
    return bits() + std::size_t(topDown_ ? y : height_ - 1 - y) * stride_;
  }

  // 2^bpp entries for 8 bpp and fewer. Empty for a monochrome bitmap without a table
  // (it draws with the destination's text and background colours) and above 8 bpp.
  std::span<RGBQuad> colorTable() { return colors_; }
  std::span<const RGBQuad> colorTable() const { return colors_; }
  bool hasColorTable() const { return !colors_.empty(); }

  bool selected() const { return selectedIn_ != nullptr; }

 private:
  friend struct BitmapAccess;
  int width_ = 0, height_ = 0, bpp_ = 0, stride_ = 0;
  bool topDown_ = true;
  std::vector<std::uint8_t> bits_;
  std::vector<RGBQuad> colors_;
  class DC* selectedIn_ = nullptr;
  bool stock_ = false;  // a context's own 1 x 1 bitmap: never deleted by deleteObject
};

class Brush;
class Pen;   // platform/raster/lines.h
class Font;  // platform/raster/text.h

// A memory device context. It starts with a 1 x 1 monochrome bitmap of its own and a
// white solid brush, black text, white background, opaque mode, brush origin (0, 0).
class DC : public Object {
 public:
  DC();
  ~DC() override;
  ObjectType type() const override { return ObjectType::DC; }

  // Returns the previously selected bitmap, or null when `b` is null or already
  // selected into another context (nothing changes then).
  Bitmap* selectBitmap(Bitmap* b);
  Bitmap* bitmap() const { return bitmap_; }
  // Returns the previously selected brush (null brush selects nothing).
  Brush* selectBrush(Brush* b);
  Brush* brush() const { return brush_; }

  Color setTextColor(Color c);
  Color textColor() const { return text_; }
  Color setBkColor(Color c);
  Color bkColor() const { return bk_; }
  BkMode setBkMode(BkMode m);
  BkMode bkMode() const { return bkMode_; }
  StretchMode setStretchMode(StretchMode m);
  StretchMode stretchMode() const { return stretch_; }
  Point setBrushOrigin(Point p);
  Point brushOrigin() const { return origin_; }

  // The line and text tools (lines.h, text.h). A context starts with the stock black pen,
  // the stock font and the current position (0, 0). Each select returns the previous pen
  // or font, or null (nothing changes) when given null.
  Pen* selectPen(Pen* p);
  Pen* pen() const { return tools_.pen; }
  Font* selectFont(Font* f);
  Font* font() const { return tools_.font; }
  Point position() const { return tools_.position; }
  Point moveTo(Point p) { return std::exchange(tools_.position, p); }

 private:
  // Holds its pen and font for the context's life and lets go of them with it.
  struct Tools {
    Tools();
    ~Tools();
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;
    Pen* pen;
    Font* font;
    Point position{};
  };
  Tools tools_;
  std::unique_ptr<Bitmap> stock_;
  Bitmap* bitmap_ = nullptr;
  Brush* brush_ = nullptr;
  std::unique_ptr<Brush> stockBrush_;
  Color text_ = 0x000000, bk_ = 0xFFFFFF;
  BkMode bkMode_ = BkMode::Opaque;
  StretchMode stretch_ = StretchMode::BlackOnWhite;
  Point origin_{};
};

// Solid, hatch or pattern brush. A pattern brush keeps its own copy of the pattern.
class Brush : public Object {
 public:
  enum class Kind { Solid, Hatch, Pattern };
  ObjectType type() const override { return ObjectType::Brush; }
  Kind kind() const { return kind_; }
  Color color() const { return color_; }
  HatchStyle hatch() const { return hatch_; }
  const Bitmap* pattern() const { return pattern_.get(); }

 private:
  friend struct BrushAccess;
  Kind kind_ = Kind::Solid;
  Color color_ = 0;
  HatchStyle hatch_ = HatchStyle::Horizontal;
  std::unique_ptr<Bitmap> pattern_;
  int selections_ = 0;  // contexts that hold it
  bool stock_ = false;  // a context's own brush: never deleted by deleteObject
};

// A set of pixels kept as disjoint rectangles.
class Region : public Object {
 public:
  ObjectType type() const override { return ObjectType::Region; }
  const std::vector<Rect>& rects() const { return rects_; }
  bool contains(int x, int y) const;

 private:
  friend struct RegionAccess;
  std::vector<Rect> rects_;
};

// ---- creation and release ----

DC* createMemoryDC();

// A section from `header` (bitCount 1, 4, 8, 16, 24 or 32, compression 0) with zeroed
// pixels and a colour table of 2^bpp entries for 8 bpp and fewer, copied from `colors`
// (missing entries zero). Null for width or height <= 0, an unknown depth or a byte size
// that does not fit. `bits` receives the pixel memory when not null.
Bitmap* createDIBSection(const BitmapInfoHeader& header, std::span<const RGBQuad> colors,
                         std::uint8_t** bits);
// A bitmap in the screen's format: 32-bpp BGRX, top-down.
Bitmap* createCompatibleBitmap(int width, int height);

Brush* createSolidBrush(Color c);
Brush* createHatchBrush(HatchStyle style, Color c);
// Copies `pattern` (any depth). A 1-bpp pattern paints 0 bits in the text colour and 1
// bits in the background colour of the context it fills.
Brush* createPatternBrush(const Bitmap& pattern);
// From a packed bitmap: a 40-byte header followed by its colour table and rows.
Brush* createPackedPatternBrush(std::span<const std::uint8_t> packed);

Region* createRectRegion(const Rect& r);
// dst = a op b; dst may be a or b. Returns false when an argument is null.
bool combineRegion(Region* dst, const Region* a, const Region* b, RegionCombine op);
bool fillRegion(DC* dc, const Region* rgn, Brush* brush);

// Refuses (false) a bitmap that is selected into a context; deleting a context
// deselects its bitmap and brush first. Null is ignored (false).
bool deleteObject(Object* o);

// ---- drawing ----

// Fills r with `brush` through the brush origin, right and bottom edges excluded.
bool fillRect(DC* dc, const Rect& r, Brush* brush);
// Pattern-only operation with the selected brush.
bool patBlt(DC* dst, int x, int y, int w, int h, std::uint32_t rop);
bool bitBlt(DC* dst, int x, int y, int w, int h, DC* src, int sx, int sy, std::uint32_t rop);
// Maps on the unclipped geometry, then clips to the destination and to the source
// bitmap. An extent of 0 draws nothing; negative extents are refused (false). Pixels are
// picked, never blended, in every stretch mode: for destination index d of extent D from
// a source extent S, s = floor((2dS + D) / 2D) when D < S, else floor(((2d+1)S - 1) / 2D).
//
// The operation works on destination values: indices for 8 bpp and fewer, X1R5G5B5 words,
// 0x00RRGGBB for 24 and 32 bpp. Sources of the destination's depth with a byte-identical
// table copy raw values; others convert through their colours (a monochrome source without
// a table takes the destination's text colour for 0 bits and background colour for 1
// bits) to the nearest destination entry (squared RGB distance, lowest index on ties).
// Hatch brushes paint their background in the background colour in opaque mode only.
bool stretchBlt(DC* dst, int x, int y, int w, int h, DC* src, int sx, int sy, int sw, int sh,
                std::uint32_t rop);

// ---- colour tables ----

// Read/write entries [start, start+count) of the selected bitmap's table, clamped to
// its 2^bpp entries. Returns the number of entries moved.
int getDIBColorTable(DC* dc, int start, int count, RGBQuad* out);
int setDIBColorTable(DC* dc, int start, int count, const RGBQuad* in);

// 0x00BBGGRR passes unchanged; 0x800000nn gives system colour nn (classic values);
// anything else fails.
bool translateColor(Color in, Color& out);

// ---- queries ----

struct ObjectInfo {
  ObjectType type{};
  int width = 0, height = 0, bpp = 0;  // bitmaps only
};
bool getObjectInfo(const Object* o, ObjectInfo& info);

// ---- pictures and files ----

// A picture object: owns its bitmap and deletes it when released.
class Picture {
 public:
  explicit Picture(Bitmap* owned) : bitmap_(owned) {}
  ~Picture() { deleteObject(bitmap_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Bitmap* handle() const { return bitmap_; }
  int type() const { return bitmap_ ? 1 : 0; }  // 1: bitmap

 private:
  Bitmap* bitmap_;
};
using PicturePtr = std::shared_ptr<Picture>;

// A BMP file (1 to 32 bpp, RLE4, RLE8, bit-fields) as a section that keeps the file's row
// order: a bottom-up file gives a bottom-up section. Null when unreadable.
Bitmap* loadBitmapFile(const std::string& path);

}  // namespace raster
