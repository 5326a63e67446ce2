// The editor's whole pipeline on one large photograph-like picture, against
// libimagequant with giflib's writer on the same picture in the same run.
//
// Ours: open the 24-bit BMP file, reduce it with "Optimal" and "Noise" (octree palette,
// Floyd-Steinberg), compose the display, compact the palette, save the GIF file.
// Theirs: quantize the same pixels, remap them with full dithering, write the GIF file
// with giflib. Each road runs several times; the medians are compared. Prints
// editor_pipeline_time_ratio_vs_libimagequant (ours / theirs) and each road's PSNR.
//
// Usage: bench_editor_pipeline [runs]   (default 5)

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gifeditor/core/HeadlessEditorView.h"
#include "gifeditor/core/mGIFSave.h"
#include "gifeditor/core/mGlobal.h"
#include "gifeditor/loader/PictureLoader.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/BenchTempDir.h"
#include "imaging/dither/mDither8bpp.h"

namespace fs = std::filesystem;

namespace {

// Every pixel buffer here is row-major, indexed y * kSize + x. kSize * 3 = 6144 is a multiple of
// four, so BMP rows need no padding bytes, and WriteBmp writes none.
constexpr int kSize = 2048;
using Clock = std::chrono::steady_clock;

// Kept in r, g, b order. WriteBmp turns it into the b, g, r order that BMP stores.
struct Rgb {
  std::uint8_t r, g, b;
};

using bench::Hash;
using bench::ToByte;

// A sky gradient over a landscape of soft hills, a few round objects of their own hue
// with shading, fine texture and sensor grain: smooth areas, edges and noise together.
std::vector<Rgb> Photograph() {
  std::vector<Rgb> px(std::size_t(kSize) * kSize);
  struct Disc {
    // Each disc is a centre (x, y), a radius r and a hue (hr, hg, hb).
    double x, y, r, hr, hg, hb;
  };
  // Discs are tested in array order, and each hit overwrites the colour, so where discs overlap
  // the later one shows.
  const Disc discs[] = {{500, 1300, 260, 220, 60, 40},  {1400, 1500, 330, 60, 140, 220},
                        {1000, 900, 180, 240, 200, 40}, {1750, 700, 150, 150, 70, 180},
                        {300, 600, 120, 40, 180, 90}};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The horizon row for this column lies between 850 and 1350. Pixels above it are sky and the
      // rest is landscape.
      const double hill = 1100 + 160 * std::sin(x / 310.0) + 90 * std::sin(x / 97.0 + 1.3);
      double r, g, b;
      if (y < hill) {
        // t runs from 0 at the top to nearly 1 at the horizon, so the sky fades from (90, 140,
        // 235) towards (210, 230, 195).
        const double t = double(y) / hill;
        r = 90 + 120 * t;
        g = 140 + 90 * t;
        b = 235 - 40 * t;
      } else {
        // t runs from 0 at the horizon to nearly 1 at the bottom edge. The texture adds up to ±18
        // to each channel.
        const double t = (y - hill) / (kSize - hill);
        const double texture = 18 * std::sin(x / 7.0 + y / 11.0) * std::sin(y / 5.0);
        r = 70 + 60 * t + texture;
        g = 120 - 30 * t + texture;
        b = 40 + 20 * t + texture / 2;
      }
      for (const Disc& d : discs) {
        const double dx = x - d.x, dy = y - d.y, dist = std::sqrt(dx * dx + dy * dy);
        if (dist < d.r) {
          // Shade is 1.0 at the centre and 0.55 at the rim, less a tilt of up to about ±0.14 that
          // lightens the upper left. For example, at the rim with dx = dy = r/√2, shade = 0.55 -
          // 0.2 * 0.707 ≈ 0.41.
          const double shade = 0.55 + 0.45 * (1 - dist / d.r) - 0.2 * (dx + dy) / (2 * d.r);
          r = d.hr * shade;
          g = d.hg * shade;
          b = d.hb * shade;
        }
      }
      // Hash % 13 gives 0 to 12, so the grain added to each channel lies between -6 and +6.
      const int grain = int(Hash(std::uint32_t(y * kSize + x)) % 13) - 6;
      px[std::size_t(y) * kSize + std::size_t(x)] = Rgb{ToByte(r + grain), ToByte(g + grain), ToByte(b + grain)};
    }
  return px;
}

