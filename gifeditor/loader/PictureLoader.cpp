/*
 * Turns files and clipboard images into raster pictures. LoadPicture reads the first six bytes and
 * dispatches on them. A bitmap goes to the platform loader. A GIF's first frame is rebuilt as a
 * top-down 8-bit bitmap with the colour table it decodes with. A JPEG is read by Qt and turned
 * into 32 bits. PictureFromImage copies monochrome and 8-bit indexed images row by row with their
 * tables and converts every other format to RGB32. Every failure gives a null picture.
 */
#include "gifeditor/loader/PictureLoader.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "imaging/gif/cGIF.h"

namespace PictureLoader {
namespace {

enum class Kind { Unknown, Bitmap, Gif, Jpeg };

Kind KindOf(const std::string& path) {
  std::array<char, 6> head{};
  std::ifstream f(path, std::ios::binary);
  // Files shorter than six bytes count as Unknown.
  if (!f.read(head.data(), head.size())) return Kind::Unknown;
  if (head[0] == 'B' && head[1] == 'M') return Kind::Bitmap;
  if (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0) return Kind::Gif;
  // The JPEG start-of-image marker FF D8 must be followed by another marker's FF.
  if (std::uint8_t(head[0]) == 0xFF && std::uint8_t(head[1]) == 0xD8 && std::uint8_t(head[2]) == 0xFF)
    return Kind::Jpeg;
  return Kind::Unknown;
}

// A null bitmap gives a null picture rather than an empty one.
raster::PicturePtr Own(raster::Bitmap* bitmap) {
  return bitmap ? std::make_shared<raster::Picture>(bitmap) : nullptr;
}

// The first frame's own pixels with the colour table that frame is decoded with: its
// local table, else the global one.
raster::PicturePtr FirstGifFrame(const std::string& path) {
  cGIF gif;
  if (!gif.LoadFromFile(path) || gif.FramesCount() < 1) return nullptr;
  // Frames are numbered from 1.
  const cDIB* image = gif.FrameDIBXOR(1);
  if (!image || !image->hDIB() || image->BPP() != 8) return nullptr;
  // 256 entries, zero beyond whatever is copied into them.
  std::vector<RGBQUAD> table(256);
  if (gif.LocalPaletteUsed(1)) {
    std::memcpy(table.data(), gif.lpLocalPalette(1), table.size() * sizeof(RGBQUAD));
  } else if (gif.GlobalPaletteExists()) {
    std::memcpy(table.data(), gif.lpGlobalPalette(), table.size() * sizeof(RGBQUAD));
  } else {
    std::vector<std::uint8_t> own;
    image->GetPalette(own);
    // The copy is capped at the frame's own table size, so a shorter table is not over-read.
    std::memcpy(table.data(), own.data(), std::min(own.size(), table.size() * sizeof(RGBQUAD)));
  }
  raster::BitmapInfoHeader header;
  header.width = image->Width();
  // A negative height requests a top-down bitmap.
  header.height = -image->Height();
  header.bitCount = 8;
  raster::Bitmap* bitmap = raster::createDIBSection(header, table, nullptr);
  if (!bitmap) return nullptr;
  for (std::int32_t y = 0; y < image->Height(); ++y)
    std::memcpy(bitmap->row(y), image->lpBits() + std::size_t(y) * std::size_t(image->BytesPerScanline()),
                std::size_t(image->Width()));
  return Own(bitmap);
}

// Rows of Format_Mono (bit 7 first) and Format_Indexed8 are the layer's rows as they are.
raster::PicturePtr Indexed(const QImage& image, int bpp) {
  if (image.isNull()) return nullptr;
  raster::BitmapInfoHeader header;
  header.width = image.width();
  header.height = -image.height();
  header.bitCount = std::uint16_t(bpp);
  std::vector<raster::RGBQuad> table;
  for (const QRgb c : image.colorTable())
    table.push_back(raster::RGBQuad{std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c)), 0});
  // A monochrome image without a table gets black at index 0 and white at index 1.
  if (table.empty() && bpp == 1) table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  raster::Bitmap* bitmap = raster::createDIBSection(header, table, nullptr);
  if (!bitmap) return nullptr;
  // Bytes holding pixel data: width 10 takes 2 bytes at 1 bpp and 10 bytes at 8 bpp.
  const std::size_t rowBytes = (std::size_t(image.width()) * std::size_t(bpp) + 7) / 8;
  for (int y = 0; y < image.height(); ++y) std::memcpy(bitmap->row(y), image.constScanLine(y), rowBytes);
  return Own(bitmap);
}

raster::PicturePtr TrueColor(const QImage& rgb) {
  if (rgb.isNull()) return nullptr;
  raster::Bitmap* bitmap = raster::createCompatibleBitmap(rgb.width(), rgb.height());
  if (!bitmap) return nullptr;
  // Qt's 0xFFRRGGBB words are the layer's blue, green, red bytes with a fourth byte of 0.
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
    auto* out = reinterpret_cast<std::uint32_t*>(bitmap->row(y));
    // The mask clears Qt's alpha byte to 0.
    for (int x = 0; x < rgb.width(); ++x) out[x] = in[x] & 0x00FFFFFFu;
  }
  return Own(bitmap);
}

raster::PicturePtr Jpeg(const std::string& path) {
  // The format is forced, matching the sniffed signature rather than the file name.
  QImageReader reader(QString::fromStdString(path), "jpeg");
  // A failed read gives a null image, which stays null through the conversion, so TrueColor
  // returns null.
  return TrueColor(reader.read().convertToFormat(QImage::Format_RGB32));
}

}  // namespace

raster::PicturePtr LoadPicture(const std::string& Path) {
  switch (KindOf(Path)) {
    case Kind::Bitmap:
      return Own(raster::loadBitmapFile(Path));
    case Kind::Gif:
      return FirstGifFrame(Path);
    case Kind::Jpeg:
      return Jpeg(Path);
    case Kind::Unknown:
      break;
  }
  return nullptr;
}

raster::PicturePtr PictureFromImage(const QImage& Image) {
  if (Image.isNull()) return nullptr;
  switch (Image.format()) {
    case QImage::Format_Mono:
      return Indexed(Image, 1);
    case QImage::Format_MonoLSB:
      // MonoLSB is reordered to Mono's bit-7-first order before copying.
      return Indexed(Image.convertToFormat(QImage::Format_Mono), 1);
    case QImage::Format_Indexed8:
      return Indexed(Image, 8);
    default:
      return TrueColor(Image.convertToFormat(QImage::Format_RGB32));
  }
}

}  // namespace PictureLoader
