// Packed bitmaps and bitmap files: uncompressed 1 to 32 bpp, RLE8, RLE4 and bit fields.
// The rows keep their stored order: a bottom-up file gives a bottom-up bitmap.
#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/raster/raster_internal.h"

namespace raster {
namespace detail {
namespace {

// The values of the compression field stored at offset 16 of an info header.
enum Compression : std::uint32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3 };

// Little-endian reads over a byte span. The u16, u32 and i32 readers do not check bounds, so
// callers first confirm the range with has(); from() clamps a start past the end to an empty span.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  // Tests `at` before subtracting, so `at + n` is never formed and cannot overflow: with 10 bytes,
  // has(8, 2) is true and has(8, 3) false.
  bool has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
  std::uint16_t u16(std::size_t at) const { return std::uint16_t(data_[at] | data_[at + 1] << 8); }
  std::uint32_t u32(std::size_t at) const { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; }
  std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
  std::span<const std::uint8_t> from(std::size_t at) const { return data_.subspan(std::min(at, data_.size())); }

 private:
  std::span<const std::uint8_t> data_;
};

struct DibHeader {
  // Both widths are kept in 64 bits so that negating a top-down height and comparing against
  // INT32_MAX cannot overflow.
  std::int64_t width = 0, height = 0;  // height negative: top-down rows
  int bpp = 0;
  std::uint32_t compression = kRGB;
  std::uint32_t masks[3] = {};  // red, green, blue for bit fields
  std::size_t headerEnd = 0;    // where the colour table starts
  // entrySize is 3 for the core header's table and 4 for every other header.
  std::size_t tableEntries = 0, entrySize = 4;
};

// The first u32 is the header's size: 12 selects the core layout with 16-bit unsigned dimensions
// and no compression field; any other header must be at least 40 bytes and wholly present.
bool readHeader(const Bytes& in, DibHeader& h) {
  if (!in.has(0, 4)) return false;
  const std::uint32_t size = in.u32(0);
  if (size == 12 && in.has(0, 12)) {  // the old core header
    h.width = in.u16(4);
    h.height = in.u16(6);
    h.bpp = in.u16(10);
    h.entrySize = 3;
    h.headerEnd = 12;
    // A core header always carries a full table for 8 bpp and below, e.g. 256 entries of 3 bytes
    // at 8 bpp.
    h.tableEntries = h.bpp <= 8 ? std::size_t(1) << h.bpp : 0;
    return true;
  }
  if (size < 40 || !in.has(0, size)) return false;
  h.width = in.i32(4);
  h.height = in.i32(8);
  h.bpp = in.u16(14);
  h.compression = in.u32(16);
  const std::uint32_t used = in.u32(32);
  h.headerEnd = size;
  if (h.compression == kBitFields) {
    std::size_t at = 40;
    // Headers of 52 bytes or more hold the masks at offset 40; shorter ones have them as 12 bytes
    // after the header, and the colour table then starts after those bytes.
    if (size < 52) {  // the masks follow a 40-byte header
      if (!in.has(size, 12)) return false;
      at = size;
      h.headerEnd = size + 12;
    }
    for (int i = 0; i < 3; ++i) h.masks[i] = in.u32(at + 4 * std::size_t(i));
  }
  // A nonzero colours-used count wins at any depth; otherwise 1 to 8 bpp get 2^bpp entries, e.g.
  // 16 at 4 bpp, and deeper images get none.
  h.tableEntries = used ? used : h.bpp <= 8 && h.bpp > 0 ? std::size_t(1) << h.bpp : 0;
  return true;
}

bool consistent(const DibHeader& h) {
  if (!validDepth(h.bpp) || h.width <= 0 || h.height == 0) return false;
  switch (h.compression) {
    case kRGB: return true;
    // Run-length data is only accepted bottom-up, i.e. with a positive height.
    case kRLE8: return h.bpp == 8 && h.height > 0;
    case kRLE4: return h.bpp == 4 && h.height > 0;
    case kBitFields: return (h.bpp == 16 || h.bpp == 32) && (h.masks[0] | h.masks[1] | h.masks[2]) != 0;
    default: return false;
  }
}

std::vector<RGBQuad> readTable(const Bytes& in, const DibHeader& h) {
  std::vector<RGBQuad> table;
  if (h.bpp > 8) return table;
  // The count is capped at 2^bpp, so a colours-used field of 300 at 8 bpp still yields 256
  // entries; the fourth byte of each entry is set to 0 whatever the file holds.
  const std::size_t n = std::min(h.tableEntries, std::size_t(1) << h.bpp);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = h.headerEnd + i * h.entrySize;
    table.push_back(RGBQuad{in.from(at)[0], in.from(at + 1)[0], in.from(at + 2)[0], 0});
  }
  return table;
}

