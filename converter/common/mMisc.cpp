/*
 * Keeps one process-wide checker brush in a function-local static slot, and fills rectangles
 * either with a short-lived solid brush or with that shared brush. CreateCheckerBrush deletes any
 * brush already held before it makes a new one.
 */
#include "converter/common/mMisc.h"

namespace mMisc {
namespace {

raster::Brush*& Slot() {
  static raster::Brush* brush = nullptr;
  return brush;
}

}  // namespace

void CreateCheckerBrush() {
  DeleteCheckerBrush();
  raster::BitmapInfoHeader header;
  header.width = 8;
  header.height = -8;  // top-down: row 0 is the first pattern row
  header.bitCount = 1;
  std::uint8_t* bits = nullptr;
  raster::Bitmap* pattern = raster::createDIBSection(header, {}, &bits);
  if (pattern == nullptr) return;
  // Even and odd rows take complementary bytes, so each row is the one above it shifted by one
  // pixel.
  for (int y = 0; y < 8; ++y) pattern->row(y)[0] = (y % 2 == 0) ? 0xAA : 0x55;
  Slot() = raster::createPatternBrush(*pattern);  // keeps its own copy
  raster::deleteObject(pattern);
}

void DeleteCheckerBrush() {
  raster::deleteObject(Slot());
  Slot() = nullptr;
}

raster::Brush* CheckerBrush() { return Slot(); }

void FillBox(raster::DC* hDC, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             std::int32_t Color) {
  const raster::Rect box{x1, y1, x2, y2};
  if (Color >= 0) {
    raster::Brush* brush = raster::createSolidBrush(raster::Color(Color));
    raster::fillRect(hDC, box, brush);
    raster::deleteObject(brush);
    return;
  }
  // Only the checker path returns early on a null context, because it sets the brush origin on
  // that context.
  if (hDC == nullptr) return;
  // Origin (0, 0) pins the pattern to the context's corner, so fills at different positions line
  // up.
  hDC->setBrushOrigin({0, 0});
  raster::fillRect(hDC, box, Slot());
}

}  // namespace mMisc
