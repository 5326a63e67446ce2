// The GIF reader: cGIF::LoadFromFile and cGIF::LoadFromStream.
//
// The blocks are walked twice. The first walk only counts the frames, so that the
// frame list is made once at its size; the second builds the model. Each frame keeps its
// code stream as the file holds it, decoded once into a scratch buffer on the way; its
// pixels are made again when something reads them. Every byte is read through a
// bounded accessor: what lies past the end of the stream is never touched.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/cGIFReader.h"
#include "imaging/gif/mGIFLZWDec.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kControlLabel = 0xF9;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::size_t kScreenDescriptorAt = 6;
constexpr std::size_t kScreenDescriptorEnd = 13;
constexpr std::size_t kImageDescriptorSize = 10;  // the separator included
constexpr int kMaxFrames = INT16_MAX;             // frame numbers are 16-bit

// The stream, read only within its bounds: a byte past the end reads as 0.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> s) : s_(s) {}

  std::size_t size() const { return s_.size(); }
  std::uint8_t at(std::size_t i) const { return i < s_.size() ? s_[i] : 0; }
  std::uint16_t le16(std::size_t i) const { return std::uint16_t(at(i) | (at(i + 1) << 8)); }
  bool has(std::size_t i, std::size_t n) const { return i <= s_.size() && s_.size() - i >= n; }
  const std::uint8_t* ptr(std::size_t i) const { return s_.data() + i; }

  // A sub-block sequence starts at a size byte; size 0 ends it. Each walker gives the
  // position after the terminator (the end of the stream when the sequence is cut short).
  std::size_t SkipSubBlocks(std::size_t pos) const {
    return Walk(pos, [](const std::uint8_t*, std::size_t) {});
  }
  std::size_t JoinSubBlocks(std::size_t pos, std::vector<std::uint8_t>& out) const {
    return Walk(pos, [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
  }
  // The number of data bytes of a sequence.
  std::size_t JoinedSize(std::size_t pos) const {
    std::size_t n = 0;
    Walk(pos, [&](const std::uint8_t*, std::size_t k) { n += k; });
    return n;
  }
  // Up to `want` data bytes from the start of a sequence; gives how many were there.
  std::size_t PeekSubBlocks(std::size_t pos, std::uint8_t* out, std::size_t want) const {
    std::size_t got = 0;
    Walk(pos, [&](const std::uint8_t* p, std::size_t n) {
      const std::size_t take = std::min(n, want - got);
      std::memcpy(out + got, p, take);
      got += take;
    });
    return got;
  }

 private:
  template <typename F>
  std::size_t Walk(std::size_t pos, F&& data) const {
    while (pos < s_.size()) {
      const std::size_t n = s_[pos];
      if (n == 0) return pos + 1;
      data(s_.data() + pos + 1, std::min(n, s_.size() - pos - 1));
      pos += n + 1;
    }
    return s_.size();
  }

  std::span<const std::uint8_t> s_;
};

// An image descriptor as it stands in the file, with where its parts lie.
struct ImageBlock {
  std::uint16_t left, top, width, height;
  std::uint8_t flags;
  std::size_t tablePos;
  int tableEntries;  // 0 without a local table
  int minCodeSize;   // -1 when the stream ends before it
  std::size_t dataPos;
};

int TableEntries(std::uint8_t flags) { return 2 << (flags & 7); }

// False when the stream ends inside the descriptor.
bool ParseImage(const Bytes& in, std::size_t pos, ImageBlock& b) {
  if (!in.has(pos, kImageDescriptorSize)) return false;
  b.left = in.le16(pos + 1);
  b.top = in.le16(pos + 3);
  b.width = in.le16(pos + 5);
  b.height = in.le16(pos + 7);
  b.flags = in.at(pos + 9);
  b.tablePos = pos + kImageDescriptorSize;
  b.tableEntries = (b.flags & 0x80) ? TableEntries(b.flags) : 0;
  const std::size_t codeSizeAt = b.tablePos + 3 * std::size_t(b.tableEntries);
  b.minCodeSize = codeSizeAt < in.size() ? in.at(codeSizeAt) : -1;
  b.dataPos = codeSizeAt + 1;
  return true;
}

// Red, green, blue triples into a table; entries past the end of the stream read 0.
void ReadColorTable(const Bytes& in, std::size_t pos, int entries, std::array<RGBQUAD, 256>& table) {
  for (int i = 0; i < entries; ++i, pos += 3)
    table[std::size_t(i)] = RGBQUAD{in.at(pos + 2), in.at(pos + 1), in.at(pos), 0};
}

// Takes an extension from its introducer; gives the position after it.
template <typename Visitor>
std::size_t WalkExtension(const Bytes& in, std::size_t pos, Visitor& v) {
  const std::uint8_t label = in.at(pos + 1);
  const std::size_t blocks = pos + 2;
  const std::size_t first = in.at(blocks);  // the size of the first sub-block
  // The fields are taken only from a first sub-block that holds them.
  if (label == kControlLabel && first >= 4 && in.has(blocks + 1, 4)) {
    v.Control(in.at(blocks + 1), in.le16(blocks + 2), in.at(blocks + 4));
  } else if (label == kApplicationLabel && first == 11 && in.has(blocks + 1, 11)) {
    v.Application(in.ptr(blocks + 1), blocks + 12);
  }
  return in.SkipSubBlocks(blocks);
}

// Walks the blocks after the logical screen and global table in file order. Ends at
// the trailer, at the end of the stream, at a descriptor cut short, after the last
// frame that a 16-bit number can address, or when the visitor refuses an image (false).
template <typename Visitor>
bool WalkBlocks(const Bytes& in, std::size_t pos, Visitor& v) {
  int images = 0;
  while (pos < in.size()) {
    switch (in.at(pos)) {
      case kExtensionIntroducer:
        pos = WalkExtension(in, pos, v);
        break;
      case kImageSeparator: {
        ImageBlock b;
        if (images == kMaxFrames || !ParseImage(in, pos, b)) return true;
        if (!v.Image(b)) return false;
        ++images;
        pos = in.SkipSubBlocks(b.dataPos);
        break;
      }
      case kTrailer:
        return true;
      default:
        ++pos;  // a stray byte between blocks
    }
  }
  return true;
}

// A frame that gets an image and a mask: neither empty nor beyond the per-frame limit.
// Any other frame is kept without pixels.
bool FrameGetsPixels(const ImageBlock& b, const GIFReadLimits& limits) {
  const std::uint64_t w = b.width, h = b.height;
  return w > 0 && h > 0 && w * h <= limits.MaxFramePixels;
}

// The first walk: how many frames the second one makes.
struct Count {
  int images = 0;
  void Control(std::uint8_t, std::uint16_t, std::uint8_t) {}
  void Application(const std::uint8_t*, std::size_t) {}
  bool Image(const ImageBlock&) {
    ++images;
    return true;
  }
};

bool HeaderValid(const Bytes& in) {
  if (!in.has(0, 6)) return false;
  const auto* p = in.ptr(0);
  return std::memcmp(p, "GIF", 3) == 0 && (std::memcmp(p + 3, "87a", 3) == 0 || std::memcmp(p + 3, "89a", 3) == 0);
}

}  // namespace

