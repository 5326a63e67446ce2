#include "imaging/gif/GIFPixels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/gif/GIFBlocks.h"
#include "imaging/gif/GIFByteSink.h"
#include "imaging/gif/mGIFLZWDec.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace {

using Image = GIFFrameStore::Image;
using Mask = GIFFrameStore::Mask;

constexpr std::array<RGBQUAD, 2> kBlackWhite{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
constexpr std::size_t kSubBlockSize = 254;

const std::shared_ptr<const GIFColorTable>& BlackTable() {
  static const std::shared_ptr<const GIFColorTable> table = std::make_shared<const GIFColorTable>();
  return table;
}

GIFColorTable TableOf(const cDIB& image) {
  GIFColorTable table{};
  raster::getDIBColorTable(image.hdc(), 0, 256, table.data());
  return table;
}

std::array<RGBQUAD, 2> MaskTableOf(const cDIB& mask) {
  std::array<RGBQUAD, 2> table{};
  raster::getDIBColorTable(mask.hdc(), 0, 2, table.data());
  return table;
}

bool HasBitmap(const cDIB* d) { return d != nullptr && d->hDIB() != nullptr; }

std::vector<std::uint8_t> TableBytes(const GIFColorTable& table) {
  std::vector<std::uint8_t> bytes(sizeof table);
  std::memcpy(bytes.data(), table.data(), sizeof table);
  return bytes;
}

// The frame's own table as its image shows it: the transparent entry black.
GIFColorTable ShownTable(const GIFFrame& f, std::uint8_t transparent) {
  GIFColorTable table = f.LocalPalette;
  if (f.UseTransparentColor) {
    RGBQUAD& t = table[transparent];
    t.blue = t.green = t.red = 0;
  }
  return table;
}

// The exponent of the table the writer has the frame index.
int FrameTableBits(const cGIF& gif, const GIFFrame& f) {
  if (f.LocalPaletteUsed) return GIFBlocks::TableBits(f.LocalPaletteEntries);
  return gif.GlobalPaletteExists() ? GIFBlocks::TableBits(gif.GlobalPaletteEntries()) : 0;
}

mGIFLZWDec::PixelRows RowsOf(const cDIB& image) {
  return {image.lpBits(), image.BytesPerScanline(), image.Width(), image.Height()};
}

// The bits of a mask that is 1 exactly where the image shows `index`; rows as the mask
// stores them, the bits past the width 0.
void IndexMaskRows(const cDIB& image, std::uint8_t index, std::uint8_t* out, std::int32_t stride) {
  const std::int32_t w = image.Width();
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.lpBits() + std::size_t(y) * std::size_t(image.BytesPerScanline());
    std::uint8_t* row = out + std::size_t(y) * std::size_t(stride);
    std::memset(row, 0, std::size_t(stride));
    for (std::int32_t x = 0; x < w; ++x)
      if (p[x] == index) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }
}

bool IsIndexMask(const cDIB& mask, const cDIB& image, std::uint8_t index) {
  if (!HasBitmap(&image) || image.BPP() != 8 || image.Width() != mask.Width() || image.Height() != mask.Height())
    return false;
  std::vector<std::uint8_t> bits(std::size_t(mask.Size()));
  IndexMaskRows(image, index, bits.data(), mask.BytesPerScanline());
  return std::memcmp(bits.data(), mask.lpBits(), bits.size()) == 0;
}

std::size_t ObjectBytes(const GIFFrame& f) {
  return (f.DIBXOR ? std::size_t(f.DIBXOR->Size()) : 0) + (f.DIBAND ? std::size_t(f.DIBAND->Size()) : 0);
}

// Encodes an 8-bit image whose largest pixel is `largest` at `codeSize` into `out`, its
// data's capacity kept; false when the image cannot be encoded.
bool EncodeStream(const cDIB& image, int codeSize, std::uint8_t largest, bool interlaced,
                  mGIFLZWEnc::EncoderState& encoder, GIFCodeStream& out) {
  out.Data.clear();
  GIFMemorySink sink(out.Data);
  if (!mGIFLZWEnc::EncodeImage(sink, image, codeSize + 1, interlaced, encoder, /*Joined=*/true)) return false;
  out.MinCodeSize = std::uint8_t(codeSize);
  out.Interlaced = interlaced;
  out.Ours = true;
  out.LargestPixel = largest;
  return true;
}

