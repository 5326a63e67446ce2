// cDIB: the one bitmap class of the system, a top-down bitmap section with its own
// memory device context, plus BitsView2D, the in-place 2-D view of its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/raster.h"

using RGBQUAD = raster::RGBQuad;

class cDIB {
 public:
  cDIB() = default;
  ~cDIB() { Destroy(); }
  cDIB(const cDIB&) = delete;
  cDIB& operator=(const cDIB&) = delete;

  // A blank image (pixels zero, colour table black). On failure the object is empty.
  bool Create(int NewWidth, int NewHeight, int Newbpp);
  // Returns the picture's own bits per pixel, 0 on failure.
  std::uint8_t CreateFromStdPicture(const raster::Picture* Image, bool Force32bpp);
  // Returns the file's bits per pixel, 0 on failure. Rows keep the file's order.
  std::uint8_t CreateFromBitmapFile(const std::string& FileName);
  void CloneTo(cDIB& oDIB) const;
  void Destroy();
  // Exchanges the two objects' images (sections, contexts and sizes), without a copy.
  void Swap(cDIB& other) noexcept;

  std::int32_t LoadBlt(raster::DC* hSrcDC, int x, int y, int nWidth, int nHeight);
  std::int32_t Stretch(raster::DC* hDstDC, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc,
                       int nSrcWidth, int nSrcHeight, std::uint32_t lROP) const;
  void Cls(raster::Color BackColor);

  // Byte arrays of four-byte entries (blue, green, red, reserved).
  void SetPalette(const std::vector<std::uint8_t>& Palette);
  void GetPalette(std::vector<std::uint8_t>& Palette) const;

  void Resize(int NewWidth, int NewHeight, bool StretchDIB);
  void GetBestFitInfo(int DstW, int DstH, int& bfx, int& bfy, int& bfW, int& bfH, bool StretchFit) const;

  raster::DC* hdc() const { return hdc_; }
  raster::DC* hDIBDC() const { return hdc_; }  // the editor's name for hdc
  raster::Bitmap* hDIB() const { return hDIB_; }
  std::uint8_t* lpBits() const { return lpBits_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t BPP() const { return bpp_; }
  std::int32_t BytesPerScanline() const { return bytesPerScanline_; }
  std::int32_t Size() const { return size_; }

  // A new picture holding a screen-format copy; null without an image.
  raster::PicturePtr Image() const;

 private:
  // Takes `dc` and `bitmap` (not yet selected) as this object's image.
  void Attach(raster::DC* dc, raster::Bitmap* bitmap);

  raster::DC* hdc_ = nullptr;
  raster::Bitmap* hDIB_ = nullptr;
  std::uint8_t* lpBits_ = nullptr;
  std::int32_t width_ = 0, height_ = 0, bpp_ = 0, bytesPerScanline_ = 0, size_ = 0;
  raster::BitmapInfoHeader header_{};
  raster::Bitmap* previous_ = nullptr;
};

// A two-dimensional view over a cDIB's pixels, no copy. Valid while the image exists
// unchanged. Element (x, y) of the 32-bpp view is a BGRX pixel at (y * Width + x) * 4;
// of the 8-bpp view a byte at y * BytesPerScanline + x (padding included).
template <typename T>
struct BitsView2D {
  T* data = nullptr;
  std::int32_t columns = 0;  // first index x: 0 .. columns - 1
  std::int32_t rows = 0;     // second index y: 0 .. rows - 1

  T& operator()(std::int32_t x, std::int32_t y) const { return data[std::size_t(y) * columns + x]; }
  T* row(std::int32_t y) const { return data + std::size_t(y) * columns; }
  bool empty() const { return data == nullptr; }
  void reset() { *this = BitsView2D{}; }
};

struct Pixel32 {
  std::uint8_t blue, green, red, fourth;
};
static_assert(sizeof(Pixel32) == 4);

using BitsView2D32 = BitsView2D<Pixel32>;
using BitsView2D8 = BitsView2D<std::uint8_t>;

// Neither checks the image's depth; callers pass an image of the right depth.
void MapBits32bpp(BitsView2D32& View, const cDIB& oDIB32);
void MapBits8bpp(BitsView2D8& View, const cDIB& oDIB8);
