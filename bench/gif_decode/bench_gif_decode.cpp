// Decodes one multi-frame animation with our reader and with giflib's DGifSlurp, both
// from memory, and prints the ratio of the times. The file is made here, by giflib's
// writer: video-like frames, reduced to 256 colours with an ordered dither, as the
// converter produces them. `bench_gif_decode FILE` times FILE instead.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/gif/cGIF.h"
#include "tests/imaging/gif/reader_test_support.h"

namespace {

constexpr int kWidth = 480, kHeight = 270, kFrames = 40, kRounds = 15;

// A moving, shaded scene: smooth areas, edges and a dither pattern.
gifread::Bytes SceneFrame(int k) {
  static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  gifread::Bytes p(std::size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double fx = x / 60.0, fy = y / 45.0, t = k / 8.0;
      double v = std::sin(fx + t) + std::cos(fy * 1.3 - t) + 0.5 * std::sin((fx + fy) * 2.0 + t);
      const bool disc = (x - 240 - 5 * k) * (x - 240 - 5 * k) + (y - 135) * (y - 135) < 50 * 50;
      if (disc) v = 2.2 + 0.3 * std::sin(fx * 5);
      const int level = int((v + 2.5) * 50.0) + bayer[y & 3][x & 3] / 4;
      p[std::size_t(y) * kWidth + std::size_t(x)] = std::uint8_t(std::clamp(level, 0, 255));
    }
  return p;
}

gifread::Bytes MakeFile() {
  gifread::EncGif spec{kWidth, kHeight, 256, 0, true, {}};
  for (int k = 0; k < kFrames; ++k) {
    gifread::EncFrame f;
    f.width = kWidth;
    f.height = kHeight;
    f.delay = 4;
    f.disposal = 3;
    f.pixels = SceneFrame(k);
    spec.frames.push_back(std::move(f));
  }
  return gifread::GiflibEncode(spec);
}

double Milliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The number of frames giflib reads, or -1 when it fails.
int GiflibSlurp(const gifread::Bytes& file) {
  gifread::MemoryReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gifread::ReadFromMemory, &error);
  if (gif == nullptr) return -1;
  const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  gifread::Bytes file;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    file = MakeFile();
  }
  const int frames = GiflibSlurp(file);
  if (frames < 1) {
    std::fprintf(stderr, "no test file, or giflib cannot read it\n");
    return 1;
  }
  // The two decoders take turns, so that a busy moment of the machine hits both alike;
  // each keeps its best round.
  cGIF gif;
  double ours = 1e30, theirs = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    if (!gif.LoadFromStream(file) || gif.FramesCount() != frames) {
      std::fprintf(stderr, "our reader failed on the test file\n");
      return 1;
    }
    ours = std::min(ours, Milliseconds(start));
    start = std::chrono::steady_clock::now();
    if (GiflibSlurp(file) != frames) {
      std::fprintf(stderr, "giflib failed on the test file\n");
      return 1;
    }
    theirs = std::min(theirs, Milliseconds(start));
  }
  std::printf("file: %d frames of %d x %d, %zu bytes\n", frames, int(gif.ScreenWidth()), int(gif.ScreenHeight()),
              file.size());
  std::printf("our_decode_ms: %.3f\n", ours);
  std::printf("giflib_decode_ms: %.3f\n", theirs);
  std::printf("decode_time_ratio_vs_giflib: %.3f\n", ours / theirs);
  return 0;
}
