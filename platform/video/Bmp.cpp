/*
 * Builds the whole BMP file in memory, headers first and then the rows, and writes it with one
 * call. A file that could not be fully written is removed.
 */
#include "platform/video/Bmp.h"

#include <cstdio>
#include <vector>

namespace video {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

bool writeBmp24(const std::string& path, const std::uint8_t* bgrx, int width, int height, std::ptrdiff_t stride) {
  // The width limit keeps width * 3 within a signed 32-bit value. Each source row needs 4 bytes
  // per pixel.
  if (!bgrx || width <= 0 || height <= 0 || width > 0x7FFF'FFFF / 3 || stride < std::ptrdiff_t(width) * 4) return false;
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
  const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  const std::size_t pixelBytes = rowBytes * std::size_t(height);
  constexpr std::uint32_t kHeaders = 14 + 40;
  // The size field in the header is 32 bits, so the headers plus the pixels must fit in it.
  if (pixelBytes > 0xFFFF'FFFFu - kHeaders) return false;

  std::vector<std::uint8_t> file;
  file.reserve(kHeaders + pixelBytes);
  file.push_back('B');
  file.push_back('M');
  put32(file, std::uint32_t(kHeaders + pixelBytes));
  put32(file, 0);
  put32(file, kHeaders);
  put32(file, 40);
  put32(file, std::uint32_t(width));
  put32(file, std::uint32_t(height));  // positive: bottom-up rows
  put16(file, 1);
  put16(file, 24);
  put32(file, 0);  // uncompressed
  put32(file, std::uint32_t(pixelBytes));
  put32(file, 2835);  // 72 dots per inch
  put32(file, 2835);
  put32(file, 0);
  put32(file, 0);
  // The last source row is written first, because the file's rows run bottom-up. Only 3 of each 4
  // bytes are kept.
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* p = bgrx + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < width; ++x, p += 4) file.insert(file.end(), p, p + 3);
    file.resize(file.size() + rowBytes - std::size_t(width) * 3, 0);
  }

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // Buffered data can fail only at close, so the result of `fclose` counts too.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace video
