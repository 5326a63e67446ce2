// Encodes the same animation with cGIF::Save and with giflib's encoder (EGifPutLine) and
// prints how long ours takes and how large its file is relative to giflib's.
//
// Last two lines: encode_time_ratio_vs_giflib (ours / giflib, medians of several runs)
// and size_ratio_vs_giflib.
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchTempDir.h"
#include "imaging/gif/cGIF.h"

namespace {

// Frames are numbered from 1 to FrameCount.
constexpr int FrameCount = 100;
constexpr int Width = 320;
constexpr int Height = 240;
// With 7 runs, the median is the fourth-fastest time.
constexpr int Runs = 7;

// For each index, the top two bits give one channel in steps of 85, and the middle and low three
// bits give the others in steps of 36. For example, index 255 gives 255, 252, 252.
std::vector<RGBQUAD> Palette() {
  std::vector<RGBQUAD> pal(256);
  for (int i = 0; i < 256; ++i)
    pal[std::size_t(i)] =
        RGBQUAD{std::uint8_t((i >> 6) * 85), std::uint8_t(((i >> 3) & 7) * 36), std::uint8_t((i & 7) * 36), 0};
  return pal;
}

// A moving diagonal pattern and a moving disc, with one pixel in eight replaced by noise:
// what a reduced and dithered video frame looks like to the encoder.
void DrawFrame(cDIB& img, int t, std::mt19937& rng) {
  // The disc centre moves 5 pixels right per frame and wraps between x = 40 and 275, while its y
  // swings ±60 around row 120.
  const int cx = 40 + (t * 5) % (Width - 80), cy = Height / 2 + int(60 * std::sin(t * 0.2));
  for (int y = 0; y < Height; ++y) {
    // Rows are addressed by BytesPerScanline, and only the first Width bytes of each row are
    // written.
    std::uint8_t* row = img.lpBits() + std::size_t(y) * img.BytesPerScanline();
    for (int x = 0; x < Width; ++x) {
      const int dx = x - cx, dy = y - cy;
      // Inside radius 30 (900 = 30²) the index is 200 to 231. Outside, diagonal bands use indices
      // 0 to 191.
      int v = dx * dx + dy * dy < 900 ? 200 + (t & 31) : ((x + 2 * y + 3 * t) / 6) % 192;
      const unsigned r = rng();
      // When the low three bits are zero (one pixel in eight), bits 3 to 10 supply a random index
      // from 0 to 255.
      if ((r & 7) == 0) v = int((r >> 3) & 255);
      row[x] = std::uint8_t(v);
    }
  }
}

void BuildAnimation(cGIF& gif) {
  const auto pal = Palette();
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(256);
  std::copy(pal.begin(), pal.end(), gif.lpGlobalPalette());
  // The fixed seed makes every build of the animation identical.
  std::mt19937 rng(2024);
  for (int t = 0; t < FrameCount; ++t) {
    const std::int16_t k = std::int16_t(t + 1);
    gif.FrameInsert(k, Width, Height);
    gif.FrameDelay(k, 4);
    DrawFrame(*gif.FrameDIBXOR(k), t, rng);
  }
}

// The same file through giflib: screen, global table, loop block, and per frame a graphic
// control extension, the descriptor and the rows.
bool SaveWithGiflib(const cGIF& gif, const std::string& file) {
  int err = 0;
  // False means an existing file is overwritten instead of refused.
  GifFileType* g = EGifOpenFileName(file.c_str(), false, &err);
  if (!g) return false;
  // Selects GIF89a, which the extensions written below require.
  EGifSetGifVersion(g, true);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& q = gif.lpGlobalPalette()[i];
    colours[std::size_t(i)] = GifColorType{q.red, q.green, q.blue};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  bool ok = EGifPutScreenDesc(g, Width, Height, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  static const unsigned char netscape[] = "NETSCAPE2.0";
  // Loop sub-block 1 with a little-endian count of 0 means the animation loops forever. Only the
  // 11 characters of the name are written, without the terminator.
  static const unsigned char loops[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(g, 11, netscape) == GIF_OK && EGifPutExtensionBlock(g, 3, loops) == GIF_OK &&
       EGifPutExtensionTrailer(g) == GIF_OK;
  for (std::int16_t k = 1; ok && k <= gif.FramesCount(); ++k) {
    GraphicsControlBlock gcb{};
    // Each frame takes its own delay and has no transparent colour.
    gcb.DelayTime = gif.FrameDelay(k);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const std::size_t n = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK &&
         EGifPutImageDesc(g, 0, 0, Width, Height, false, nullptr) == GIF_OK;
    const cDIB& img = *gif.FrameDIBXOR(k);
    for (int y = 0; ok && y < Height; ++y)
      ok = EGifPutLine(g, img.lpBits() + std::size_t(y) * img.BytesPerScanline(), Width) == GIF_OK;
  }
  // The file is closed even after a failed step. The result requires both the close and every
  // earlier step.
  return EGifCloseFile(g, &err) == GIF_OK && ok;
}

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const bench::TempDir tmp("bench_gif_encode");
  if (!tmp.ok()) {
    std::fprintf(stderr, "bench_gif_encode: no temporary folder\n");
    return 1;
  }
  const std::string ours = tmp.file("ours.gif"), theirs = tmp.file("giflib.gif");

  cGIF gif;
  BuildAnimation(gif);
  std::printf("frames: %d of %d x %d, 256 colours\n", FrameCount, Width, Height);

  std::vector<double> oursTimes, giflibTimes;
  for (int run = 0; run < Runs; ++run) {
    bool ok = true;
    // ok accumulates over the round, so a failure of either save stops the benchmark after that
    // round.
    oursTimes.push_back(Seconds([&] { ok = gif.Save(ours) && ok; }));
    giflibTimes.push_back(Seconds([&] { ok = SaveWithGiflib(gif, theirs) && ok; }));
    if (!ok) {
      std::fprintf(stderr, "bench_gif_encode: a save failed\n");
      return 1;
    }
  }
  // The sizes come from the files of the last run.
  const double oursSize = double(fs::file_size(ours)), giflibSize = double(fs::file_size(theirs));
  const double t = Median(oursTimes), tg = Median(giflibTimes);
  std::printf("cgif_save_ms: %.2f\n", t * 1e3);
  std::printf("giflib_ms: %.2f\n", tg * 1e3);
  std::printf("cgif_bytes: %.0f\n", oursSize);
  std::printf("giflib_bytes: %.0f\n", giflibSize);
  std::printf("encode_time_ratio_vs_giflib: %.3f\n", t / tg);
  std::printf("size_ratio_vs_giflib: %.4f\n", oursSize / giflibSize);
  return 0;
}
