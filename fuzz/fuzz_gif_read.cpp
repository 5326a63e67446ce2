// The reader on any bytes. When a read succeeds and the animation can be saved, the
// saved bytes must read back to the same animation.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "imaging/gif/cGIF.h"
#include "imaging/gif/cGIFReader.h"
#include "tests/imaging/gif/gif_model_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Lower limits than a program's keep each run small and fast; the limit checks
  // themselves run all the same.
  static const GIFReadLimits limits{1u << 18, 1u << 22};
  cGIF gif;
  if (!cGIFReader::Read(gif, {data, size}, limits)) return 0;
  std::vector<std::uint8_t> saved;
  if (!gif.SaveToStream(saved)) return 0;
  cGIF back;
  if (!cGIFReader::Read(back, saved, limits)) {
    std::fprintf(stderr, "a saved animation does not read back\n");
    std::abort();
  }
  const std::string difference = gifread::CompareRoundTrip(gif, back);
  if (!difference.empty()) {
    std::fprintf(stderr, "the saved animation reads back with another %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
