/*
 * Implements cDIB, an image held as a bitmap section selected into its own memory device context.
 * Create, CreateFromStdPicture and CreateFromBitmapFile clear the object with Destroy and then
 * hand a new context and section to Attach, which records the pixel pointer, sizes and row stride
 * along with the bitmap the context held before. Destroy reselects that earlier bitmap before it
 * deletes the section and the context. Resize builds the new image in a temporary and exchanges it
 * with Swap, so the old image is freed when the temporary's destructor runs. The MapBits functions
 * expose the pixels as 2-D views without copying them.
 */
#include "imaging/dib/cDIB.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

// These are the only depths that Create accepts.
bool validDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Under the default rounding mode a half goes to the even neighbour, so 37.5 gives 38.
std::int32_t roundHalfEven(double v) { return std::int32_t(std::nearbyint(v)); }

}  // namespace

void cDIB::Attach(raster::DC* dc, raster::Bitmap* bitmap) {
  hdc_ = dc;
  hDIB_ = bitmap;
  // The bitmap this replaces is kept so that Destroy can put it back before it deletes the
  // section.
  previous_ = dc->selectBitmap(bitmap);
  lpBits_ = bitmap->bits();
  width_ = bitmap->width();
  height_ = bitmap->height();
  bpp_ = bitmap->bpp();
  // Rows are padded to a multiple of four bytes. For example, width 10 at 24 bpp gives (240 + 31)
  // / 32 * 4 = 32 bytes.
  bytesPerScanline_ = (width_ * bpp_ + 31) / 32 * 4;
  size_ = bytesPerScanline_ * height_;
  header_ = raster::BitmapInfoHeader{};
  header_.width = width_;
  // A negative height in the header marks rows stored top-down.
  header_.height = bitmap->topDown() ? -height_ : height_;
  header_.bitCount = std::uint16_t(bpp_);
}

void cDIB::Swap(cDIB& other) noexcept {
  std::swap(hdc_, other.hdc_);
  std::swap(hDIB_, other.hDIB_);
  std::swap(lpBits_, other.lpBits_);
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(bpp_, other.bpp_);
  std::swap(bytesPerScanline_, other.bytesPerScanline_);
  std::swap(size_, other.size_);
  std::swap(header_, other.header_);
  std::swap(previous_, other.previous_);
}

bool cDIB::Create(int NewWidth, int NewHeight, int Newbpp) {
  Destroy();
  // Every failure leaves the object empty, sizes included.
  if (NewWidth <= 0 || NewHeight <= 0 || !validDepth(Newbpp)) return false;
  raster::BitmapInfoHeader header;
  header.width = NewWidth;
  // The negative height asks for a top-down section.
  header.height = -NewHeight;
  header.bitCount = std::uint16_t(Newbpp);
  raster::DC* dc = raster::createMemoryDC();
  if (!dc) return false;
  raster::Bitmap* bitmap = raster::createDIBSection(header, {}, nullptr);
  if (!bitmap) {
    raster::deleteObject(dc);
    return false;
  }
  Attach(dc, bitmap);
  return true;
}

std::uint8_t cDIB::CreateFromStdPicture(const raster::Picture* Image, bool Force32bpp) {
  raster::ObjectInfo info;
  if (!Image || !raster::getObjectInfo(Image->handle(), info) || info.type != raster::ObjectType::Bitmap) return 0;
  // Create has already destroyed the old image, so a failure after this returns 0 but leaves the
  // blank image that Create made.
  if (!Create(info.width, info.height, Force32bpp ? 32 : info.bpp)) return 0;
  raster::DC* dc = raster::createMemoryDC();
  if (!dc) return 0;
  raster::Bitmap* picture = Image->handle();
  raster::Bitmap* old = dc->selectBitmap(picture);
  if (!old) {  // the picture's bitmap is held by another context
    raster::deleteObject(dc);
    return 0;
  }
  // The picture's colour table is copied into the new section, so its indices show the picture's
  // colours.
  if (info.bpp <= 8 && !Force32bpp) {
    if (picture->hasColorTable()) {
      raster::setDIBColorTable(hdc_, 0, int(picture->colorTable().size()), picture->colorTable().data());
    } else {  // a monochrome bitmap without a table shows black and white
      const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
      raster::setDIBColorTable(hdc_, 0, 2, blackWhite);
    }
  }
  raster::bitBlt(hdc_, 0, 0, width_, height_, dc, 0, 0, raster::rop::SrcCopy);
  dc->selectBitmap(old);
  raster::deleteObject(dc);
  return std::uint8_t(info.bpp);
}

