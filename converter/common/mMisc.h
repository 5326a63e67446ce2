// mMisc: the 8 x 8 one-pixel checker brush and the rectangle fill that uses it.
#pragma once

#include <cstdint>

#include "platform/raster/raster.h"

namespace mMisc {

// The brush lives from the main window's load to its unload.
void CreateCheckerBrush();
void DeleteCheckerBrush();
// Null outside that time.
raster::Brush* CheckerBrush();

// Fills (x1, y1)-(x2, y2), right and bottom edges excluded. Color 0 or more: that colour
// (0x00BBGGRR). Negative: the checker, aligned to the context's corner, its 0 bits in the
// context's text colour and its 1 bits in its background colour; pixel (x, y) takes the
// background colour when x + y is even.
void FillBox(raster::DC* hDC, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             std::int32_t Color);

}  // namespace mMisc
