// Reduction of video frames to 8 bits: every palette mode and dither method against
// libimagequant used the way the converter works (one palette from the first frame,
// every frame remapped with full dithering). Prints megapixels per second, the PSNR
// against the source frames and the time ratio of our optimal palette with error
// diffusion to libimagequant.
//
// Usage: bench_reduce [frames]   (default 100 frames of 640 x 480 per scene)

#include <libimagequant.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/dib/cDIB.h"
#include "bench/support/BenchSupport.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/palette/cPal8bpp.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Clock = std::chrono::steady_clock;

using bench::Hash;
using bench::ToByte;

// Smooth gradients panning across the frame, plus grain of +-8. Each channel is periodic
// over the frame, so the frames of the clip share one colour distribution, as the frames
// of one scene do.
void GradientFrame(const BitsView2D32& v, int frame) {
  constexpr double kTwoPi = 6.283185307179586;
  const int dx = 3 * frame, dy = 2 * frame;
  for (std::int32_t y = 0; y < v.rows; ++y) {
    Pixel32* row = v.row(y);
    for (std::int32_t x = 0; x < v.columns; ++x) {
      // The hash modulo 17 gives 0..16, so the grain lies in -8..8. The seed differs for each
      // pixel and shifts by 1000003 per frame.
      const int grain = int(Hash(std::uint32_t(frame * 1000003 + y * kWidth + x)) % 17) - 8;
      // Red repeats every 640 pixels across, green every 480 down and blue every 160 along the
      // diagonal. The dx and dy offsets pan them 3 and 2 pixels per frame.
      const double r = 128 + 110 * std::sin(kTwoPi * (x + dx) / kWidth);
      const double g = 128 + 110 * std::sin(kTwoPi * (y + dy) / kHeight);
      const double b = 128 + 100 * std::sin(kTwoPi * (x + dx + y + dy) / 160);
      row[x] = Pixel32{ToByte(b + grain), ToByte(g + grain), ToByte(r + grain), 0};
    }
  }
}

// Flat areas of a dozen colours in moving blocks and stripes, as in cartoons or slides.
void FlatFrame(const BitsView2D32& v, int frame) {
  static constexpr std::uint8_t kColours[12][3] = {
      {240, 240, 240}, {30, 30, 30},  {200, 40, 40},   {40, 160, 60},  {40, 70, 200},  {250, 200, 30},
      {150, 60, 170},  {20, 170, 190}, {250, 130, 30}, {120, 120, 120}, {90, 50, 20}, {180, 220, 250}};
  for (std::int32_t y = 0; y < v.rows; ++y) {
    Pixel32* row = v.row(y);
    for (std::int32_t x = 0; x < v.columns; ++x) {
      // Picks colour 0..9 from 48 x 36 blocks drifting 3 pixels left and 1 up per frame. At frame
      // 0, pixel (100, 50) gives (2 + 1) % 10 = 3.
      int k = ((x + 3 * frame) / 48 + (y + frame) / 36) % 10;
      // Stripes are 4 pixels wide every 97 and move right 2 pixels per frame. The 4000 keeps the
      // left operand non-negative up to frame 2000.
      if ((x - 2 * frame + 4000) % 97 < 4) k = 10;  // thin moving stripes
      // A disc of radius 90 overrides blocks and stripes; it sinks a pixel per frame and jumps
      // back every 40.
      if ((x - 320) * (x - 320) + (y - 240 - frame % 40) * (y - 240 - frame % 40) < 90 * 90) k = 11;
      row[x] = Pixel32{kColours[k][2], kColours[k][1], kColours[k][0], 0};
    }
  }
}

using FrameMaker = void (*)(const BitsView2D32&, int);

struct Scene {
  const char* name;
  FrameMaker make;
};

// Totals over all frames of one run: timed seconds and squared channel error against the source.
struct Result {
  double seconds = 0;
  double squaredError = 0;
  double samples = 0;
  // For example, 100 frames of 640 x 480 are 30.72 megapixels, and in 0.5 s that gives 61.44 MP/s.
  double Mpps(int frames) const { return double(frames) * kWidth * kHeight / seconds / 1e6; }
  // Infinite for an exact reduction.
  double Psnr() const {
    // The mean is per channel sample, so an MSE of 6.5 gives 10 log10(65025 / 6.5) = 40.0 dB.
    return squaredError == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (squaredError / samples));
  }
  void AddError(const Pixel32& src, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const double dr = src.red - r, dg = src.green - g, db = src.blue - b;
    squaredError += dr * dr + dg * dg + db * db;
    samples += 3;
  }
};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Result ReduceOurs(const Scene& scene, int frames, std::int32_t mode, std::int32_t method) {
  // Mode and method are set on mDither8bpp itself rather than passed, so each call sets both
  // before its first reduction.
  mDither8bpp::SetPaletteMode(mode);
  mDither8bpp::SetDitherMethod(method);
  cDIB src, out;
  cPal8bpp pal;
  src.Create(kWidth, kHeight, 32);
  Result res;
  for (int f = 0; f < frames; ++f) {
    BitsView2D32 sv;
    MapBits32bpp(sv, src);
    scene.make(sv, f);
    // Only the reduction is timed; drawing the frame and measuring its error are left out.
    const auto start = Clock::now();
    mDither8bpp::DitherTo8bpp(src, out, pal, f > 0);
    res.seconds += Since(start);
    BitsView2D8 ov;
    MapBits8bpp(ov, out);
    const RGBQUAD* table = pal.lpPalette();
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x) {
        // Each index is looked up in the palette and compared with the source pixel, which still
        // holds the frame just drawn.
        const RGBQUAD& c = table[ov(x, y)];
        res.AddError(sv(x, y), c.red, c.green, c.blue);
      }
  }
  return res;
}