std::uint8_t cDIB::CreateFromBitmapFile(const std::string& FileName) {
  std::error_code error;
  const auto length = std::filesystem::file_size(FileName, error);
  if (error || length == 0) return 0;  // the previous image stays
  Destroy();
  raster::DC* dc = raster::createMemoryDC();
  if (!dc) return 0;
  raster::Bitmap* bitmap = raster::loadBitmapFile(FileName);
  if (!bitmap) {
    raster::deleteObject(dc);
    return 0;
  }
  Attach(dc, bitmap);
  return std::uint8_t(bpp_);
}

void cDIB::CloneTo(cDIB& oDIB) const {
  // Cloning into itself is a no-op, because Create on the target would destroy the source.
  if (&oDIB == this) return;
  if (!hDIB_) {
    oDIB.Destroy();
    return;
  }
  // Create destroys the target's old image first, so on failure the target is left empty.
  if (!oDIB.Create(width_, height_, bpp_)) return;
  if (bpp_ <= 8) {
    std::vector<std::uint8_t> palette;
    GetPalette(palette);
    oDIB.SetPalette(palette);
  }
  // The same width, height and depth give the same stride, so both buffers are size_ bytes.
  std::memcpy(oDIB.lpBits_, lpBits_, std::size_t(size_));
}

void cDIB::Destroy() {
  if (hdc_) {
    if (hDIB_) {
      // The context must get its earlier bitmap back before the section can be deleted.
      hdc_->selectBitmap(previous_);
      raster::deleteObject(hDIB_);
    }
    raster::deleteObject(hdc_);
  }
  hdc_ = nullptr;
  hDIB_ = nullptr;
  previous_ = nullptr;
  lpBits_ = nullptr;
  width_ = height_ = bpp_ = bytesPerScanline_ = size_ = 0;
  header_ = raster::BitmapInfoHeader{};
}

std::int32_t cDIB::LoadBlt(raster::DC* hSrcDC, int x, int y, int nWidth, int nHeight) {
  if (!hDIB_) return 0;
  // A width or height of zero or less means the whole image.
  if (nWidth <= 0) nWidth = width_;
  if (nHeight <= 0) nHeight = height_;
  return raster::bitBlt(hdc_, 0, 0, nWidth, nHeight, hSrcDC, x, y, raster::rop::SrcCopy) ? 1 : 0;
}

std::int32_t cDIB::Stretch(raster::DC* hDstDC, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc,
                           int nSrcWidth, int nSrcHeight, std::uint32_t lROP) const {
  if (!hDIB_ || !hDstDC) return 0;
  if (nSrcWidth <= 0) nSrcWidth = width_;
  if (nSrcHeight <= 0) nSrcHeight = height_;
  // The destination's stretch mode is changed only for this call and restored afterwards.
  const raster::StretchMode mode = hDstDC->setStretchMode(raster::StretchMode::ColorOnColor);
  const bool ok = raster::stretchBlt(hDstDC, x, y, nWidth, nHeight, hdc_, xSrc, ySrc, nSrcWidth, nSrcHeight, lROP);
  hDstDC->setStretchMode(mode);
  return ok ? 1 : 0;
}

void cDIB::Cls(raster::Color BackColor) {
  if (!hDIB_) return;
  raster::Color color = 0;
  // If the colour cannot be translated, black (0) is used.
  if (!raster::translateColor(BackColor, color)) color = 0;
  raster::Brush* brush = raster::createSolidBrush(color);
  if (!brush) return;
  raster::fillRect(hdc_, raster::Rect{0, 0, width_, height_}, brush);
  raster::deleteObject(brush);
}

void cDIB::SetPalette(const std::vector<std::uint8_t>& Palette) {
  if (!hDIB_ || bpp_ > 8) return;
  // Bytes beyond a multiple of four are ignored: 10 bytes give 2 entries.
  std::vector<RGBQUAD> entries(Palette.size() / 4);
  std::memcpy(entries.data(), Palette.data(), entries.size() * sizeof(RGBQUAD));
  raster::setDIBColorTable(hdc_, 0, int(entries.size()), entries.data());
}