// Writes a 54-byte header (14-byte file header plus 40-byte info header) followed by the rows.
void WriteBmp(const std::string& path, const std::vector<Rgb>& px) {
  const std::uint32_t stride = kSize * 3, bytes = stride * kSize;
  std::vector<std::uint8_t> f(54, 0);
  auto put32 = [&f](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) f[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
  };
  f[0] = 'B';
  f[1] = 'M';
  // Field 2 holds the total file size and field 10 the offset of the pixel data. The compression
  // field at 30 stays 0, meaning uncompressed.
  put32(2, 54 + bytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, kSize);
  // A positive height marks the rows as stored bottom-up, so the loop below starts at the last
  // row.
  put32(22, kSize);
  f[26] = 1;
  f[28] = 24;
  put32(34, bytes);
  f.reserve(f.size() + bytes);
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; ++x) {
      const Rgb& c = px[std::size_t(y) * kSize + std::size_t(x)];
      f.insert(f.end(), {c.b, c.g, c.r});
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

// Mean squared error per sample, turned into decibels. For example, an error total of 25 per
// sample gives 10 * log10(65025 / 25) ≈ 34.15 dB. A zero error gives infinity.
double Psnr(double squaredError, double samples) {
  return squaredError == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (squaredError / samples));
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Holds one run of one road: the timed seconds, the PSNR against the source pixels, and the GIF
// file's size.
struct Road {
  double seconds = 0;
  double psnr = 0;
  std::uintmax_t bytes = 0;
};

// The editor reset, view and colour options are set up before the clock starts. The timed span
// covers loading the BMP, adoption, palette compaction, the info display and the save. The error
// is measured afterwards against the generated pixels.
Road Ours(const std::string& bmp, const std::string& gif, const std::vector<Rgb>& px) {
  ResetEditor();
  HeadlessEditorView view;
  // The view is a local of this call and is registered for the run's duration only.
  mGlobal::SetView(&view);
  EditorState& e = Editor();
  e.BackTile.SetPatternFromStdPicture(mGlobal::BackPicture().get());
  mDither8bpp::SetPaletteMode(mDither8bpp::PaletteOptimal);
  mDither8bpp::SetDitherMethod(mDither8bpp::DitherFloydSteinberg);

  const auto start = Clock::now();
  const raster::PicturePtr picture = PictureLoader::LoadPicture(bmp);
  const bool adopted = mGlobal::AdoptPicture(picture.get());
  mDither8bpp::CompactPalette(e.WorkingDIB, e.WorkingPalette);
  mGlobal::ShowImageInfo();
  const bool saved = mGIFSave::SaveGIF(gif, e.WorkingDIB, e.WorkingPalette, -1, false, "");
  Road road;
  road.seconds = Seconds(start);
  // Any failure ends the whole process with status 1, so no medians are printed from partial
  // results.
  if (!adopted || !saved) {
    std::fprintf(stderr, "the editor's pipeline failed\n");
    std::exit(1);
  }
  double error = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Each index is looked up in the working palette and compared, channel by channel, with the
      // pixel the picture was made from.
      const std::uint8_t i = *mDither8bpp::GetPixelIndex(e.WorkingDIB, x, y);
      const Rgb& s = px[std::size_t(y) * kSize + std::size_t(x)];
      const double dr = s.r - e.WorkingPalette.rgbR(i), dg = s.g - e.WorkingPalette.rgbG(i),
                   db = s.b - e.WorkingPalette.rgbB(i);
      error += dr * dr + dg * dg + db * db;
    }
  // Each of the three channels counts as one sample, giving 3 * 2048 * 2048 samples.
  road.psnr = Psnr(error, 3.0 * kSize * kSize);
  road.bytes = fs::file_size(gif);
  mGlobal::ReleaseAll();
  return road;
}

// A GIF colour table needs a power-of-two size, at least 2. For example, 200 colours give a
// 256-entry table and 1 colour gives 2. Entries past pal->count stay black.
bool WriteWithGiflib(const std::string& path, const liq_palette* pal, const std::vector<unsigned char>& indices) {
  int size = 2;
  while (size < int(pal->count)) size *= 2;
  std::vector<GifColorType> colours(std::size_t(size), GifColorType{0, 0, 0});
  for (unsigned i = 0; i < pal->count; ++i) colours[i] = GifColorType{pal->entries[i].r, pal->entries[i].g, pal->entries[i].b};
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  // The screen uses colour resolution 8 and background index 0, and carries the global map. The
  // image is a single non-interlaced frame with no local map. If the open fails, nothing is
  // written.
  bool ok = gif && EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr) == GIF_OK;
  // Row writing stops at the first failed line.
  for (int y = 0; ok && y < kSize; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + std::size_t(y) * kSize), kSize) == GIF_OK;
  // The file is closed even after a failed write. Success needs both the close and every earlier
  // step.
  if (gif) ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}