// The second walk: fills the model. A nested class of the reader, so that it shares the
// reader's access to the model's fields.
class cGIFReader::Builder {
 public:
  Builder(cGIF& gif, const Bytes& in, const GIFReadLimits& limits) : gif_(gif), in_(in), limits_(limits) {}

  void Control(std::uint8_t flags, std::uint16_t delay, std::uint8_t index) {
    GIFFrame& f = Pending();
    f.Delay = std::int16_t(delay);
    f.DisposalMethod = std::uint8_t((flags & 0x1C) >> 2);
    f.UserInput = (flags & 0x02) != 0;
    f.UseTransparentColor = (flags & 0x01) != 0;
    if (f.UseTransparentColor) f.TransparentColorIndex = index;
  }

  void Application(const std::uint8_t* identifier, std::size_t blocks) {
    if (std::memcmp(identifier, "NETSCAPE2.0", 11) != 0) return;
    // Sub-block identifier, then the count; a shorter block sets nothing.
    std::uint8_t loop[3];
    if (in_.PeekSubBlocks(blocks, loop, 3) < 3) return;
    gif_.animationLoops_ = std::int16_t(std::uint16_t(loop[1] | (loop[2] << 8)));
  }

  bool Image(const ImageBlock& b) {
    GIFFrame& f = Pending();
    f.Left = std::int16_t(b.left);
    f.Top = std::int16_t(b.top);
    f.Interlaced = (b.flags & 0x40) != 0;
    f.LocalPaletteUsed = (b.flags & 0x80) != 0;
    if (f.LocalPaletteUsed) {
      f.LocalPaletteSorted = (b.flags & 0x20) != 0;
      f.LocalPaletteEntries = std::int16_t(b.tableEntries);
      ReadColorTable(in_, b.tablePos, b.tableEntries, f.LocalPalette);
    } else {
      f.LocalPaletteSorted = gif_.globalPaletteSorted_;
      f.LocalPaletteEntries = gif_.globalPaletteEntries_;
      f.LocalPalette = gif_.globalPalette_;
    }
    ++gif_.framesCount_;
    GIFFrameStore& s = f.Store;
    s.ImageKind = GIFFrameStore::Image::Empty;
    s.MaskKind = GIFFrameStore::Mask::Empty;
    return !FrameGetsPixels(b, limits_) || KeepImage(f, b);
  }

 private:
  // The record that the next image fills; a control extension may have made it already.
  GIFFrame& Pending() {
    const std::size_t k = std::size_t(gif_.framesCount_);
    while (gif_.frames_.size() <= k) gif_.frames_.push_back(std::make_unique<GIFFrame>());
    return *gif_.frames_[k];
  }