// The stored stream is what the writer would encode now.
bool StreamFits(const GIFFrameStore& s, int tableBits, bool interlaced) {
  return s.ImageKind == Image::Coded && s.Stream.Ours && s.Stream.Interlaced == interlaced &&
         s.Stream.MinCodeSize == GIFPixels::CodeSize(tableBits, s.Stream.LargestPixel);
}

bool WriteStream(GIFByteSink& sink, const GIFCodeStream& stream) {
  if (!sink.Write(stream.MinCodeSize)) return false;
  const std::uint8_t* p = stream.Data.data();
  for (std::size_t left = stream.Data.size(); left > 0;) {
    const std::size_t n = std::min(left, kSubBlockSize);
    if (!sink.Write(std::uint8_t(n)) || !sink.Write(p, n)) return false;
    p += n;
    left -= n;
  }
  return sink.Write(std::uint8_t(0));
}

}  // namespace

GIFFrameCache::GIFFrameCache() = default;
GIFFrameCache::~GIFFrameCache() = default;

// ---- sizes and helpers ----

bool GIFPixels::Encode(const cDIB& Image8, int TableBits, bool Interlaced, mGIFLZWEnc::EncoderState& Encoder,
                       GIFCodeStream& Stream) {
  if (!HasBitmap(&Image8) || Image8.BPP() != 8) return false;
  const std::uint8_t largest = LargestPixel(Image8);
  return EncodeStream(Image8, CodeSize(TableBits, largest), largest, Interlaced, Encoder, Stream);
}

int GIFPixels::CodeSize(int TableBits, std::uint8_t LargestPixel) {
  int bits = std::max(2, TableBits);
  while (bits < 8 && (1 << bits) <= LargestPixel) ++bits;
  return bits;
}

std::uint8_t GIFPixels::LargestPixel(const cDIB& Image8) {
  std::uint8_t largest = 0;
  if (!HasBitmap(&Image8) || Image8.BPP() != 8) return 0;
  for (std::int32_t y = 0; y < Image8.Height(); ++y) {
    const std::uint8_t* row = Image8.lpBits() + std::size_t(y) * std::size_t(Image8.BytesPerScanline());
    for (std::int32_t x = 0; x < Image8.Width(); ++x) largest = std::max(largest, row[x]);
  }
  return largest;
}

std::shared_ptr<const GIFColorTable> GIFPixels::ShareTable(const GIFColorTable& Table,
                                                           const std::shared_ptr<const GIFColorTable>& Like) {
  if (Like && *Like == Table) return Like;
  return std::make_shared<const GIFColorTable>(Table);
}

bool GIFPixels::ImageSize8(const GIFFrame& f, std::int32_t& Width, std::int32_t& Height) {
  std::int32_t bpp = 0;
  return ImageShape(f, Width, Height, bpp) && bpp == 8 && Width > 0;
}

bool GIFPixels::ImageShape(const GIFFrame& f, std::int32_t& Width, std::int32_t& Height, std::int32_t& BPP) {
  const GIFFrameStore& s = f.Store;
  if (f.DIBXOR) {
    Width = f.DIBXOR->Width();
    Height = f.DIBXOR->Height();
    BPP = f.DIBXOR->BPP();
    return true;
  }
  switch (s.ImageKind) {
    case Image::Zero:
    case Image::Coded:
      Width = s.Width;
      Height = s.Height;
      BPP = 8;
      return true;
    case Image::Empty:
      Width = Height = BPP = 0;
      return true;
    default:
      return false;
  }
}

// ---- the cache ----

void GIFPixels::Touch(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  if (s.HandedOut) return;
  GIFFrameCache& cache = gif.cache_;
  if (s.Cached) {
    auto at = std::find(cache.Frames.begin(), cache.Frames.end(), &f);
    if (at != cache.Frames.end()) cache.Frames.erase(at);
    cache.Bytes -= s.CachedBytes;
  }
  s.Cached = true;
  s.CachedBytes = ObjectBytes(f);
  cache.Bytes += s.CachedBytes;
  cache.Frames.push_back(&f);
  Trim(gif);
}

