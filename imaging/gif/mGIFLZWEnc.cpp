#include "imaging/gif/mGIFLZWEnc.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/gif/cGIF.h"

namespace mGIFLZWEnc {

namespace {

constexpr std::array<std::uint32_t, 17> MakeCodeMasks() {
  std::array<std::uint32_t, 17> m{};
  for (int k = 0; k <= 16; ++k) m[std::size_t(k)] = (std::uint32_t(1) << k) - 1;
  return m;
}

// The hash's shift: the number of doublings that take the table size to 65536 or more
// is 4, and the shift is 8 minus that. It decides the slot of every string, so it
// decides the bytes of the stream.
constexpr int HashShift = 4;

constexpr int FlushAt = SubBlockSize * PendingBlocks;

// A slot's word is (key << 12) | code with a code of 1 .. 4095, so (word ^ (key << 12))
// - 1 is below 4095 exactly when the slot holds `key`; an empty slot (0) never matches.
constexpr std::uint32_t CodeBits = 12;
constexpr std::uint32_t CodeLimit = 1u << CodeBits;
inline bool Holds(std::uint32_t word, std::uint32_t keyShifted, std::uint32_t& code) {
  code = word ^ keyShifted;
  return code - 1 < CodeLimit - 1;
}

inline void StoreLE64(std::uint8_t* at, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &v, 8);
  } else {
    for (int k = 0; k < 8; ++k) at[k] = std::uint8_t(v >> (8 * k));
  }
}

// Writes the first `count` pending bytes as sub-blocks: whole ones of 254 bytes and, when
// `all`, a short last one. The bytes not written move to the front. Returns what is left.
std::int32_t WriteSubBlocks(EncoderState& s, std::int32_t count, bool all) {
  std::int32_t at = 0;
  while (count - at >= SubBlockSize || (all && count > at)) {
    const std::int32_t n = std::min(SubBlockSize, count - at);
    const std::uint8_t length = std::uint8_t(n);
    if (s.WriteFailed || s.OutputFile == nullptr || (!s.Joined && !s.OutputFile->Write(&length, 1)) ||
        !s.OutputFile->Write(s.Pending.data() + at, std::size_t(n)))
      s.WriteFailed = true;
    at += n;
  }
  if (at > 0 && at < count) std::memmove(s.Pending.data(), s.Pending.data() + at, std::size_t(count - at));
  return count - at;
}

// The bit packer and the code-width bookkeeping. Compress copies the state's fields into
// one of these for the whole compression, so that they live in registers instead of being
// reloaded after every store into the string table.
class CodeWriter {
 public:
  explicit CodeWriter(EncoderState& s)
      : s_(s),
        buf_(s.Pending.data()),
        accum_(s.BitAccumulator),
        bits_(s.BitCount),
        width_(s.CodeWidth),
        largest_(s.LargestCode),
        count_(s.PendingCount),
        resetPending_(s.ResetPending),
        NextFreeCode(s.NextFreeCode) {}

  void Store() const {
    s_.BitAccumulator = accum_;
    s_.BitCount = bits_;
    s_.CodeWidth = width_;
    s_.LargestCode = largest_;
    s_.PendingCount = count_;
    s_.ResetPending = resetPending_;
    s_.NextFreeCode = NextFreeCode;
  }

  void AddByte(std::uint8_t b) {
    buf_[count_++] = b;
    if (count_ >= FlushAt) count_ = WriteSubBlocks(s_, count_, false);
  }

  void FlushPacket() { count_ = WriteSubBlocks(s_, count_, true); }

  // Every code but the end code, least significant bit first. Whole bytes go to the
  // pending buffer at once (one 8-byte store), the rest stays in the accumulator. The
  // width test runs after the code went out, so the first code written once the next
  // free code passed the largest code keeps the old width.
  void Put(std::int32_t code) {
    accum_ |= std::uint64_t(std::uint32_t(code)) << bits_;
    bits_ += width_;
    StoreLE64(buf_ + count_, accum_);
    const std::int32_t bytes = bits_ >> 3;
    count_ += bytes;
    accum_ >>= 8 * bytes;
    bits_ &= 7;
    if (count_ >= FlushAt) count_ = WriteSubBlocks(s_, count_, false);
    if (resetPending_) {
      width_ = s_.InitialWidth;
      largest_ = (1 << width_) - 1;
      resetPending_ = false;
    } else if (NextFreeCode > largest_) {
      ++width_;
      largest_ = width_ == MaxBits ? MaxMaxCode : (1 << width_) - 1;
    }
  }