void cDIB::GetPalette(std::vector<std::uint8_t>& Palette) const {
  if (!hDIB_ || bpp_ > 8) return;
  // The table size is 2^bpp: 2, 16 or 256 entries.
  const int entries = 1 << bpp_;
  std::vector<RGBQUAD> table(std::size_t(entries), RGBQUAD{});
  raster::getDIBColorTable(hdc_, 0, entries, table.data());
  Palette.resize(std::size_t(entries) * 4);
  std::memcpy(Palette.data(), table.data(), Palette.size());
}

void cDIB::Resize(int NewWidth, int NewHeight, bool StretchDIB) {
  if (!hDIB_) return;
  cDIB resized;
  // A size that cannot be made leaves the image as it was.
  if (!resized.Create(NewWidth, NewHeight, bpp_)) return;
  if (bpp_ <= 8) {
    std::vector<std::uint8_t> palette;
    GetPalette(palette);
    resized.SetPalette(palette);
  }
  // Without StretchDIB the image is copied 1:1 to the top left, so it is cropped or bordered by
  // the blank pixels that Create left.
  Stretch(resized.hdc_, 0, 0, StretchDIB ? NewWidth : width_, StretchDIB ? NewHeight : height_, 0, 0, width_,
          height_, raster::rop::SrcCopy);
  // After the exchange the old image belongs to `resized` and is freed when it goes out of scope.
  Swap(resized);
}

void cDIB::GetBestFitInfo(int DstW, int DstH, int& bfx, int& bfy, int& bfW, int& bfH, bool StretchFit) const {
  // Without an image, the output arguments are left unchanged.
  if (!hDIB_) return;
  if (width_ > DstW || height_ > DstH || StretchFit) {
    // The ratios are single precision; each product is rounded once.
    const float sx = float(double(DstW) / width_);
    const float sy = float(double(DstH) / height_);
    // The smaller ratio decides. For example, 200x100 fitted into 100x100 gives sx 0.5 and sy 1,
    // so bfW is 100, bfH is 50, bfx is 0 and bfy is 25.
    if (sx < sy) {
      bfW = DstW;
      bfH = roundHalfEven(double(sx) * height_);
    } else {
      bfH = DstH;
      bfW = roundHalfEven(double(sy) * width_);
    }
  } else {
    bfW = width_;
    bfH = height_;
  }
  // Integer division puts an odd leftover pixel on the right or bottom: a gap of 5 gives bfx = 2.
  bfx = (DstW - bfW) / 2;
  bfy = (DstH - bfH) / 2;
}

raster::PicturePtr cDIB::Image() const {
  if (!hDIB_) return nullptr;
  // A 1:1 Stretch copies the pixels into a screen-format bitmap.
  raster::Bitmap* bitmap = raster::createCompatibleBitmap(width_, height_);
  if (!bitmap) return nullptr;
  raster::DC* dc = raster::createMemoryDC();
  if (!dc) {
    raster::deleteObject(bitmap);
    return nullptr;
  }
  raster::Bitmap* old = dc->selectBitmap(bitmap);
  Stretch(dc, 0, 0, width_, height_, 0, 0, width_, height_, raster::rop::SrcCopy);
  dc->selectBitmap(old);
  raster::deleteObject(dc);
  // The picture takes over the bitmap; only the temporary context is deleted.
  return std::make_shared<raster::Picture>(bitmap);
}

void MapBits32bpp(BitsView2D32& View, const cDIB& oDIB32) {
  // At 32 bpp rows have no padding, so the stride in pixels equals Width.
  View.data = reinterpret_cast<Pixel32*>(oDIB32.lpBits());
  View.columns = oDIB32.Width();
  View.rows = oDIB32.Height();
}

void MapBits8bpp(BitsView2D8& View, const cDIB& oDIB8) {
  View.data = oDIB8.lpBits();
  // The byte stride is used as the column count, so the padding bytes are reachable through the
  // view.
  View.columns = oDIB8.BytesPerScanline();
  View.rows = oDIB8.Height();
}
