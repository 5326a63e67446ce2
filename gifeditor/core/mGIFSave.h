// mGIFSave: the editor's own GIF writer. One 8-bit image at (0, 0) with a global colour
// table of 2^Bits entries, an optional comment and an optional transparent colour;
// "GIF89a" when either is there, "GIF87a" otherwise. The pixels go through the library's
// LZW compressor, in the four-pass order when interlaced.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/dib/cDIB.h"
#include "imaging/gif/GIFByteSink.h"
#include "imaging/palette/cPal8bpp.h"

namespace mGIFSave {

// TransparentIndex -1: no transparency; otherwise the palette index (0 to 255) that is
// transparent. True when the whole file was written and closed. The file is written
// beside FileName under another name and renamed over it only then, so a failed save
// leaves an existing file as it was and no partial file. False, with no file touched,
// for an image that is not 8 bits per pixel, a palette of fewer than 2 entries, or an
// image of 65,536 pixels or more in either direction.
bool SaveGIF(const std::string& FileName, const cDIB& oDIB8, const cPal8bpp& oPal, std::int16_t TransparentIndex,
             bool Interlaced, const std::string& Comment);

// The comment's data sub-blocks: its text in the ANSI code page, one sub-block for up to
// 255 characters, further sub-blocks of 255 bytes for a longer one. False when the file
// refused a byte.
bool WriteComment(GIFByteSink& File, const std::string& Comment);

// UTF-8 text in the Windows ANSI code page (1252): one byte a character, "?" for a
// character that the code page lacks or a byte that is not UTF-8.
std::string AnsiText(const std::string& Utf8);

// The smallest n >= 1 with 2^n >= Entries.
int TableBits(int Entries);

}  // namespace mGIFSave
