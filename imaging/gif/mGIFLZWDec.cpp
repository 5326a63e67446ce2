#include "imaging/gif/mGIFLZWDec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/gif/cGIF.h"

namespace mGIFLZWDec {

namespace {

constexpr int kMaxCodes = 4096;  // codes are at most 12 bits wide
constexpr int kMaxWidth = 12;
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Where the next pixel goes. pass is -1 for an image stored top to bottom.
struct RowPos {
  std::uint8_t* line;
  std::int32_t column;
  std::int32_t row;
  std::int32_t pass;
};

// Least significant bit first, as GIF packs its codes; never reads past the data.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : p_(data.data()), end_(data.data() + data.size()) {}

  // False when the data holds fewer than `width` further bits.
  bool Read(int width, int& code) {
    if (bits_ < width && !Refill(width)) return false;
    code = int(buf_ & ((std::uint64_t(1) << width) - 1));
    buf_ >>= width;
    bits_ -= width;
    return true;
  }

 private:
  bool Refill(int width) {
    if (end_ - p_ >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p_, 8);
      if constexpr (std::endian::native == std::endian::big) v = ByteSwap(v);
      buf_ |= v << bits_;
      p_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return true;
    }
    while (bits_ <= 56 && p_ < end_) {
      buf_ |= std::uint64_t(*p_++) << bits_;
      bits_ += 8;
    }
    return bits_ >= width;
  }

  static std::uint64_t ByteSwap(std::uint64_t v) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
    return r;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t buf_ = 0;
  int bits_ = 0;
};

class Decoder {
 public:
  Decoder(const PixelRows& rows, bool interlaced, int minCodeSize)
      : rows_(rows), interlaced_(interlaced), clear_(1 << minCodeSize), initialWidth_(minCodeSize + 1) {}

  std::int64_t Run(std::span<const std::uint8_t> data);

 private:
  // Steps to the next row in storage order; false when the image is full.
  bool NextRow(RowPos& pos) const;
  // Writes the string of `code` (length len) at pos and gives in `at` where it starts
  // (null when it does not lie in one row); false when the image is full.
  bool WriteString(RowPos& pos, int code, int len, const std::uint8_t*& at);
  // The rare case of a string that runs past the end of its row.
  bool WriteAcross(RowPos& pos, int code, int len);

  const PixelRows rows_;
  const bool interlaced_;
  const int clear_;
  const int initialWidth_;
  std::int64_t written_ = 0;
  // Entries clear + 2 .. 4095; a string is its prefix's string plus its suffix byte.
  std::uint16_t prefix_[kMaxCodes];
  std::uint8_t suffix_[kMaxCodes];
  std::uint8_t first_[kMaxCodes];
  std::uint16_t length_[kMaxCodes];
  // Where the string already lies in the image, in one row, or null. A new string is
  // the previous code's string and the first byte after it, so while both lie in one
  // row it is a copy of what was written there; no chain needs following.
  const std::uint8_t* copy_[kMaxCodes];
  // The longest string a 12-bit table can hold is shorter than the table.
  std::uint8_t stack_[kMaxCodes];
};

bool Decoder::NextRow(RowPos& pos) const {
  pos.column = 0;
  if (pos.pass < 0) {
    if (++pos.row >= rows_.Height) return false;
  } else {
    pos.row += kPassStep[pos.pass];
    while (pos.row >= rows_.Height) {
      if (++pos.pass == 4) return false;
      pos.row = kPassStart[pos.pass];
    }
  }
  pos.line = rows_.Bits + pos.row * rows_.Stride;
  return true;
}

// n bytes from s to d, n at most 16, without touching a byte past either range; the
// loads come before the stores, so d may start where s ends.
inline void CopyShort(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    const std::uint8_t a = s[0], b = s[n / 2], c = s[n - 1];
    d[0] = a;
    d[n / 2] = b;
    d[n - 1] = c;
  }
}

