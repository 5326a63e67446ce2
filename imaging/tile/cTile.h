// cTile: one brush (a picture's pattern, a hatch style or a solid colour) and tiled
// fills of device-context rectangles with it.
//
// A maker that fails returns false and changes nothing: the object keeps whatever
// brush it held before. A maker that succeeds deletes the previous brush.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/raster.h"

class cTile {
 public:
  cTile() = default;
  ~cTile() { DestroyPattern(); }
  cTile(const cTile&) = delete;
  cTile& operator=(const cTile&) = delete;

  // A pattern brush of the picture's bitmap, converted to 24 bits. False for a missing
  // picture or one without a bitmap.
  bool SetPatternFromStdPicture(const raster::Picture* Image);
  // Color may name a system colour; it is translated first.
  bool SetPatternFromHatchBrush(raster::HatchStyle BrushStyle, raster::Color Color);
  bool SetPatternFromSolidColor(raster::Color Color);

  // Fills (x, y) .. (x + Width, y + Height), right and bottom edges excluded. The brush
  // origin is set to (x, y) when ResetBrushOrigin, else to (0, 0), and left so.
  void Tile(raster::DC* hdc, int x, int y, int Width, int Height, bool ResetBrushOrigin) const;
  void DestroyPattern();

  raster::Brush* hBrush() const { return brush_; }

  // The packed 24-bit bottom-up block (40-byte header, then the rows) that the picture
  // maker builds its brush from; empty when the bitmap cannot be read.
  static std::vector<std::uint8_t> PackedPattern(raster::Bitmap* bitmap);

 private:
  bool Hold(raster::Brush* made);

  raster::Brush* brush_ = nullptr;
};