  // After the end code: the last partial byte and the last sub-block go out.
  void Finish() {
    while (bits_ > 0) {
      AddByte(std::uint8_t(accum_));
      accum_ >>= 8;
      bits_ -= 8;
    }
    bits_ = 0;
    accum_ = 0;
    FlushPacket();
  }

  void Output(std::int32_t code) {
    Put(code);
    if (code == s_.EndCode) Finish();
  }

  void ClearBlock() {
    mGIFLZWEnc::ClearHash(s_);
    NextFreeCode = s_.ClearCode + 2;
    resetPending_ = true;
    Put(s_.ClearCode);
  }

 private:
  EncoderState& s_;
  std::uint8_t* const buf_;
  std::uint64_t accum_;
  std::int32_t bits_;
  std::int32_t width_;
  std::int32_t largest_;
  std::int32_t count_;
  bool resetPending_;

 public:
  std::int32_t NextFreeCode;
};

// Moves (row, pass) on to the next row in storage order; false when no row is left.
// Passes that start below the last row are skipped, so the four-pass order holds at
// every height (3 rows: 0, 2, 1; 4 rows: 0, 2, 1, 3).
bool AdvanceRow(std::int32_t& row, std::int32_t& pass, std::int32_t height, bool interlace) {
  if (!interlace) return ++row < height;
  static constexpr std::int32_t step[4] = {8, 8, 4, 2};
  static constexpr std::int32_t start[4] = {0, 4, 2, 1};
  row += step[pass];
  while (row >= height) {
    if (pass == 3) return false;
    ++pass;
    row = start[pass];
  }
  return true;
}

bool GeometryFits(const EncoderState& s) {
  if (s.PixelsLeft <= 0) return true;
  return !s.PixelView.empty() && s.ImageWidth > 0 && s.ImageHeight > 0 && s.ImageWidth <= s.PixelView.columns &&
         s.ImageHeight <= s.PixelView.rows;
}

// One row segment of the string-table walk; `ent` is the current prefix.
std::uint32_t CompressRun(std::uint32_t* const tab, CodeWriter& w, const std::uint8_t* p, const std::uint8_t* const end,
                          std::uint32_t ent) {
  for (; p != end; ++p) {
    const std::uint32_t c = *p;
    const std::uint32_t keyShifted = (c << (MaxBits + CodeBits)) | (ent << CodeBits);
    std::int32_t i = std::int32_t((c << HashShift) ^ ent);
    std::uint32_t word = tab[i], code;
    if (Holds(word, keyShifted, code)) {
      ent = code;
      continue;
    }
    if (word != 0) {  // occupied: the secondary probe
      const std::int32_t disp = i == 0 ? 1 : HashSize - i;
      bool found;
      for (;;) {
        i -= disp;
        if (i < 0) i += HashSize;
        word = tab[i];
        if ((found = Holds(word, keyShifted, code))) break;
        if (word < CodeLimit) break;  // empty, or a key of 0, which ends the probe as well
      }
      if (found) {
        ent = code;
        continue;
      }
    }
    w.Put(std::int32_t(ent));
    if (w.NextFreeCode < MaxMaxCode) {
      tab[i] = keyShifted | std::uint32_t(w.NextFreeCode++);
    } else {
      w.ClearBlock();
    }
    ent = c;
  }
  return ent;
}