// Uncompressed rows as stored; the last row may lack its padding.
bool copyRows(Bitmap& b, std::span<const std::uint8_t> data) {
  const std::size_t stride = std::size_t(b.stride());
  const std::size_t lastRow = (std::size_t(b.width()) * b.bpp() + 7) / 8;
  // Every row but the last must be present at full stride. For 2 rows of width 3 at 24 bpp that is
  // one stride plus 9 bytes; bitmap bytes past the data are left as created.
  if (data.size() < stride * std::size_t(b.height() - 1) + lastRow) return false;
  std::memcpy(b.bits(), data.data(), std::min(data.size(), b.byteSize()));
  return true;
}

// One colour channel of a bit-field pixel scaled to 0 .. 255.
std::uint32_t channel(std::uint32_t v, std::uint32_t mask) {
  if (!mask) return 0;
  // The mask is shifted down to its lowest set bit and only the run of ones from there counts, so
  // any bits beyond a gap are ignored.
  const int shift = std::countr_zero(mask);
  const std::uint32_t m = mask >> shift;
  const int bits = std::countr_one(m);
  const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bits) - 1;
  const std::uint64_t value = (v >> shift) & max;
  // Scales with rounding in 64 bits, so a full 32-bit mask cannot overflow. For mask 0x07E0 (6
  // bits, max 63), a field of 32 gives (8160 + 31) / 63 = 130.
  return std::uint32_t((value * 255 + max / 2) / max);
}

// Bit fields other than the native X1R5G5B5 and BGRX layouts, converted to those.
bool convertBitFields(Bitmap& b, std::span<const std::uint8_t> data, const std::uint32_t masks[3]) {
  const std::size_t bytesPerPixel = std::size_t(b.bpp()) / 8;
  const std::size_t stride = std::size_t(b.stride());
  // The source rows are taken at the bitmap's own stride, and the last row needs only its pixel
  // bytes.
  if (data.size() < stride * std::size_t(b.height() - 1) + bytesPerPixel * std::size_t(b.width())) return false;
  for (int y = 0; y < b.height(); ++y) {
    const std::uint8_t* in = data.data() + std::size_t(y) * stride;
    std::uint8_t* out = b.bits() + std::size_t(y) * stride;
    for (int x = 0; x < b.width(); ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, in + std::size_t(x) * bytesPerPixel, bytesPerPixel);
      const std::uint32_t r = channel(v, masks[0]), g = channel(v, masks[1]), bl = channel(v, masks[2]);
      if (b.bpp() == 16) {
        // Each channel is cut to its top 5 bits: r 255, g 130, b 0 pack to 0x7C00 | 0x0200 =
        // 0x7E00.
        const auto word = std::uint16_t((r >> 3) << 10 | (g >> 3) << 5 | bl >> 3);
        std::memcpy(out + std::size_t(x) * 2, &word, 2);
      } else {
        const std::uint32_t word = r << 16 | g << 8 | bl;
        std::memcpy(out + std::size_t(x) * 4, &word, 4);
      }
    }
  }
  return true;
}

bool nativeFields(int bpp, const std::uint32_t masks[3]) {
  // Any depth other than 16 reaches here only as 32 bpp, since consistent() allows nothing else
  // for bit fields.
  if (bpp == 16) return masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
  return masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF;
}

