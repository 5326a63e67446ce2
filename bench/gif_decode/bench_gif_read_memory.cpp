// The reader on small files that claim huge frames: how far the process's resident size
// rises while one is read, against 64 MiB plus four times the file's own size. The files
// are made here: 55 frames of 4096 x 4096 without data, 32767 frames of 128 x 128
// without data, and frames of 4096 x 4096 whose code stream expands about 1900 times
// (a run of one colour that keeps its full string table instead of clearing it).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchMemory.h"
#include "imaging/gif/cGIF.h"
#include "tests/imaging/gif/reader_test_support.h"

namespace {

using gifread::Bytes;
using gifread::GifBytes;

// `frames` frames of width x height whose image data holds no code at all.
Bytes EmptyFrames(int width, int height, int frames) {
  GifBytes file;
  file.Header().Screen(width, height, 0x81).Table(4);
  for (int i = 0; i < frames; ++i) file.Image(0, 0, width, height).Data(2, {});
  return file.Trailer();
}

// `pixels` pixels of colour 0 at minimum code size 2, as a greedy encoder writes them
// when it goes on with a full table: every code the longest run the table holds.
Bytes LongRunCodes(std::int64_t pixels) {
  constexpr int kClear = 4, kEnd = 5, kFirst = 6, kTableSize = 4096;
  gifread::CodePacker out;
  int width = 3, next = kFirst;
  out.Put(kClear, width);
  while (pixels > 0) {
    // Code k >= 6 stands for k - 4 zeros, code 0 for one.
    const std::int64_t longest = next > kFirst ? next - 1 - 4 : 1;
    const std::int64_t run = std::min(longest, pixels);
    out.Put(run == 1 ? 0 : int(run) + 4, width);
    pixels -= run;
    if (pixels > 0 && next < kTableSize) {
      if (next >= (1 << width) && width < 12) ++width;
      ++next;
    }
  }
  out.Put(kEnd, width);
  return out.Finish();
}

Bytes ExpandingFrames(int frames, double& expansion) {
  constexpr int kSide = 4096;
  const Bytes codes = LongRunCodes(std::int64_t(kSide) * kSide);
  expansion = double(kSide) * kSide / double(codes.size());
  GifBytes file;
  file.Header().Screen(kSide, kSide, 0x81).Table(4);
  for (int i = 0; i < frames; ++i) file.Image(0, 0, kSide, kSide).Data(2, codes);
  return file.Trailer();
}

void Measure(const char* name, const Bytes& file) {
  double peak = 0, seconds = 0;
  int frames = 0;
  bool ok = false;
  {
    cGIF gif;
    const benchmem::PeakGrowth growth;
    const auto t = std::chrono::steady_clock::now();
    ok = gif.LoadFromStream(file);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    peak = growth.bytes();
    frames = gif.FramesCount();
  }
  const double kib = double(file.size()) / 1024, limit = 64 + 4 * double(file.size()) / benchmem::kMiB;
  std::printf("reader_peak_mib_per_input_kib %s: %.1f MiB for %.1f KiB (%s, %d frames, %.3f s; target <= %.1f MiB)\n",
              name, peak / benchmem::kMiB, kib, ok ? "read" : "refused", frames, seconds, limit);
}

}  // namespace

int main() {
  Measure("55 empty 4096x4096 frames", EmptyFrames(4096, 4096, 55));
  Measure("32767 empty 128x128 frames", EmptyFrames(128, 128, 32767));
  double expansion = 0;
  const Bytes expanding = ExpandingFrames(45, expansion);
  std::printf("the expanding stream: %.0f pixels per byte of code\n", expansion);
  Measure("45 frames of 4096x4096 expanding 1900 times", expanding);
  return 0;
}