// Clear code, the string-table walk over every pixel, the last prefix and the end code.
// The code writer is local here and never leaves this function, so that its fields stay
// in registers across the hash-table stores.
void CompressImage(EncoderState& s) {
  CodeWriter w(s);
  w.Put(s.ClearCode);
  // An image without pixels gives a clear code and the end code: a valid empty stream.
  const int first = NextPixel(s);
  if (first >= 0) {
    std::uint32_t ent = std::uint32_t(first);
    while (s.PixelsLeft > 0 && s.Pass <= 3 && s.Row < s.ImageHeight) {
      const std::int32_t n = std::min(s.ImageWidth - s.Column, s.PixelsLeft);
      const std::uint8_t* p = s.PixelView.row(s.Row) + s.Column;
      ent = CompressRun(s.HashTable.data(), w, p, p + n, ent);
      s.PixelsLeft -= n;
      s.Column += n;
      if (s.Column >= s.ImageWidth) {
        s.Column = 0;
        if (!AdvanceRow(s.Row, s.Pass, s.ImageHeight, s.Interlace)) break;
      }
    }
    w.Put(std::int32_t(ent));
  }
  w.Output(s.EndCode);
  w.Store();
  s.PixelsLeft = 0;
}

}  // namespace

const std::array<std::uint32_t, 17> CodeMasks = MakeCodeMasks();

void InitCodeMasks() {}

int NextPixel(EncoderState& s) {
  if (s.PixelsLeft <= 0 || !GeometryFits(s) || s.Pass > 3 || s.Row >= s.ImageHeight) return -1;
  const int px = s.PixelView.row(s.Row)[s.Column];
  if (++s.Column >= s.ImageWidth) {
    s.Column = 0;
    if (!AdvanceRow(s.Row, s.Pass, s.ImageHeight, s.Interlace)) s.Pass = 4;  // rows used up
  }
  --s.PixelsLeft;
  return px;
}

void OutputCode(EncoderState& s, std::int32_t Code) {
  CodeWriter w(s);
  w.Output(Code);
  w.Store();
}

void ClearBlock(EncoderState& s) {
  CodeWriter w(s);
  w.ClearBlock();
  w.Store();
}

void ClearHash(EncoderState& s) { s.HashTable.fill(0); }

void ResetPacket(EncoderState& s) { s.PendingCount = 0; }

void AddByte(EncoderState& s, std::uint8_t Byte) {
  CodeWriter w(s);
  w.AddByte(Byte);
  w.Store();
}

void FlushPacket(EncoderState& s) {
  CodeWriter w(s);
  w.FlushPacket();
  w.Store();
}

bool Compress(EncoderState& s, int InitBits) {
  if (InitBits < 3 || InitBits > 9 || s.OutputFile == nullptr || !GeometryFits(s)) return false;
  s.Column = s.Row = s.Pass = 0;
  s.BitAccumulator = 0;
  s.BitCount = 0;
  s.ResetPending = false;
  s.InitialWidth = InitBits;
  s.CodeWidth = InitBits;
  s.LargestCode = (1 << InitBits) - 1;
  s.ClearCode = 1 << (InitBits - 1);
  s.EndCode = s.ClearCode + 1;
  s.NextFreeCode = s.ClearCode + 2;
  s.WriteFailed = false;
  ResetPacket(s);
  ClearHash(s);
  CompressImage(s);
  return !s.WriteFailed;
}

bool EncodeFrame(GIFByteSink& FileNo, const GIFFrame& Frame, int InitBits, bool Interlaced, EncoderState& s) {
  return Frame.DIBXOR && EncodeImage(FileNo, *Frame.DIBXOR, InitBits, Interlaced, s);
}

bool EncodeImage(GIFByteSink& FileNo, const cDIB& Image, int InitBits, bool Interlaced, EncoderState& s, bool Joined) {
  if (Image.hDIB() == nullptr || Image.BPP() != 8 || Image.Width() <= 0 || Image.Height() <= 0) return false;
  s.OutputFile = &FileNo;
  s.ImageWidth = Image.Width();
  s.ImageHeight = Image.Height();
  s.PixelsLeft = Image.Width() * Image.Height();
  s.Interlace = Interlaced;
  s.Joined = Joined;
  MapBits8bpp(s.PixelView, Image);
  const bool ok = Compress(s, InitBits);
  s.PixelView.reset();
  s.Joined = false;
  return ok;
}

}  // namespace mGIFLZWEnc
