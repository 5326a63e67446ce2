// Shared by the reader and optimiser tests, the decoder benchmark and the fuzz seeds:
// GIF streams built byte by byte, an LZW encoder of our own (it can defer its clear
// code the way some encoders do), and giflib as the reference encoder and decoder.
// No test framework here.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gifread {

using Bytes = std::vector<std::uint8_t>;

// Codes packed least significant bit first, as GIF stores them.
class CodePacker {
 public:
  void Put(int code, int width) {
    acc_ |= std::uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.push_back(std::uint8_t(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  Bytes Finish() {
    if (bits_ > 0) out_.push_back(std::uint8_t(acc_));
    acc_ = 0;
    bits_ = 0;
    return std::move(out_);
  }

 private:
  Bytes out_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

// A plain greedy LZW encoder, written from the format and nothing else. With a full
// table (4096 codes) it clears at once, or, when deferCodes > 0, goes on with the table
// as it stands for that many codes before the clear code.
inline Bytes EncodeLZW(const Bytes& pixels, int minCodeSize, int deferCodes = 0) {
  const int clear = 1 << minCodeSize, end = clear + 1;
  CodePacker out;
  std::map<std::pair<int, int>, int> table;
  int width = minCodeSize + 1, next = clear + 2, deferred = 0;
  auto restart = [&] {
    out.Put(clear, width);
    table.clear();
    width = minCodeSize + 1;
    next = clear + 2;
    deferred = 0;
  };
  restart();
  if (pixels.empty()) {
    out.Put(end, width);
    return out.Finish();
  }
  int prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const int c = pixels[i];
    auto hit = table.find({prefix, c});
    if (hit != table.end()) {
      prefix = hit->second;
      continue;
    }
    out.Put(prefix, width);
    if (next < 4096) {
      // The decoder widens its codes once its own next code (one behind ours) passes
      // the widest code of this width.
      if (next >= (1 << width) && width < 12) ++width;
      table[{prefix, c}] = next++;
    } else if (++deferred > deferCodes) {
      restart();
    }
    prefix = c;
  }
  out.Put(prefix, width);
  out.Put(end, width);
  return out.Finish();
}

// A GIF stream written byte by byte, so that tests can say exactly what a file holds.
class GifBytes {
 public:
  GifBytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) b_.push_back(std::uint8_t(b));
    return *this;
  }
  GifBytes& Raw(const Bytes& bytes) {
    b_.insert(b_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  GifBytes& Word(int w) { return Raw({w & 0xFF, (w >> 8) & 0xFF}); }
  GifBytes& Header(const char* text = "GIF89a") {
    b_.insert(b_.end(), text, text + std::strlen(text));
    return *this;
  }
  // flags as in the file; a global table of 2^((flags & 7) + 1) entries must follow
  // when bit 7 is set (Table).
  GifBytes& Screen(int width, int height, int flags, int background = 0, int aspect = 0) {
    Word(width).Word(height);
    return Raw({flags, background, aspect});
  }
  // `entries` colours (red, green, blue) made from the entry number, so that tests
  // can tell the entries apart.
  GifBytes& Table(int entries) {
    for (int i = 0; i < entries; ++i) Raw({i, 255 - i, (i * 7) & 0xFF});
    return *this;
  }
  GifBytes& Control(int flags, int delay, int index) {
    Raw({0x21, 0xF9, 4, flags});
    Word(delay);
    return Raw({index, 0});
  }
  GifBytes& Netscape(int loops) {
    Raw({0x21, 0xFF, 11});
    static constexpr char kIdentifier[] = "NETSCAPE2.0";
    b_.insert(b_.end(), kIdentifier, kIdentifier + 11);
    Raw({3, 1});
    Word(loops);
    return Raw({0});
  }
  GifBytes& Image(int left, int top, int width, int height, int flags = 0) {
    Raw({0x2C});
    return Word(left).Word(top).Word(width).Word(height).Raw({flags});
  }
  // The code-size byte, the data in sub-blocks of up to 255 bytes, the terminator.
  GifBytes& Data(int minCodeSize, const Bytes& codes) {
    Raw({minCodeSize});
    SubBlocks(codes);
    return Raw({0});
  }
  GifBytes& SubBlocks(const Bytes& data) {
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - at);
      b_.push_back(std::uint8_t(n));
      b_.insert(b_.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    return *this;
  }
  GifBytes& Pixels(int minCodeSize, const Bytes& pixels) { return Data(minCodeSize, EncodeLZW(pixels, minCodeSize)); }
  GifBytes& Trailer() { return Raw({0x3B}); }
  const Bytes& bytes() const { return b_; }
  operator const Bytes&() const { return b_; }

 private:
  Bytes b_;
};

// ---- giflib ----

struct RefFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  Bytes pixels;  // row by row from the top, de-interlaced
};

struct RefGif {
  int width = 0, height = 0;
  std::vector<RefFrame> frames;
};

struct MemoryReader {
  const Bytes* data;
  std::size_t at = 0;
};

inline int ReadFromMemory(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t take = std::min<std::size_t>(std::size_t(n), r->data->size() - r->at);
  std::memcpy(buf, r->data->data() + r->at, take);
  r->at += take;
  return int(take);
}

// giflib's reading (DGifSlurp), or nullopt when giflib refuses the stream.
inline std::optional<RefGif> GiflibDecode(const Bytes& file) {
  MemoryReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<RefGif> out;
  if (DGifSlurp(gif) == GIF_OK) {
    out.emplace();
    out->width = gif->SWidth;
    out->height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& s = gif->SavedImages[i];
      RefFrame f{
          s.ImageDesc.Left, s.ImageDesc.Top, s.ImageDesc.Width, s.ImageDesc.Height, s.ImageDesc.Interlace != 0, {}};
      f.pixels.assign(s.RasterBits, s.RasterBits + std::size_t(f.width) * std::size_t(f.height));
      out->frames.push_back(std::move(f));
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

// One frame for giflib's writer.
struct EncFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int localEntries = 0;  // a local table of this many entries (a power of two), or none
  int transparent = -1;  // transparent index, or none
  int delay = 0, disposal = 0;
  Bytes pixels;  // row by row from the top
};

struct EncGif {
  int width = 0, height = 0;
  int globalEntries = 256;  // a power of two; 0 for none
  int loops = -1;           // a NETSCAPE2.0 block when >= 0
  bool gif89 = true;
  std::vector<EncFrame> frames;
};

inline int WriteToMemory(GifFileType* gif, const GifByteType* buf, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buf, buf + n);
  return n;
}

// The colours of the tables giflib writes: entry i of a table of n entries.
inline GifColorType RefColor(int i, int n) {
  return GifColorType{GifByteType(i * 255 / std::max(1, n - 1)), GifByteType((i * 37) & 0xFF), GifByteType(255 - i)};
}

inline ColorMapObject* RefColorMap(int entries) {
  std::vector<GifColorType> colors(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) colors[std::size_t(i)] = RefColor(i, entries);
  return GifMakeMapObject(entries, colors.data());
}

// Rows in the order a file stores them: top to bottom, or the four interlace passes.
inline std::vector<int> StorageRows(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

// giflib's reading one image at a time, for animations of many frames: DGifSlurp grows
// its image array by one entry per image, which costs quadratic time under a sanitizer's
// realloc. What giflib kept of each image is released before the next one. nullopt when
// giflib refuses the stream.
inline std::optional<RefGif> GiflibDecodeImageByImage(const Bytes& file) {
  MemoryReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  RefGif out{gif->SWidth, gif->SHeight, {}};
  bool ok = true;
  for (GifRecordType type = UNDEFINED_RECORD_TYPE; ok && type != TERMINATE_RECORD_TYPE;) {
    ok = DGifGetRecordType(gif, &type) == GIF_OK;
    if (ok && type == IMAGE_DESC_RECORD_TYPE) {
      ok = DGifGetImageDesc(gif) == GIF_OK;
      const GifImageDesc& d = gif->Image;
      RefFrame f{d.Left, d.Top, d.Width, d.Height, d.Interlace != 0, Bytes(std::size_t(d.Width) * std::size_t(d.Height))};
      for (int y : StorageRows(f.height, f.interlaced)) {
        if (!ok) break;
        ok = DGifGetLine(gif, f.pixels.data() + std::size_t(y) * std::size_t(f.width), f.width) == GIF_OK;
      }
      out.frames.push_back(std::move(f));
      GifFreeSavedImages(gif);
      gif->ImageCount = 0;
    } else if (ok && type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
      while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
    }
  }
  DGifCloseFile(gif, &error);
  if (!ok) return std::nullopt;
  return out;
}

// giflib's writing, driven block by block; empty on failure.
inline Bytes GiflibEncode(const EncGif& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
  if (gif == nullptr) return {};
  bool ok = true;
  EGifSetGifVersion(gif, spec.gif89);
  ColorMapObject* global = spec.globalEntries > 0 ? RefColorMap(spec.globalEntries) : nullptr;
  ok = ok && EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, global) == GIF_OK;
  if (spec.loops >= 0) {
    const GifByteType loop[3] = {1, GifByteType(spec.loops & 0xFF), GifByteType(spec.loops >> 8)};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const EncFrame& f : spec.frames) {
    if (spec.gif89) {
      const GifByteType gce[4] = {GifByteType((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)),
                                  GifByteType(f.delay & 0xFF), GifByteType(f.delay >> 8),
                                  GifByteType(f.transparent >= 0 ? f.transparent : 0)};
      ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
    }
    ColorMapObject* local = f.localEntries > 0 ? RefColorMap(f.localEntries) : nullptr;
    // giflib 5.2 forgets, without freeing it, the previous frame's local table when a
    // frame without one follows.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
    GifFreeMapObject(local);
    for (int y : StorageRows(f.height, f.interlaced)) {
      if (!ok) break;
      auto* row = const_cast<GifPixelType*>(f.pixels.data() + std::size_t(y) * std::size_t(f.width));
      ok = EGifPutLine(gif, row, f.width) == GIF_OK;
    }
  }
  GifFreeMapObject(global);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok ? out : Bytes{};
}

// Pixels that exercise the coder: smooth runs, a moving pattern and noise, below
// `colors`, changing with `seed`.
inline Bytes TestPixels(int width, int height, int colors, unsigned seed) {
  Bytes p(std::size_t(width) * std::size_t(height));
  std::uint32_t r = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      r = r * 1664525u + 1013904223u;
      int v = ((x + int(seed)) / 7 + y / 5) % colors;
      if ((r >> 24) < 40) v = int((r >> 8) % unsigned(colors));
      p[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(v);
    }
  return p;
}

// A w x h frame of test pixels in `colors` colours.
inline EncFrame TestFrame(int w, int h, int colors, unsigned seed, bool interlaced = false) {
  EncFrame f;
  f.width = w;
  f.height = h;
  f.interlaced = interlaced;
  f.pixels = TestPixels(w, h, colors, seed);
  return f;
}

}  // namespace gifread
