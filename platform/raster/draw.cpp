// Block transfers, stretched transfers, pattern fills and region fills.
//
// Every operation works on destination-format values: palette indices for 8 bpp and
// fewer, X1R5G5B5 words for 16 bpp, 0x00RRGGBB for 24 and 32 bpp. Source pixels are
// converted once per blit through a lookup table where the source has a palette, and
// patterns are converted once per fill; the per-row loops then only move words.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/raster/raster_internal.h"

namespace raster {
namespace {

using detail::Xrgb;

constexpr std::uint8_t kSrcCopy = 0xCC, kSrcAnd = 0x88, kSrcPaint = 0xEE, kPatCopy = 0xF0;

constexpr bool usesPattern(std::uint8_t rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
constexpr bool usesSource(std::uint8_t rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
constexpr bool usesDest(std::uint8_t rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

constexpr std::int64_t floorMod(std::int64_t a, std::int64_t m) {
  const std::int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// ---- pixel words ----

constexpr std::uint32_t pack555(Xrgb c) { return (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F); }
constexpr std::uint32_t expand5(std::uint32_t v) { return v << 3 | v >> 2; }
constexpr Xrgb unpack555(std::uint32_t v) {
  return expand5(v >> 10 & 31) << 16 | expand5(v >> 5 & 31) << 8 | expand5(v & 31);
}
constexpr Xrgb trueColorOf(std::uint32_t v, int bpp) { return bpp == 16 ? unpack555(v) : v & 0xFFFFFF; }

// The value bits a raster operation may set in a pixel of this depth.
constexpr std::uint32_t valueMask(int bpp) {
  return bpp == 32 ? 0x00FFFFFFu : bpp == 16 ? 0x7FFFu : (std::uint32_t(1) << bpp) - 1;
}

// Reads n pixels of a row; col(i) names the column of the i-th pixel, map() turns the
// raw value into the wanted one.
template <class Col, class Map>
void readRow(const std::uint8_t* row, int bpp, int n, Col col, Map map, std::uint32_t* out) {
  switch (bpp) {
    case 1:
      for (int i = 0; i < n; ++i) {
        const int c = col(i);
        out[i] = map(std::uint32_t(row[c >> 3] >> (7 - (c & 7))) & 1);
      }
      break;
    case 4:
      for (int i = 0; i < n; ++i) {
        const int c = col(i);
        out[i] = map(std::uint32_t(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15);
      }
      break;
    case 8:
      for (int i = 0; i < n; ++i) out[i] = map(std::uint32_t(row[col(i)]));
      break;
    case 16:
      for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = row + std::size_t(col(i)) * 2;
        out[i] = map(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8);
      }
      break;
    case 24:
      for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = row + std::size_t(col(i)) * 3;
        out[i] = map(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
      }
      break;
    default:
      for (int i = 0; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, row + std::size_t(col(i)) * 4, 4);
        out[i] = map(v);
      }
      break;
  }
}

// Writes one pixel value at column c.
inline void writePixel(std::uint8_t* row, int bpp, int c, std::uint32_t v) {
  switch (bpp) {
    case 1: {
      const int shift = 7 - (c & 7);
      row[c >> 3] = std::uint8_t((row[c >> 3] & ~(1 << shift)) | (v & 1) << shift);
      break;
    }
    case 4: {
      const int shift = (c & 1) ? 0 : 4;
      row[c >> 1] = std::uint8_t((row[c >> 1] & ~(15 << shift)) | (v & 15) << shift);
      break;
    }
    case 8:
      row[c] = std::uint8_t(v);
      break;
    case 16:
      row[std::size_t(c) * 2] = std::uint8_t(v);
      row[std::size_t(c) * 2 + 1] = std::uint8_t(v >> 8);
      break;
    case 24:
      row[std::size_t(c) * 3] = std::uint8_t(v);
      row[std::size_t(c) * 3 + 1] = std::uint8_t(v >> 8);
      row[std::size_t(c) * 3 + 2] = std::uint8_t(v >> 16);
      break;
    default:
      std::memcpy(row + std::size_t(c) * 4, &v, 4);
      break;
  }
}

// Writes n pixels from column x0; pixels whose skip flag is set stay as they are.
void writeRow(std::uint8_t* row, int bpp, int x0, int n, const std::uint32_t* v, const std::uint8_t* skip) {
  if (skip) {
    for (int i = 0; i < n; ++i) {
      if (!skip[i]) writePixel(row, bpp, x0 + i, v[i]);
    }
    return;
  }
  int i = 0;
  switch (bpp) {
    case 32:
      std::memcpy(row + std::size_t(x0) * 4, v, std::size_t(n) * 4);
      return;
    case 8:
      for (; i < n; ++i) row[x0 + i] = std::uint8_t(v[i]);
      return;
    case 1:
      // Whole bytes at once between the partial bytes at both ends.
      for (; i < n && ((x0 + i) & 7); ++i) writePixel(row, 1, x0 + i, v[i]);
      for (; i + 8 <= n; i += 8) {
        std::uint32_t byte = 0;
        for (int k = 0; k < 8; ++k) byte = byte << 1 | (v[i + k] & 1);
        row[(x0 + i) >> 3] = std::uint8_t(byte);
      }
      break;
    case 4:
      for (; i < n && ((x0 + i) & 1); ++i) writePixel(row, 4, x0 + i, v[i]);
      for (; i + 2 <= n; i += 2) row[(x0 + i) >> 1] = std::uint8_t((v[i] & 15) << 4 | (v[i + 1] & 15));
      break;
    default:
      break;
  }
  for (; i < n; ++i) writePixel(row, bpp, x0 + i, v[i]);
}

// ---- colour to destination value ----

// Turns colours into values of one destination bitmap. A paletted destination takes the
// nearest table entry (squared RGB distance, lowest index on ties); a monochrome bitmap
// without a table counts as black and white.
class Encoder {
 public:
  explicit Encoder(const Bitmap& dst) : bpp_(dst.bpp()) {
    if (bpp_ > 8) return;
    if (dst.hasColorTable()) {
      for (const RGBQuad& q : dst.colorTable()) add(q.red, q.green, q.blue);
    } else {
      add(0, 0, 0);
      add(255, 255, 255);
    }
  }

  int bpp() const { return bpp_; }

  std::uint32_t operator()(Xrgb c) const {
    if (bpp_ == 16) return pack555(c);
    if (bpp_ > 8) return c;
    return nearest(c);
  }

  // The same for many colours of a true-colour source: remembers recent answers.
  std::uint32_t cached(Xrgb c) {
    if (bpp_ > 8) return (*this)(c);
    if (cacheKeys_.empty()) {
      cacheKeys_.assign(kCacheSize, kEmpty);
      cacheValues_.assign(kCacheSize, 0);
    }
    const std::uint32_t slot = (c * 2654435761u) >> (32 - kCacheBits);
    if (cacheKeys_[slot] != c) {
      cacheKeys_[slot] = c;
      cacheValues_[slot] = nearest(c);
    }
    return cacheValues_[slot];
  }

 private:
  static constexpr int kCacheBits = 12;
  static constexpr std::size_t kCacheSize = std::size_t(1) << kCacheBits;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // never a colour

  void add(int r, int g, int b) {
    red_.push_back(r);
    green_.push_back(g);
    blue_.push_back(b);
  }

  std::uint32_t nearest(Xrgb c) const {
    const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
    std::uint32_t best = 0;
    int bestDistance = INT32_MAX;
    for (std::size_t i = 0; i < red_.size() && bestDistance != 0; ++i) {
      const int dr = r - red_[i], dg = g - green_[i], db = b - blue_[i];
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = std::uint32_t(i);
      }
    }
    return best;
  }

  int bpp_;
  std::vector<int> red_, green_, blue_;
  std::vector<std::uint32_t> cacheKeys_, cacheValues_;
};

// ---- source value to destination value ----

class Converter {
 public:
  Converter(const Bitmap& src, const Bitmap& dst, const DC& dc, Encoder& encoder)
      : srcBpp_(src.bpp()), encoder_(encoder) {
    if (sameFormat(src, dst)) {
      mode_ = Mode::Raw;
    } else if (srcBpp_ <= 8) {
      mode_ = Mode::Lut;
      if (src.hasColorTable()) {
        for (const RGBQuad& q : src.colorTable()) lut_.push_back(encoder(detail::xrgbOf(q)));
      } else {
        lut_ = {encoder(detail::resolveColor(dc.textColor())), encoder(detail::resolveColor(dc.bkColor()))};
      }
    } else {
      mode_ = Mode::TrueColor;
    }
  }

  bool raw() const { return mode_ == Mode::Raw; }
  // The destination value of each source index, when the source has a palette.
  const std::uint32_t* lut() const { return mode_ == Mode::Lut ? lut_.data() : nullptr; }

  // Reads n source pixels of `row` and leaves destination values in `out`.
  template <class Col>
  void read(const std::uint8_t* row, int n, Col col, std::uint32_t* out) {
    switch (mode_) {
      case Mode::Raw:
        readRow(row, srcBpp_, n, col, [](std::uint32_t v) { return v; }, out);
        break;
      case Mode::Lut: {
        const std::uint32_t* lut = lut_.data();
        readRow(row, srcBpp_, n, col, [lut](std::uint32_t v) { return lut[v]; }, out);
        break;
      }
      case Mode::TrueColor: {
        const int bpp = srcBpp_;
        readRow(row, bpp, n, col, [this, bpp](std::uint32_t v) { return encoder_.cached(trueColorOf(v, bpp)); },
                out);
        break;
      }
    }
  }

 private:
  enum class Mode { Raw, Lut, TrueColor };

  static bool sameFormat(const Bitmap& a, const Bitmap& b) {
    if (a.bpp() != b.bpp()) return false;
    const auto ta = a.colorTable(), tb = b.colorTable();
    return std::equal(ta.begin(), ta.end(), tb.begin(), tb.end());
  }

  int srcBpp_;
  Encoder& encoder_;
  Mode mode_ = Mode::Raw;
  std::vector<std::uint32_t> lut_;
};

// ---- brushes as destination values ----

bool hatchBit(HatchStyle style, int x, int y) {
  switch (style) {
    case HatchStyle::Horizontal: return y == 0;
    case HatchStyle::Vertical: return x == 0;
    case HatchStyle::FDiagonal: return x == y;
    case HatchStyle::BDiagonal: return x + y == 7;
    case HatchStyle::Cross: return x == 0 || y == 0;
    case HatchStyle::DiagCross: return x == y || x + y == 7;
  }
  return false;
}

// A brush laid out in destination values, tiled from the context's brush origin.
struct Pattern {
  int width = 1, height = 1;
  Point origin{};
  std::vector<std::uint32_t> values;
  std::vector<std::uint8_t> skip;  // empty: every pixel is painted

  void row(int y, int x0, int n, std::uint32_t* out, std::uint8_t* skipOut) const {
    const std::size_t rowStart = std::size_t(floorMod(std::int64_t(y) - origin.y, height)) * width;
    int px = int(floorMod(std::int64_t(x0) - origin.x, width));
    for (int i = 0; i < n; ++i) {
      out[i] = values[rowStart + px];
      if (skipOut) skipOut[i] = skip[rowStart + px];
      if (++px == width) px = 0;
    }
  }
};

Pattern makePattern(const Brush& brush, const DC& dc, const Bitmap& dst, Encoder& encoder) {
  Pattern p;
  p.origin = dc.brushOrigin();
  const std::uint32_t fore = encoder(detail::resolveColor(brush.color()));
  switch (brush.kind()) {
    case Brush::Kind::Solid:
      p.values = {fore};
      break;
    case Brush::Kind::Hatch: {
      p.width = p.height = 8;
      const std::uint32_t back = encoder(detail::resolveColor(dc.bkColor()));
      const bool transparent = dc.bkMode() == BkMode::Transparent;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool line = hatchBit(brush.hatch(), x, y);
          p.values.push_back(line ? fore : back);
          if (transparent) p.skip.push_back(!line);
        }
      }
      break;
    }
    case Brush::Kind::Pattern: {
      const Bitmap& pattern = *brush.pattern();
      p.width = pattern.width();
      p.height = pattern.height();
      p.values.resize(std::size_t(p.width) * p.height);
      Converter converter(pattern, dst, dc, encoder);
      for (int y = 0; y < p.height; ++y) {
        converter.read(pattern.row(y), p.width, [](int i) { return i; }, p.values.data() + std::size_t(y) * p.width);
      }
      break;
    }
  }
  return p;
}

// ---- raster operations ----

std::uint32_t ternary(std::uint8_t rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (rop3 >> i & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// d[i] = rop(p[i], s[i], d[i]) restricted to `mask`. (Plain source and pattern copies
// never come here: they write their operand whole, so raw copies keep every byte.)
void combine(std::uint8_t rop3, const std::uint32_t* p, const std::uint32_t* s, std::uint32_t* d, int n,
             std::uint32_t mask) {
  auto each = [&](auto f) {
    for (int i = 0; i < n; ++i) d[i] = f(i) & mask;
  };
  switch (rop3) {
    case kSrcAnd: each([&](int i) { return s[i] & d[i]; }); break;
    case kSrcPaint: each([&](int i) { return s[i] | d[i]; }); break;
    case 0x66: each([&](int i) { return s[i] ^ d[i]; }); break;
    case 0x44: each([&](int i) { return s[i] & ~d[i]; }); break;
    case 0x33: each([&](int i) { return ~s[i]; }); break;
    case 0xBB: each([&](int i) { return ~s[i] | d[i]; }); break;
    case 0xC0: each([&](int i) { return p[i] & s[i]; }); break;
    case 0x5A: each([&](int i) { return p[i] ^ d[i]; }); break;
    case 0x55: each([&](int i) { return ~d[i]; }); break;
    case 0x00: each([](int) { return 0u; }); break;
    case 0xFF: each([](int) { return ~0u; }); break;
    default: {
      static constexpr std::uint32_t kNone = 0;
      for (int i = 0; i < n; ++i) d[i] = ternary(rop3, p ? p[i] : kNone, s ? s[i] : kNone, d[i]) & mask;
      break;
    }
  }
}

// ---- geometry ----

// Source index picked for destination index d of extent D from a source extent S.
// All three are at most 2^31 - 1, so the products need more than 64 bits.
constexpr std::int64_t pick(std::int64_t d, std::int64_t D, std::int64_t S) {
  using Wide = unsigned __int128;
  const Wide wd = Wide(d), wD = Wide(D), wS = Wide(S);
  return std::int64_t(D < S ? (2 * wd * wS + wD) / (2 * wD) : ((2 * wd + 1) * wS - 1) / (2 * wD));
}

// One direction of a transfer after mapping and clipping.
struct Axis {
  int dst0 = 0;             // first destination coordinate drawn
  int n = 0;                // destination coordinates drawn
  bool contiguous = true;   // source coordinates run one by one from src[0]
  std::vector<int> src;     // source coordinate of each drawn destination coordinate
};

// Maps destination [x, x + w) onto source [sx, sx + sw) on the unclipped geometry, then
// keeps the destination coordinates inside [0, dstLimit) whose source lies in
// [0, srcLimit). Without a source (srcLimit < 0) only the destination clips.
Axis mapAxis(std::int64_t x, std::int64_t w, int dstLimit, std::int64_t sx, std::int64_t sw, int srcLimit) {
  Axis a;
  std::int64_t lo = std::max<std::int64_t>(0, -x), hi = std::min<std::int64_t>(w, dstLimit - x);
  if (srcLimit >= 0) {
    a.contiguous = w == sw;
    if (a.contiguous) {
      lo = std::max(lo, -sx);
      hi = std::min(hi, srcLimit - sx);
    } else {
      // Picks grow with d, so the destination indices with a source inside form one run.
      while (lo < hi && sx + pick(lo, w, sw) < 0) ++lo;
      while (hi > lo && sx + pick(hi - 1, w, sw) >= srcLimit) --hi;
    }
  }
  if (hi <= lo) return a;
  a.dst0 = int(x + lo);
  a.n = int(hi - lo);
  if (srcLimit >= 0) {
    a.src.resize(std::size_t(a.n));
    for (int i = 0; i < a.n; ++i) a.src[i] = int(sx + (a.contiguous ? lo + i : pick(lo + i, w, sw)));
  }
  return a;
}

// ---- the transfer ----

struct Transfer {
  DC& dc;
  const Bitmap* src = nullptr;  // null when the operation takes no source
  const Brush* brush = nullptr;  // null when the operation takes no pattern
  std::uint8_t rop3 = kSrcCopy;
};

void copyRawRows(Bitmap& dst, const Bitmap& src, const Axis& cols, const Axis& rows) {
  const std::size_t bytesPerPixel = std::size_t(dst.bpp()) / 8;
  const std::size_t bytes = std::size_t(cols.n) * bytesPerPixel;
  for (int r = 0; r < rows.n; ++r) {
    std::memmove(dst.row(rows.dst0 + r) + std::size_t(cols.dst0) * bytesPerPixel,
                 src.row(rows.src[r]) + std::size_t(cols.src[0]) * bytesPerPixel, bytes);
  }
}

template <int SrcBpp>
std::uint32_t indexAt(const std::uint8_t* row, int c) {
  if constexpr (SrcBpp == 1) return std::uint32_t(row[c >> 3] >> (7 - (c & 7))) & 1;
  if constexpr (SrcBpp == 4) return std::uint32_t(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15;
  return row[c];
}

template <int SrcBpp, class Op>
void lutTo32Rows(const Bitmap& src, Bitmap& dst, const Axis& cols, const Axis& rows, const std::uint32_t* lut, Op op) {
  const int* c = cols.src.data();
  // Sub-byte sources are unpacked once per source row into colours, then picked.
  const int first = c[0], span = c[cols.n - 1] - first + 1;
  std::vector<std::uint32_t> unpacked(SrcBpp < 8 ? std::size_t(span) : 0);
  int unpackedRow = -1;
  for (int r = 0; r < rows.n; ++r) {
    const std::uint8_t* srow = src.row(rows.src[r]);
    std::uint8_t* d = dst.row(rows.dst0 + r) + std::size_t(cols.dst0) * 4;
    if constexpr (SrcBpp < 8) {
      if (rows.src[r] != unpackedRow) {
        for (int k = 0; k < span; ++k) unpacked[k] = lut[indexAt<SrcBpp>(srow, first + k)];
        unpackedRow = rows.src[r];
      }
    }
    for (int i = 0; i < cols.n; ++i, d += 4) {
      std::uint32_t v;
      std::memcpy(&v, d, 4);
      const std::uint32_t s = SrcBpp < 8 ? unpacked[c[i] - first] : lut[indexAt<SrcBpp>(srow, c[i])];
      v = op(s, v);
      std::memcpy(d, &v, 4);
    }
  }
}

template <int SrcBpp>
void lutTo32(std::uint8_t rop3, const Bitmap& src, Bitmap& dst, const Axis& cols, const Axis& rows,
             const std::uint32_t* lut) {
  switch (rop3) {
    case kSrcCopy:
      lutTo32Rows<SrcBpp>(src, dst, cols, rows, lut, [](std::uint32_t s, std::uint32_t) { return s; });
      break;
    case kSrcAnd:
      lutTo32Rows<SrcBpp>(src, dst, cols, rows, lut, [](std::uint32_t s, std::uint32_t d) { return s & d & 0xFFFFFF; });
      break;
    default:
      lutTo32Rows<SrcBpp>(src, dst, cols, rows, lut, [](std::uint32_t s, std::uint32_t d) { return (s | d) & 0xFFFFFF; });
      break;
  }
}

// Paletted images and masks drawn onto 32-bpp surfaces (every preview frame) in one
// pass per row. False when the transfer is not of that kind.
bool palettedOnto32(const Transfer& t, const Converter& converter, Bitmap& dst, const Axis& cols,
                    const Axis& rows) {
  const std::uint32_t* lut = converter.lut();
  if (!lut || t.brush || dst.bpp() != 32) return false;
  if (t.rop3 != kSrcCopy && t.rop3 != kSrcAnd && t.rop3 != kSrcPaint) return false;
  switch (t.src->bpp()) {
    case 1: lutTo32<1>(t.rop3, *t.src, dst, cols, rows, lut); break;
    case 4: lutTo32<4>(t.rop3, *t.src, dst, cols, rows, lut); break;
    default: lutTo32<8>(t.rop3, *t.src, dst, cols, rows, lut); break;
  }
  return true;
}

bool run(const Transfer& t, const Axis& cols, const Axis& rows) {
  if (cols.n <= 0 || rows.n <= 0) return true;
  Bitmap& dst = *t.dc.bitmap();
  Encoder encoder(dst);
  std::optional<Converter> converter;
  if (t.src) {
    converter.emplace(*t.src, dst, t.dc, encoder);
    if (t.rop3 == kSrcCopy && converter->raw() && cols.contiguous && dst.bpp() >= 8) {
      copyRawRows(dst, *t.src, cols, rows);
      return true;
    }
    if (palettedOnto32(t, *converter, dst, cols, rows)) return true;
  }

  std::optional<Pattern> pattern;
  if (t.brush) pattern = makePattern(*t.brush, t.dc, dst, encoder);
  const int n = cols.n;
  std::vector<std::uint32_t> sBuf(t.src ? n : 0), pBuf(pattern ? n : 0), dBuf(n);
  std::vector<std::uint8_t> skip(pattern && !pattern->skip.empty() ? n : 0);
  std::uint8_t* skipRow = skip.empty() ? nullptr : skip.data();
  // A solid colour is the same on every row.
  const bool patternPerRow = pattern && (pattern->values.size() > 1 || skipRow);
  if (pattern && !patternPerRow) std::fill(pBuf.begin(), pBuf.end(), pattern->values[0]);
  // Plain copies write their one operand as it stands.
  const std::uint32_t* out = t.rop3 == kSrcCopy ? sBuf.data() : t.rop3 == kPatCopy ? pBuf.data() : dBuf.data();
  const bool compute = out == dBuf.data();
  const std::uint32_t mask = valueMask(dst.bpp());
  const int* srcCols = t.src ? cols.src.data() : nullptr;
  const int x0 = cols.dst0;

  for (int r = 0; r < rows.n; ++r) {
    const int y = rows.dst0 + r;
    std::uint8_t* drow = dst.row(y);
    if (t.src) converter->read(t.src->row(rows.src[r]), n, [srcCols](int i) { return srcCols[i]; }, sBuf.data());
    if (patternPerRow) pattern->row(y, x0, n, pBuf.data(), skipRow);
    if (compute) {
      if (usesDest(t.rop3)) {
        if (dst.bpp() == 32) {
          std::memcpy(dBuf.data(), drow + std::size_t(x0) * 4, std::size_t(n) * 4);
        } else {
          readRow(drow, dst.bpp(), n, [x0](int i) { return x0 + i; }, [](std::uint32_t v) { return v; }, dBuf.data());
        }
      }
      combine(t.rop3, pBuf.data(), sBuf.data(), dBuf.data(), n, mask);
    }
    writeRow(drow, dst.bpp(), x0, n, out, skipRow);
  }
  return true;
}

// Pattern and destination only, over the destination rectangle (x, y, w, h).
bool paint(DC& dc, const Brush* brush, std::uint8_t rop3, std::int64_t x, std::int64_t y, std::int64_t w,
           std::int64_t h) {
  if (usesPattern(rop3) && !brush) return false;
  const Bitmap& dst = *dc.bitmap();
  Transfer t{dc, nullptr, usesPattern(rop3) ? brush : nullptr, rop3};
  return run(t, mapAxis(x, w, dst.width(), 0, 0, -1), mapAxis(y, h, dst.height(), 0, 0, -1));
}

}  // namespace

// ---- interface ----

bool patBlt(DC* dst, int x, int y, int w, int h, std::uint32_t rop) {
  const auto rop3 = std::uint8_t(rop >> 16);
  if (!dst || usesSource(rop3) || w < 0 || h < 0) return false;
  return paint(*dst, dst->brush(), rop3, x, y, w, h);
}

bool fillRect(DC* dc, const Rect& r, Brush* brush) {
  if (!dc || !brush) return false;
  if (r.empty()) return true;
  return paint(*dc, brush, kPatCopy, r.left, r.top, std::int64_t(r.right) - r.left, std::int64_t(r.bottom) - r.top);
}

bool fillRegion(DC* dc, const Region* rgn, Brush* brush) {
  if (!dc || !rgn || !brush) return false;
  for (const Rect& r : rgn->rects()) fillRect(dc, r, brush);
  return true;
}

bool bitBlt(DC* dst, int x, int y, int w, int h, DC* src, int sx, int sy, std::uint32_t rop) {
  return stretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool stretchBlt(DC* dst, int x, int y, int w, int h, DC* src, int sx, int sy, int sw, int sh, std::uint32_t rop) {
  const auto rop3 = std::uint8_t(rop >> 16);
  if (!dst || w < 0 || h < 0) return false;
  if (!usesSource(rop3)) return paint(*dst, dst->brush(), rop3, x, y, w, h);
  if (!src || sw < 0 || sh < 0) return false;
  if (sw == 0 || sh == 0) return true;

  const Bitmap* source = src->bitmap();
  // A transfer inside one bitmap reads from a copy, so overlapping rows are read before
  // they are overwritten.
  std::unique_ptr<Bitmap> copy;
  if (source == dst->bitmap()) {
    copy.reset(BitmapAccess::create(source->width(), source->height(), source->bpp(), source->topDown(),
                                    source->hasColorTable(), source->colorTable()));
    if (!copy) return false;
    std::memcpy(copy->bits(), source->bits(), source->byteSize());
    source = copy.get();
  }
  const Bitmap& target = *dst->bitmap();
  Transfer t{*dst, source, usesPattern(rop3) ? dst->brush() : nullptr, rop3};
  return run(t, mapAxis(x, w, target.width(), sx, sw, source->width()),
             mapAxis(y, h, target.height(), sy, sh, source->height()));
}

}  // namespace raster
