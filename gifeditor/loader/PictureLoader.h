// The editor's picture loader. A file is known by its first bytes, whatever its name:
// - a bitmap file ("BM"; .bmp, .dib, .rle) keeps its depth and colour table;
// - a GIF file gives its first frame at 8 bits with that frame's colour table;
// - a JPEG file gives a 32-bit picture.
// The clipboard's images come in through PictureFromImage.
// Anything else (metafiles among them) is no picture.
#pragma once

#include <string>

#include "platform/raster/raster.h"

class QImage;

namespace PictureLoader {

// Null when the file is missing, unreadable, damaged or of another kind.
raster::PicturePtr LoadPicture(const std::string& Path);

// The image as a bitmap picture: a monochrome or 8-bit indexed image keeps its depth and
// colour table, any other format becomes 32 bits. Null for a null image or one that
// cannot be converted.
raster::PicturePtr PictureFromImage(const QImage& Image);

}  // namespace PictureLoader