  // The frame's code stream as the file holds it, checked by decoding it once; the
  // image's table is the frame's local table, its transparent entry black, and the mask
  // is set where the image shows the transparent index. False for a stream that would
  // take the kept streams past the limit: the read fails.
  bool KeepImage(GIFFrame& f, const ImageBlock& b) {
    GIFFrameStore& s = f.Store;
    GIFCodeStream stream;
    if (b.minCodeSize >= 0) {
      const std::size_t size = in_.JoinedSize(b.dataPos);
      if (size > limits_.MaxTotalBytes - std::min(kept_, limits_.MaxTotalBytes)) return false;
      kept_ += size;
      stream.Data.reserve(size);
      in_.JoinSubBlocks(b.dataPos, stream.Data);
      stream.MinCodeSize = std::uint8_t(b.minCodeSize);
      stream.Interlaced = f.Interlaced;
      Check(stream, b.width, b.height);
    }
    // A stream cut short before its code size holds no pixel.
    s.ImageKind = b.minCodeSize >= 0 ? GIFFrameStore::Image::Coded : GIFFrameStore::Image::Zero;
    s.Stream = std::move(stream);
    s.Width = s.MaskWidth = b.width;
    s.Height = s.MaskHeight = b.height;
    s.MaskTable = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    s.MaskKind = GIFFrameStore::Mask::Zero;
    // Told without pixels: the table and the mask that the frame's transparency gives.
    GIFPixels::RebuildMask(gif_, f, std::uint8_t(f.TransparentColorIndex));
    return true;
  }

  // Decodes the stream into the scratch rows; the pixels are not kept.
  void Check(const GIFCodeStream& stream, std::size_t width, std::size_t height) {
    const std::size_t bytes = width * height;
    if (scratchBytes_ < bytes) {
      scratch_.reset(new (std::nothrow) std::uint8_t[bytes]);
      scratchBytes_ = scratch_ ? bytes : 0;
    }
    if (!scratch_) return;
    const mGIFLZWDec::PixelRows rows{scratch_.get(), std::ptrdiff_t(width), std::int32_t(width), std::int32_t(height)};
    mGIFLZWDec::Decompress(rows, stream.Interlaced, stream.MinCodeSize, stream.Data);
  }

  cGIF& gif_;
  const Bytes& in_;
  const GIFReadLimits& limits_;
  std::uint64_t kept_ = 0;                     // stream bytes kept so far
  std::unique_ptr<std::uint8_t[]> scratch_;
  std::size_t scratchBytes_ = 0;
};

bool cGIFReader::Read(cGIF& Gif, std::span<const std::uint8_t> Stream, const GIFReadLimits& Limits) {
  Gif.Destroy();
  const Bytes in(Stream);
  if (!HeaderValid(in)) return false;
  GIFScreenRecord& screen = Gif.screen_;
  screen.Width = in.le16(kScreenDescriptorAt);
  screen.Height = in.le16(kScreenDescriptorAt + 2);
  screen.Flags = in.at(kScreenDescriptorAt + 4);
  screen.BackgroundColorIndex = in.at(kScreenDescriptorAt + 5);
  screen.AspectByte = in.at(kScreenDescriptorAt + 6);
  const bool global = (screen.Flags & 0x80) != 0;
  const int globalEntries = global ? TableEntries(screen.Flags) : 0;
  const std::size_t blocks = kScreenDescriptorEnd + 3 * std::size_t(globalEntries);

  Count count;
  WalkBlocks(in, blocks, count);
  Gif.frames_.reserve(std::size_t(count.images) + 1);
  Gif.signature_.assign(reinterpret_cast<const char*>(in.ptr(0)), 3);
  Gif.version_.assign(reinterpret_cast<const char*>(in.ptr(3)), 3);
  Gif.globalPaletteExists_ = global;
  if (global) {
    Gif.globalPaletteSorted_ = (screen.Flags & 0x08) != 0;
    Gif.globalPaletteEntries_ = std::int16_t(globalEntries);
    ReadColorTable(in, kScreenDescriptorEnd, globalEntries, Gif.globalPalette_);
  }
  Builder builder(Gif, in, Limits);
  if (WalkBlocks(in, blocks, builder)) return true;
  Gif.Destroy();
  return false;
}

bool cGIF::LoadFromStream(const std::vector<std::uint8_t>& Stream) {
  try {
    return cGIFReader::Read(*this, Stream);
  } catch (const std::bad_alloc&) {
    Destroy();
    return false;
  } catch (const std::length_error&) {
    Destroy();
    return false;
  }
}

namespace {

// The whole file in one read; false when it is no regular file or cannot be read.
bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  if (ec) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  out.resize(std::size_t(size));
  return std::fread(out.data(), 1, out.size(), file.get()) == out.size();
}

}  // namespace

bool cGIF::LoadFromFile(const std::string& FileName) {
  try {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(FileName, bytes) || bytes.empty()) {
      Destroy();
      return false;
    }
    return LoadFromStream(bytes);
  } catch (const std::bad_alloc&) {
    Destroy();
    return false;
  } catch (const std::length_error&) {
    Destroy();
    return false;
  }
}