void GIFPixels::Trim(const cGIF& gif) {
  GIFFrameCache& cache = gif.cache_;
  std::size_t kept = 0;  // frames at the front that could not be dropped
  while (cache.Frames.size() > kept + kKeptFrames &&
         (cache.Bytes > kCacheBytes || cache.Frames.size() > kCacheFrames)) {
    GIFFrame& oldest = *cache.Frames[kept];
    Drop(gif, oldest);
    if (oldest.Store.Cached) ++kept;
  }
}

void GIFPixels::Forget(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  if (!s.Cached) return;
  GIFFrameCache& cache = gif.cache_;
  auto at = std::find(cache.Frames.begin(), cache.Frames.end(), &f);
  if (at != cache.Frames.end()) cache.Frames.erase(at);
  cache.Bytes -= s.CachedBytes;
  s.Cached = false;
  s.CachedBytes = 0;
}

void GIFPixels::ForgetAll(const cGIF& gif) {
  for (GIFFrame* f : gif.cache_.Frames) {
    f->Store.Cached = false;
    f->Store.CachedBytes = 0;
  }
  gif.cache_.Frames.clear();
  gif.cache_.Bytes = 0;
}

// Describes a mask object that may have changed by what it holds; false when the store
// cannot describe it (a mask that is not 1-bit). An index mask is told by the image's
// pixels, so the image object must still be there.
bool GIFPixels::KeepMask(GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  const cDIB* mask = f.DIBAND.get();
  if (!mask || s.MaskKind != Mask::Loose) return true;
  if (!HasBitmap(mask)) {
    s.MaskKind = Mask::Empty;
    return true;
  }
  if (mask->BPP() != 1) return false;
  s.MaskWidth = mask->Width();
  s.MaskHeight = mask->Height();
  s.MaskTable = MaskTableOf(*mask);
  const std::uint8_t* bits = mask->lpBits();
  const std::size_t size = std::size_t(mask->Size());
  const cDIB* image = f.DIBXOR.get();
  if (std::all_of(bits, bits + size, [](std::uint8_t b) { return b == 0; })) {
    s.MaskKind = Mask::Zero;
  } else if (image && IsIndexMask(*mask, *image, std::uint8_t(f.TransparentColorIndex))) {
    s.MaskKind = Mask::Index;
    s.MaskIndex = std::uint8_t(f.TransparentColorIndex);
  } else {
    s.MaskKind = Mask::Bits;
    s.MaskBits.assign(bits, bits + size);
  }
  return true;
}

// Describes an image object that may have changed: encoded when its pixels did, its
// colour table taken back either way. False when the store cannot describe it (an
// image that is not 8-bit).
bool GIFPixels::KeepImage(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  const cDIB* image = f.DIBXOR.get();
  if (!image) return true;
  if (s.ImageKind == Image::Loose) {
    if (!HasBitmap(image)) {
      s.ImageKind = Image::Empty;
      return true;
    }
    if (image->BPP() != 8) return false;
    // A save writes its own code size; the one here only has to hold the pixels.
    const std::uint8_t largest = LargestPixel(*image);
    const int codeSize = std::min(8, CodeSize(FrameTableBits(gif, f), largest));
    mGIFLZWEnc::EncoderState& encoder = Encoder(gif);
    GIFCodeStream stream;
    if (!EncodeStream(*image, codeSize, largest, f.Interlaced, encoder, stream)) return false;
    stream.Data.shrink_to_fit();
    s.Stream = std::move(stream);
    s.ImageKind = Image::Coded;
    s.Width = image->Width();
    s.Height = image->Height();
  }
  if (HasBitmap(image) && (s.ImageKind == Image::Zero || s.ImageKind == Image::Coded))
    s.Table = Share(gif, TableOf(*image), s.Table);
  return true;
}

// Keeps what the objects hold in the store and lets them go. Objects that the store
// cannot describe stay, and are the frame from then on, as if a caller held them.
void GIFPixels::Drop(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  // The mask first: an index mask is told by the image's pixels.
  if (!KeepMask(f) || !KeepImage(gif, f)) {
    Forget(gif, f);
    s.HandedOut = true;
    if (!f.DIBXOR) Image(gif, f);
    if (!f.DIBAND) Mask(gif, f);
    if (f.DIBXOR) s.ImageKind = Image::Loose;
    if (f.DIBAND) s.MaskKind = Mask::Loose;
    return;
  }
  Forget(gif, f);
  if (HasBitmap(f.DIBXOR.get()) && f.DIBXOR->BPP() == 8) gif.cache_.Spare = std::move(f.DIBXOR);
  f.DIBXOR.reset();
  f.DIBAND.reset();
}

