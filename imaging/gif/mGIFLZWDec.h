// mGIFLZWDec: the variable-width LZW decoder of GIF image data. It writes the pixels
// straight into the rows of an 8-bit image, in storage order (top to bottom, or the
// four interlace passes), and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct GIFFrame;

namespace mGIFLZWDec {

// Creating a cGIF primes every coder table through this call. The decoder derives its
// code masks from shifts, so there is nothing to fill; the call stays for that caller.
void InitPowerTable();

// Height rows of Width bytes, Stride bytes apart, row 0 at Bits.
struct PixelRows {
  std::uint8_t* Bits = nullptr;
  std::ptrdiff_t Stride = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Decodes one frame's code stream (the data of its sub-blocks, joined) into Rows.
// Decoding ends at the end code, when the data runs out, at the first code that the
// table cannot hold (a table code right after a clear code, or one above the next
// free code), or when every pixel is written. A full table (4096 codes) takes no new
// entries until the next clear code. Pixels not reached keep their values.
// A MinCodeSize outside 1 to 8 decodes nothing. Returns the number of pixels written.
std::int64_t Decompress(const PixelRows& Rows, bool Interlaced, int MinCodeSize, std::span<const std::uint8_t> Data);

// Decompress into the frame's image; nothing when it is not an 8-bit image.
void DecodeFrame(GIFFrame& Frame, bool Interlaced, std::uint8_t MinCodeSize, std::span<const std::uint8_t> Data);

}  // namespace mGIFLZWDec