// Run-length rows; `nibbles` for RLE4. Rows count in stored order; pixels that the
// data never reaches stay 0.
void decodeRle(Bitmap& b, std::span<const std::uint8_t> data, bool nibbles) {
  // Positions outside the bitmap are dropped, so deltas and long runs never write past the rows.
  // In RLE4 an even column takes the high nibble: x 5 lands in the low nibble of byte 2.
  auto put = [&b, nibbles](std::int64_t x, std::int64_t y, std::uint8_t v) {
    if (x < 0 || x >= b.width() || y < 0 || y >= b.height()) return;
    std::uint8_t* row = b.bits() + std::size_t(y) * std::size_t(b.stride());
    if (!nibbles) {
      row[x] = v;
    } else {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = std::uint8_t((row[x >> 1] & ~(15 << shift)) | (v & 15) << shift);
    }
  };
  auto pixelOf = [nibbles](std::uint8_t byte, std::size_t k) -> std::uint8_t {
    // An RLE4 run alternates its byte's two nibbles: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
    return nibbles ? std::uint8_t((k & 1) ? byte & 15 : byte >> 4) : byte;
  };
  std::size_t p = 0;
  std::int64_t x = 0, y = 0;
  // Each step needs a whole two-byte pair, and decoding stops once y passes the last row.
  while (p + 1 < data.size() && y < b.height()) {
    const std::uint8_t count = data[p], value = data[p + 1];
    p += 2;
    if (count > 0) {
      for (std::size_t k = 0; k < count; ++k) put(x++, y, pixelOf(value, k));
    } else if (value == 0) {  // end of row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      // A delta needs two more bytes, which are added as unsigned offsets to x and y.
      if (p + 1 >= data.size()) break;
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {  // `value` literal pixels, padded to a 16-bit boundary
      // Absolute runs are padded to an even byte count: RLE4 with value 5 uses 3 bytes and skips
      // 4; RLE8 with value 3 skips 4.
      const std::size_t bytes = nibbles ? (value + 1u) / 2 : value;
      for (std::size_t k = 0; k < value; ++k) {
        const std::size_t at = p + (nibbles ? k / 2 : k);
        // Data that ends inside a run stops decoding, and the pixels already written stay.
        if (at >= data.size()) return;
        put(x++, y, pixelOf(data[at], k));
      }
      p += bytes + (bytes & 1);
    }
  }
}

Bitmap* parse(std::span<const std::uint8_t> dib, std::size_t bitsOffset) {
  const Bytes in(dib);
  DibHeader h;
  // INT32_MIN is refused because its magnitude cannot be a row count.
  if (!readHeader(in, h) || !consistent(h) || h.height == INT32_MIN) return nullptr;
  if (!in.has(0, h.headerEnd)) return nullptr;
  std::size_t pixelsAt = 0;
  // With a 40-byte header and rows stated at 1064, the table is limited to (1064 - 40) / 4 = 256
  // entries. Without a usable offset, the rows follow the table directly, which must then fit in
  // the data.
  if (bitsOffset >= h.headerEnd && bitsOffset <= in.size()) {
    // The stated place of the rows wins; a table that would run into them is shorter.
    pixelsAt = bitsOffset;
    h.tableEntries = std::min(h.tableEntries, (bitsOffset - h.headerEnd) / h.entrySize);
  } else {
    if (h.tableEntries > (in.size() - h.headerEnd) / h.entrySize) return nullptr;
    pixelsAt = h.headerEnd + h.tableEntries * h.entrySize;
  }

  const bool topDown = h.height < 0;
  const std::int64_t height = topDown ? -h.height : h.height;
  if (h.width > INT32_MAX || height > INT32_MAX) return nullptr;
  const std::vector<RGBQuad> table = readTable(in, h);
  // The unique_ptr frees the bitmap on every failed decode; only a successful parse hands the raw
  // pointer to the caller, who then owns it.
  std::unique_ptr<Bitmap> b(BitmapAccess::create(int(h.width), int(height), h.bpp, topDown, true, table));
  if (!b) return nullptr;

  const std::span<const std::uint8_t> data = in.from(pixelsAt);
  bool ok = true;
  switch (h.compression) {
    case kRLE8: decodeRle(*b, data, false); break;
    case kRLE4: decodeRle(*b, data, true); break;
    case kBitFields: ok = nativeFields(h.bpp, h.masks) ? copyRows(*b, data) : convertBitFields(*b, data, h.masks); break;
    default: ok = copyRows(*b, data); break;
  }
  return ok ? b.release() : nullptr;
}

}  // namespace

// An allocation failure yields null, just like rejected data.
Bitmap* parsePackedDib(std::span<const std::uint8_t> dib, std::size_t bitsOffset) noexcept {
  try {
    return parse(dib, bitsOffset);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace detail

Bitmap* loadBitmapFile(const std::string& path) {
  constexpr std::size_t kFileHeader = 14;
  try {
    std::ifstream f(path, std::ios::binary);
    if (!f) return nullptr;
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // At least a file header plus the smallest (core) header, and the "BM" signature.
    if (file.size() < kFileHeader + 12 || file[0] != 'B' || file[1] != 'M') return nullptr;
    const std::uint32_t offBits = std::uint32_t(file[10]) | std::uint32_t(file[11]) << 8 |
                                  std::uint32_t(file[12]) << 16 | std::uint32_t(file[13]) << 24;
    // The file's pixel offset counts from the start of the file, so it is rebased onto the header:
    // 54 becomes 40. Values of 14 or less become 0, which lies below every header end, so the
    // table-following placement is used.
    const std::size_t bitsOffset = offBits > kFileHeader ? offBits - kFileHeader : 0;
    return detail::parsePackedDib(std::span(file).subspan(kFileHeader), bitsOffset);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace raster