inline bool Decoder::WriteString(RowPos& pos, int code, int len, const std::uint8_t*& at) {
  written_ += len;
  if (len > rows_.Width - pos.column) {
    at = nullptr;
    return WriteAcross(pos, code, len);
  }
  std::uint8_t* d = pos.line + pos.column;
  if (code < clear_) {
    *d = std::uint8_t(code);
  } else if (const std::uint8_t* s = copy_[code]) {
    const std::size_t n = std::size_t(len) - 1;  // the prefix's string; the suffix follows
    if (n <= 16) {
      CopyShort(d, s, n);
    } else {
      std::memcpy(d, s, n);
    }
    d[n] = suffix_[code];
  } else {
    for (std::uint8_t* e = d + len - 1; code >= clear_; code = prefix_[code]) *e-- = suffix_[code];
    *d = std::uint8_t(code);
  }
  at = d;
  pos.column += len;
  return pos.column < rows_.Width || NextRow(pos);
}

bool Decoder::WriteAcross(RowPos& pos, int code, int len) {
  std::uint8_t* s = stack_ + len;
  while (code >= clear_) {
    *--s = suffix_[code];
    code = prefix_[code];
  }
  *--s = std::uint8_t(code);
  for (int left = len; left > 0;) {
    const int n = std::min(left, rows_.Width - pos.column);
    std::memcpy(pos.line + pos.column, s, std::size_t(n));
    s += n;
    left -= n;
    pos.column += n;
    if (pos.column == rows_.Width && !NextRow(pos)) {
      written_ -= left;  // the image is full: the rest of the string falls away
      return false;
    }
  }
  return true;
}

std::int64_t Decoder::Run(std::span<const std::uint8_t> data) {
  BitReader in(data);
  const int endCode = clear_ + 1;
  int width = initialWidth_;
  int maxCode = (1 << width) - 1;
  int next = clear_ + 2;
  int old = -1;  // no previous code since the last clear code (or the start)
  std::uint8_t oldFirst = 0;
  int oldLen = 0;
  const std::uint8_t* oldAt = nullptr;  // where the old code's string lies, in one row
  RowPos pos{rows_.Bits, 0, 0, interlaced_ ? 0 : -1};
  int code;
  while (in.Read(width, code)) {
    if (code == clear_) {
      width = initialWidth_;
      maxCode = (1 << width) - 1;
      next = clear_ + 2;
      old = -1;
      continue;
    }
    if (code == endCode) break;
    if (code > clear_ && (old < 0 || code > next)) break;  // the table has no such string
    if (old >= 0 && next < kMaxCodes) {
      prefix_[next] = std::uint16_t(old);
      suffix_[next] = code < clear_ ? std::uint8_t(code) : code == next ? oldFirst : first_[code];
      first_[next] = oldFirst;
      length_[next] = std::uint16_t(oldLen + 1);
      // The first byte after the old string is the one this code writes next to it.
      copy_[next] = pos.column != 0 ? oldAt : nullptr;
      ++next;
    }
    // Tested after every code, the first after a clear code included: with a minimum
    // code size of 1 that one already widens the codes (next code 4), as encoders expect.
    if (next > maxCode && width < kMaxWidth) maxCode = (1 << ++width) - 1;
    const int len = code < clear_ ? 1 : length_[code];
    oldFirst = code < clear_ ? std::uint8_t(code) : first_[code];
    oldLen = len;
    old = code;
    if (!WriteString(pos, code, len, oldAt)) break;
  }
  return written_;
}

}  // namespace

void InitPowerTable() {}

std::int64_t Decompress(const PixelRows& Rows, bool Interlaced, int MinCodeSize, std::span<const std::uint8_t> Data) {
  if (MinCodeSize < 1 || MinCodeSize > 8 || Rows.Bits == nullptr || Rows.Width <= 0 || Rows.Height <= 0) return 0;
  // About 60 KB of tables: on the heap they would cost an allocation per frame, so the
  // decoder lives on the stack of the call.
  Decoder decoder(Rows, Interlaced, MinCodeSize);
  return decoder.Run(Data);
}

void DecodeFrame(GIFFrame& Frame, bool Interlaced, std::uint8_t MinCodeSize, std::span<const std::uint8_t> Data) {
  const cDIB* image = Frame.DIBXOR.get();
  if (image == nullptr || image->BPP() != 8 || image->lpBits() == nullptr) return;
  const PixelRows rows{image->lpBits(), image->BytesPerScanline(), image->Width(), image->Height()};
  Decompress(rows, Interlaced, MinCodeSize, Data);
}

}  // namespace mGIFLZWDec