Result ReduceLibimagequant(const Scene& scene, int frames) {
  cDIB src;
  src.Create(kWidth, kHeight, 32);
  std::vector<liq_color> rgba(std::size_t(kWidth) * kHeight);
  std::vector<unsigned char> indices(rgba.size());
  liq_attr* attr = liq_attr_create();
  liq_result* quantized = nullptr;
  Result res;
  for (int f = 0; f < frames; ++f) {
    BitsView2D32 sv;
    MapBits32bpp(sv, src);
    scene.make(sv, f);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      const Pixel32& p = sv.data[i];
      rgba[i] = liq_color{p.red, p.green, p.blue, 255};
    }
    const auto start = Clock::now();
    // Building the image is timed too, once per frame, since each remap needs one.
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), kWidth, kHeight, 0);
    // Only frame 0 is quantised, and later frames reuse its palette. Full dithering is set once on
    // that result and holds for every remap.
    if (f == 0) {
      if (liq_image_quantize(image, attr, &quantized) != LIQ_OK) {
        std::fprintf(stderr, "libimagequant could not quantise the first frame\n");
        // Every later remap needs this result, so the run cannot go on without it.
        std::exit(1);
      }
      liq_set_dithering_level(quantized, 1.0f);
    }
    liq_write_remapped_image(quantized, image, indices.data(), indices.size());
    liq_image_destroy(image);
    res.seconds += Since(start);
    const liq_palette* pal = liq_get_palette(quantized);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      const liq_color& c = pal->entries[indices[i]];
      res.AddError(sv.data[i], c.r, c.g, c.b);
    }
  }
  liq_result_destroy(quantized);
  liq_attr_destroy(attr);
  return res;
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument gives 100; text that is not a number, zero or a negative count gives 1.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  mDither8bpp::InitDitherTables();

  const Scene scenes[] = {{"gradient", GradientFrame}, {"flat", FlatFrame}};
  const struct {
    const char* name;
    std::int32_t mode, method;
  } roads[] = {
      {"halftone_none", mDither8bpp::PaletteHalftone, mDither8bpp::DitherNone},
      {"halftone_ordered", mDither8bpp::PaletteHalftone, mDither8bpp::DitherOrdered},
      {"halftone_floyd_steinberg", mDither8bpp::PaletteHalftone, mDither8bpp::DitherFloydSteinberg},
      {"optimal_none", mDither8bpp::PaletteOptimal, mDither8bpp::DitherNone},
      {"optimal_ordered", mDither8bpp::PaletteOptimal, mDither8bpp::DitherOrdered},
      {"optimal_floyd_steinberg", mDither8bpp::PaletteOptimal, mDither8bpp::DitherFloydSteinberg},
  };

  std::printf("frames per scene: %d of %d x %d, 32 bpp\n", frames, kWidth, kHeight);
  double oursSeconds = 0, liqSeconds = 0;
  for (const Scene& scene : scenes) {
    Result optimalFs;
    for (const auto& road : roads) {
      const Result r = ReduceOurs(scene, frames, road.mode, road.method);
      std::printf("%s %-26s %9.1f MP/s  PSNR %6.2f dB\n", scene.name, road.name, r.Mpps(frames), r.Psnr());
      // The optimal palette with Floyd-Steinberg is kept for the comparison with libimagequant.
      if (road.mode == mDither8bpp::PaletteOptimal && road.method == mDither8bpp::DitherFloydSteinberg) optimalFs = r;
    }
    const Result liq = ReduceLibimagequant(scene, frames);
    std::printf("%s %-26s %9.1f MP/s  PSNR %6.2f dB\n", scene.name, "libimagequant", liq.Mpps(frames), liq.Psnr());
    // Equal PSNRs, chiefly two infinite ones from exact reductions, would give inf - inf = NaN, so
    // 0 is printed instead.
    const double behind = liq.Psnr() == optimalFs.Psnr() ? 0.0 : liq.Psnr() - optimalFs.Psnr();
    std::printf("%s reduce_time_ratio_vs_libimagequant: %.3f  PSNR behind libimagequant: %.2f dB\n", scene.name,
                optimalFs.seconds / liq.seconds, behind);
    oursSeconds += optimalFs.seconds;
    liqSeconds += liq.seconds;
  }
  // Seconds are summed over both scenes before dividing, so the slower scene weighs more. A ratio
  // below 1 means ours took less time.
  std::printf("reduce_time_ratio_vs_libimagequant: %.3f\n", oursSeconds / liqSeconds);
  return 0;
}
