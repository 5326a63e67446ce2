// Writing a picture as an uncompressed 24-bit bitmap file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace video {

// Writes width x height pixels of 4-byte BGRX rows (top-down, `stride` bytes apart) as a
// bottom-up 24-bit BMP file. False, and no file left behind, when it cannot be written.
bool writeBmp24(const std::string& path, const std::uint8_t* bgrx, int width, int height, std::ptrdiff_t stride);

}  // namespace video