void GIFPixels::ReleaseMaskObject(const cGIF& gif, GIFFrame& f) {
  if (!f.DIBAND || f.Store.MaskKind == Mask::Loose) return;
  const std::size_t bytes = std::size_t(f.DIBAND->Size());
  f.DIBAND.reset();
  if (f.Store.Cached) {
    f.Store.CachedBytes -= bytes;
    gif.cache_.Bytes -= bytes;
  }
}

// The table of another frame when one of them holds the same entries.
std::shared_ptr<const GIFColorTable> GIFPixels::Share(const cGIF& gif, const GIFColorTable& table,
                                                      const std::shared_ptr<const GIFColorTable>& like) {
  std::shared_ptr<const GIFColorTable>& last = gif.cache_.LastTable;
  if (!(like && *like == table)) last = ShareTable(table, last);
  return like && *like == table ? like : last;
}

mGIFLZWEnc::EncoderState& GIFPixels::Encoder(const cGIF& gif) {
  if (!gif.cache_.Encoder) gif.cache_.Encoder = std::make_unique<mGIFLZWEnc::EncoderState>();
  return *gif.cache_.Encoder;
}

// ---- making the objects ----

namespace {

// A bitmap for an image of the store's size: the spare one when it fits, else a new one.
// Its pixels are left as they are: the caller writes every one of them.
std::unique_ptr<cDIB> NewImage(GIFFrameCache& cache, std::int32_t w, std::int32_t h, bool& cleared) {
  std::unique_ptr<cDIB> image;
  if (cache.Spare && cache.Spare->Width() == w && cache.Spare->Height() == h) {
    image = std::move(cache.Spare);
    cleared = false;
    return image;
  }
  image = std::make_unique<cDIB>();
  cleared = true;
  if (!image->Create(w, h, 8)) return nullptr;
  return image;
}

}  // namespace

cDIB* GIFPixels::Image(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  if (!f.DIBXOR) {
    if (s.ImageKind == Image::None || s.ImageKind == Image::Loose) return nullptr;
    if (s.ImageKind == Image::Empty) {
      f.DIBXOR = std::make_unique<cDIB>();
    } else {
      bool cleared = true;
      std::unique_ptr<cDIB> image;
      try {
        image = NewImage(gif.cache_, s.Width, s.Height, cleared);
      } catch (const std::bad_alloc&) {
        image.reset();
      }
      if (!image) return nullptr;
      raster::setDIBColorTable(image->hdc(), 0, 256, (s.Table ? s.Table : BlackTable())->data());
      const std::int64_t pixels = std::int64_t(s.Width) * s.Height;
      if (s.ImageKind == Image::Zero) {
        if (!cleared) std::memset(image->lpBits(), 0, std::size_t(image->Size()));
      } else {
        const GIFCodeStream& c = s.Stream;
        const auto rows = RowsOf(*image);
        if (mGIFLZWDec::Decompress(rows, c.Interlaced, c.MinCodeSize, c.Data) < pixels && !cleared) {
          // Pixels the stream does not reach are 0.
          std::memset(image->lpBits(), 0, std::size_t(image->Size()));
          mGIFLZWDec::Decompress(rows, c.Interlaced, c.MinCodeSize, c.Data);
        }
      }
      f.DIBXOR = std::move(image);
    }
  }
  Touch(gif, f);
  return f.DIBXOR.get();
}

cDIB* GIFPixels::Mask(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  if (!f.DIBAND) {
    if (s.MaskKind == Mask::None || s.MaskKind == Mask::Loose) return nullptr;
    auto mask = std::make_unique<cDIB>();
    if (s.MaskKind != Mask::Empty) {
      const cDIB* image = s.MaskKind == Mask::Index ? Image(gif, f) : nullptr;
      if (s.MaskKind == Mask::Index && !HasBitmap(image)) return nullptr;
      if (!mask->Create(s.MaskWidth, s.MaskHeight, 1)) return nullptr;
      raster::setDIBColorTable(mask->hdc(), 0, 2, s.MaskTable.data());
      if (s.MaskKind == Mask::Index) {
        IndexMaskRows(*image, s.MaskIndex, mask->lpBits(), mask->BytesPerScanline());
      } else if (s.MaskKind == Mask::Bits && s.MaskBits.size() == std::size_t(mask->Size())) {
        std::memcpy(mask->lpBits(), s.MaskBits.data(), s.MaskBits.size());
      }
    }
    f.DIBAND = std::move(mask);
  }
  Touch(gif, f);
  return f.DIBAND.get();
}

