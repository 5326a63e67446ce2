/*
 * Builds and holds the object's one brush. The picture maker copies the picture's bitmap into a
 * 24-bit section through two memory contexts and packs header plus rows, and the hatch and solid
 * makers translate a possibly system colour first. Every maker passes its new brush to Hold, which
 * deletes the old brush only once the new one exists. Tile sets the brush origin and fills one
 * rectangle with the held brush.
 */
#include "imaging/tile/cTile.h"

#include <cstring>

namespace {

// Releases the contexts and the section of one conversion, whatever step it reached.
struct Conversion {
  raster::DC* source = nullptr;
  raster::DC* target = nullptr;
  raster::Bitmap* section = nullptr;
  // Runs on every return from PackedPattern, the successful one included, after the bits have
  // already been copied out.
  ~Conversion() {
    raster::deleteObject(source);  // deselects the picture's bitmap
    raster::deleteObject(target);
    raster::deleteObject(section);
  }
};

}  // namespace

std::vector<std::uint8_t> cTile::PackedPattern(raster::Bitmap* bitmap) {
  if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) return {};
  const int w = bitmap->width(), h = bitmap->height();

  raster::BitmapInfoHeader header;
  header.width = w;
  header.height = h;  // positive: rows run bottom-up
  header.bitCount = 24;
  // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16, so
  // a height of 3 needs 48 bytes.
  header.sizeImage = std::uint32_t((w * 3 + 3) & ~3) * std::uint32_t(h);

  Conversion c;
  c.source = raster::createMemoryDC();
  c.target = raster::createMemoryDC();
  c.section = raster::createDIBSection(header, {}, nullptr);
  if (!c.source || !c.target || !c.section) return {};
  if (!c.source->selectBitmap(bitmap) || !c.target->selectBitmap(c.section)) return {};
  // The copy from the picture's bitmap into the section is what turns it into 24 bits.
  if (!raster::bitBlt(c.target, 0, 0, w, h, c.source, 0, 0, raster::rop::SrcCopy)) return {};

  // The header comes first, then the section's bytes, the layout createPackedPatternBrush is
  // given.
  std::vector<std::uint8_t> packed(sizeof header + c.section->byteSize());
  std::memcpy(packed.data(), &header, sizeof header);
  std::memcpy(packed.data() + sizeof header, c.section->bits(), c.section->byteSize());
  return packed;
}

bool cTile::SetPatternFromStdPicture(const raster::Picture* Image) {
  if (!Image || !Image->handle()) return false;
  const std::vector<std::uint8_t> packed = PackedPattern(Image->handle());
  if (packed.empty()) return false;
  return Hold(raster::createPackedPatternBrush(packed));
}

bool cTile::SetPatternFromHatchBrush(raster::HatchStyle BrushStyle, raster::Color Color) {
  raster::Color plain = 0;
  if (!raster::translateColor(Color, plain)) return false;
  return Hold(raster::createHatchBrush(BrushStyle, plain));
}

bool cTile::SetPatternFromSolidColor(raster::Color Color) {
  raster::Color plain = 0;
  if (!raster::translateColor(Color, plain)) return false;
  return Hold(raster::createSolidBrush(plain));
}

void cTile::Tile(raster::DC* hdc, int x, int y, int Width, int Height, bool ResetBrushOrigin) const {
  if (!brush_ || !hdc) return;
  // With the origin at (x, y) the pattern starts at the rectangle's corner; at (0, 0) it follows
  // the device's own grid.
  hdc->setBrushOrigin(ResetBrushOrigin ? raster::Point{x, y} : raster::Point{0, 0});
  raster::fillRect(hdc, raster::Rect{x, y, x + Width, y + Height}, brush_);
}

void cTile::DestroyPattern() {
  if (!brush_) return;
  raster::deleteObject(brush_);
  brush_ = nullptr;
}

bool cTile::Hold(raster::Brush* made) {
  if (!made) return false;
  // Hold returns false before this point, so a failed maker leaves the old brush in place.
  DestroyPattern();
  brush_ = made;
  return true;
}