// The RGBA copy is built before timing starts. The timed span covers quantizing, dithered
// remapping and the giflib write.
Road Theirs(const std::string& gif, const std::vector<Rgb>& px) {
  std::vector<liq_color> rgba(px.size());
  for (std::size_t i = 0; i < px.size(); ++i) rgba[i] = liq_color{px[i].r, px[i].g, px[i].b, 255};
  std::vector<unsigned char> indices(px.size());
  const auto start = Clock::now();
  liq_attr* attr = liq_attr_create();
  // A gamma of 0 selects libimagequant's default.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), kSize, kSize, 0);
  liq_result* result = nullptr;
  if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
    std::fprintf(stderr, "libimagequant could not quantise the picture\n");
    std::exit(1);
  }
  // Dithering is set on the result before remapping, with 1.0 meaning full dithering.
  liq_set_dithering_level(result, 1.0f);
  liq_write_remapped_image(result, image, indices.data(), indices.size());
  // The palette is fetched after remapping, because the remap can adjust it. It belongs to result,
  // so it is used before result is destroyed.
  const liq_palette* pal = liq_get_palette(result);
  const bool saved = WriteWithGiflib(gif, pal, indices);
  Road road;
  road.seconds = Seconds(start);
  if (!saved) {
    std::fprintf(stderr, "giflib could not write the picture\n");
    std::exit(1);
  }
  double error = 0;
  for (std::size_t i = 0; i < px.size(); ++i) {
    const liq_color& c = pal->entries[indices[i]];
    const double dr = px[i].r - c.r, dg = px[i].g - c.g, db = px[i].b - c.b;
    error += dr * dr + dg * dg + db * db;
  }
  road.psnr = Psnr(error, 3.0 * double(px.size()));
  road.bytes = fs::file_size(gif);
  // Objects are destroyed in the reverse order of their creation.
  liq_result_destroy(result);
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return road;
}

// Runs are sorted by time, and the whole median run is returned, so its PSNR and size belong to
// that same run. With an even count the upper middle is taken: 4 runs give index 2.
Road Median(std::vector<Road> runs) {
  std::sort(runs.begin(), runs.end(), [](const Road& a, const Road& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric or non-positive argument becomes 1 run through std::max.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  mDither8bpp::InitDitherTables();
  const bench::TempDir tmp("bench_editor");
  if (!tmp.ok()) {
    std::fprintf(stderr, "bench_editor_pipeline: no temporary folder\n");
    return 1;
  }
  // The picture and its BMP are made once, outside any timing, and both roads read the same
  // pixels.
  const std::vector<Rgb> px = Photograph();
  const std::string bmp = tmp.file("photo.bmp");
  WriteBmp(bmp, px);

  std::vector<Road> ours, theirs;
  // The roads alternate within each round, so a slow moment of the machine falls on both alike.
  // Each round overwrites the previous round's GIF files.
  for (int k = 0; k < runs; ++k) {
    ours.push_back(Ours(bmp, tmp.file("ours.gif"), px));
    theirs.push_back(Theirs(tmp.file("theirs.gif"), px));
  }
  const Road o = Median(ours), t = Median(theirs);
  std::printf("picture: %d x %d, 24-bit BMP; %d runs each, medians\n", kSize, kSize, runs);
  std::printf("editor (open, Optimal + Noise, compose, compact, save): %8.1f ms  PSNR %6.2f dB  %ju bytes\n",
              o.seconds * 1e3, o.psnr, o.bytes);
  std::printf("libimagequant (quantize, dithered remap) + giflib:      %8.1f ms  PSNR %6.2f dB  %ju bytes\n",
              t.seconds * 1e3, t.psnr, t.bytes);
  std::printf("editor_pipeline_psnr_db: %.2f\n", o.psnr);
  std::printf("libimagequant_psnr_db: %.2f\n", t.psnr);
  // A ratio above 1 means the editor's pipeline was slower.
  std::printf("editor_pipeline_time_ratio_vs_libimagequant: %.3f\n", o.seconds / t.seconds);
  return 0;
}