cDIB* GIFPixels::ImageToChange(const cGIF& gif, GIFFrame& f) {
  cDIB* image = Image(gif, f);
  if (image == nullptr) return nullptr;
  GIFFrameStore& s = f.Store;
  // A mask told by the pixels stays the mask of the pixels as they are now.
  if (s.MaskKind == Mask::Index) {
    if (f.DIBAND) {
      s.MaskKind = Mask::Loose;
    } else if (HasBitmap(image)) {
      const std::int32_t stride = (s.MaskWidth + 31) / 32 * 4;
      s.MaskBits.assign(std::size_t(stride) * std::size_t(s.MaskHeight), 0);
      IndexMaskRows(*image, s.MaskIndex, s.MaskBits.data(), stride);
      s.MaskKind = Mask::Bits;
    }
  }
  s.ImageKind = Image::Loose;
  s.Stream = GIFCodeStream{};
  return image;
}

cDIB* GIFPixels::MaskToChange(const cGIF& gif, GIFFrame& f) {
  cDIB* mask = Mask(gif, f);
  if (mask == nullptr) return nullptr;
  f.Store.MaskKind = Mask::Loose;
  f.Store.MaskBits = {};
  return mask;
}

void GIFPixels::HandOut(const cGIF& gif, GIFFrame& f) {
  GIFFrameStore& s = f.Store;
  if (s.HandedOut) return;
  // Made while the frame is still in the cache, so that neither drops the other.
  if (s.MaskKind != Mask::None && !MaskToChange(gif, f) && !f.DIBAND) f.DIBAND = std::make_unique<cDIB>();
  if (s.ImageKind != Image::None && !ImageToChange(gif, f) && !f.DIBXOR) f.DIBXOR = std::make_unique<cDIB>();
  Forget(gif, f);
  s.HandedOut = true;
  if (f.DIBXOR) s.ImageKind = Image::Loose;
  if (f.DIBAND) s.MaskKind = Mask::Loose;
  s.Stream = GIFCodeStream{};
  s.MaskBits = {};
  s.Table.reset();
}

// ---- frames made elsewhere ----

void GIFPixels::SetBlank(const cGIF& gif, GIFFrame& f, std::int32_t Width, std::int32_t Height) {
  Forget(gif, f);
  f.DIBXOR.reset();
  f.DIBAND.reset();
  GIFFrameStore& s = f.Store;
  s = GIFFrameStore{};
  s.ImageKind = Image::Zero;
  s.MaskKind = Mask::Zero;
  s.Width = s.MaskWidth = Width;
  s.Height = s.MaskHeight = Height;
  s.MaskTable = kBlackWhite;
  s.Table = BlackTable();
}

void GIFPixels::SetBlankMask(const cGIF& gif, GIFFrame& f, std::int32_t Width, std::int32_t Height) {
  GIFFrameStore& s = f.Store;
  if (s.HandedOut) {
    if (!f.DIBAND) f.DIBAND = std::make_unique<cDIB>();
    if (f.DIBAND->Create(Width, Height, 1)) f.DIBAND->SetPalette({0, 0, 0, 0, 255, 255, 255, 0});
    return;
  }
  if (f.DIBAND) {
    s.MaskKind = Mask::Zero;  // anything but Loose: the object goes without being read
    ReleaseMaskObject(gif, f);
  }
  s.MaskBits = {};
  s.MaskKind = Width > 0 && Height > 0 ? Mask::Zero : Mask::Empty;
  s.MaskWidth = Width;
  s.MaskHeight = Height;
  s.MaskTable = kBlackWhite;
}

bool GIFPixels::SetCoded(const cGIF& gif, GIFFrame& f, std::int32_t Width, std::int32_t Height,
                         std::shared_ptr<const GIFColorTable> Table, GIFCodeStream&& Stream) {
  GIFFrameStore& s = f.Store;
  if (s.HandedOut) return false;
  // The mask stays what it is now, also where it was told by the old pixels.
  if (s.MaskKind == Mask::Index && !MaskToChange(gif, f)) return false;
  if (!KeepMask(f)) return false;
  Forget(gif, f);
  f.DIBXOR.reset();
  f.DIBAND.reset();
  s.ImageKind = Image::Coded;
  s.Width = Width;
  s.Height = Height;
  s.Table = std::move(Table);
  s.Stream = std::move(Stream);
  return true;
}

