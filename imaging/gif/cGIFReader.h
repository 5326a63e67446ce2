// cGIFReader: the GIF reader behind cGIF::LoadFromFile and cGIF::LoadFromStream.
//
// Sizes that a file claims are trusted only up to limits. A frame of 0 width or height
// or of more pixels than MaxFramePixels is kept as a frame without pixels (its settings
// read, its data passed over) and the read goes on. The frames keep their code streams,
// not their pixels, so what a read holds is the file's own size at most: a small file
// that claims huge frames costs no memory beyond the one frame it decodes at a time. A
// frame whose stream would take the kept streams past MaxTotalBytes makes the whole read
// fail (the object is left empty).
#pragma once

#include <cstdint>
#include <span>

class cGIF;

struct GIFReadLimits {
  std::uint64_t MaxFramePixels = 16777216;   // 4096 x 4096
  std::uint64_t MaxTotalBytes = 1ull << 30;  // 1 GiB of code streams kept
};

class cGIFReader {
 public:
  // What LoadFromStream does, under the given limits (tests and fuzzers lower them).
  static bool Read(cGIF& Gif, std::span<const std::uint8_t> Stream, const GIFReadLimits& Limits = {});

 private:
  class Builder;
};