// ---- masks ----

bool GIFPixels::RebuildMask(const cGIF& gif, GIFFrame& f, std::uint8_t TransparentColorIndex) {
  GIFFrameStore& s = f.Store;
  std::int32_t w = 0, h = 0;
  // Told without pixels: a mask of the image's size, with the black-and-white table,
  // that nothing holds as an object of its own.
  const bool plainMask = s.MaskKind == Mask::Zero || s.MaskKind == Mask::Index || s.MaskKind == Mask::Bits;
  if (!s.HandedOut && plainMask && s.MaskTable == kBlackWhite && ImageSize8(f, w, h) && w == s.MaskWidth &&
      h == s.MaskHeight) {
    ReleaseMaskObject(gif, f);
    s.MaskKind = f.UseTransparentColor ? Mask::Index : Mask::Zero;
    if (f.UseTransparentColor) s.MaskIndex = TransparentColorIndex;
    s.MaskBits = {};
    s.Table = Share(gif, ShownTable(f, TransparentColorIndex), s.Table);
    if (f.DIBXOR) raster::setDIBColorTable(f.DIBXOR->hdc(), 0, 256, s.Table->data());
    return true;
  }
  cDIB* image = Image(gif, f);
  cDIB* mask = HasBitmap(image) ? MaskToChange(gif, f) : nullptr;
  if (!HasBitmap(image) || !HasBitmap(mask)) return false;
  const GIFColorTable imageTable = ShownTable(f, TransparentColorIndex);
  if (f.UseTransparentColor) {
    // Only the transparent entry is white, so the blit onto the black-and-white mask sets
    // exactly its pixels.
    GIFColorTable maskTable{};
    maskTable[TransparentColorIndex] = RGBQUAD{255, 255, 255, 0};
    image->SetPalette(TableBytes(maskTable));
    mask->LoadBlt(image->hdc(), 0, 0, mask->Width(), mask->Height());
  } else {
    mask->Cls(0);
  }
  image->SetPalette(TableBytes(imageTable));
  return true;
}

// ---- writing ----

bool GIFPixels::WriteImageData(const cGIF& gif, GIFFrame& f, int TableBits, GIFByteSink& Sink,
                               mGIFLZWEnc::EncoderState& Encoder) {
  GIFFrameStore& s = f.Store;
  if (!s.HandedOut && StreamFits(s, TableBits, f.Interlaced)) return WriteStream(Sink, s.Stream);
  const cDIB* image = Image(gif, f);
  if (!HasBitmap(image)) return false;
  // A table of 256 entries takes every pixel: the pixels need no look then, unless the
  // stream is kept.
  const bool keep = !s.HandedOut;
  const std::uint8_t largest = keep || TableBits < 8 ? LargestPixel(*image) : 0;
  GIFCodeStream stream;
  if (!EncodeStream(*image, CodeSize(TableBits, largest), largest, f.Interlaced, Encoder, stream)) return false;
  const bool ok = WriteStream(Sink, stream);
  // Kept for the next save, unless a caller holds the image and may change it any time.
  if (keep) {
    stream.Data.shrink_to_fit();
    s.ImageKind = Image::Coded;
    s.Width = image->Width();
    s.Height = image->Height();
    s.Stream = std::move(stream);
  }
  return ok;
}

// ---- the frame list ----

void GIFPixels::RemoveFrames(cGIF& gif, const std::vector<bool>& Removed) {
  std::size_t kept = 0;
  const std::size_t count = std::size_t(gif.framesCount_);
  for (std::size_t k = 0; k < count; ++k) {
    if (k < Removed.size() && Removed[k]) {
      Forget(gif, *gif.frames_[k]);
      gif.frames_[k].reset();
      continue;
    }
    if (kept != k) gif.frames_[kept] = std::move(gif.frames_[k]);
    ++kept;
  }
  gif.frames_.resize(kept);
  gif.framesCount_ = std::int16_t(kept);
  if (kept == 0) gif.frames_.push_back(std::make_unique<GIFFrame>());
}
