// The GIF road without windows: the runner's FFmpeg command through the program folder's
// "avformat.dll", the frame import in each colour mode of the GIF dialog, the size
// measurement of the information text and Save As, against FFmpeg's own GIF of the same
// clip, one-pass (`ffmpeg -i clip out.gif`) and two-pass with a palette. Prints each
// road's time, file size and PSNR against the source frames and the time ratios; the
// import's peak memory over the GIF it makes at 1500 frames of 320 x 240 and at 300
// frames of 1280 x 720; and the time to decode and draw one stored 1280 x 720 frame.
#include <gif_lib.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/BenchMemory.h"
#include "bench/support/BenchTempDir.h"
#include "converter/runner/AVCCommand.h"
#include "imaging/avi/mAVIImp.h"
#include "imaging/dib/cDIB.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
#include "platform/avi/AviReader.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchmem::kMiB;

constexpr int kRepeats = 3;  // each road runs this often; the fastest run counts

// A frame size of the road.
struct Size {
  int width, height;
  std::string text() const { return std::to_string(width) + "x" + std::to_string(height); }
};
constexpr Size kSmall{320, 240}, kLarge{1280, 720};

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using bench::TempDir;

// Runs a program to its end, its output drained and dropped. True when it exits with 0.
bool run(const std::vector<std::string>& argv) {
  process::Child child;
  if (!child.start(argv).empty()) return false;
  const bool ended = child.waitForEnd(300000);
  child.release();
  return ended && child.exitStatus().exited && child.exitStatus().code == 0;
}

bool ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {KESTRAVA_FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"});
  return run(args);
}

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uintmax_t fileSize(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

struct NoProgress : ProgressIndicator {
  void SetMax(std::int32_t) override {}
  void SetValue(std::int32_t) override {}
};

struct ColourMode {
  const char* name;
  std::int32_t palette, dither;
};

const ColourMode kStandard{"Standard", mDither8bpp::PaletteHalftone, mDither8bpp::DitherNone};
const ColourMode kDitherOptimal{"Dither + Optimal", mDither8bpp::PaletteOptimal, mDither8bpp::DitherOrdered};
const ColourMode kModes[] = {
    kStandard,
    {"Dither", mDither8bpp::PaletteHalftone, mDither8bpp::DitherOrdered},
    {"Optimal", mDither8bpp::PaletteOptimal, mDither8bpp::DitherNone},
    kDitherOptimal,
};

bool importAvi(const std::string& avi, const ColourMode& mode, const Size& size, cGIF& gif) {
  mDither8bpp::SetPaletteMode(mode.palette);
  mDither8bpp::SetDitherMethod(mode.dither);
  gif.Destroy();
  NoProgress progress;
  mAVIImp::ImportSettings settings{std::to_string(size.width), std::to_string(size.height), "0.1", {}};
  return mAVIImp::ImportAVI(avi, gif, progress, settings);
}

// The runner's command line for the GIF road, as the converter sets it up.
std::vector<std::string> runnerArguments(const std::string& source, const std::string& avi, const Size& size) {
  AVCOptions o;
  o.SourceFile = QString::fromStdString(source);
  o.DestFile = QString::fromStdString(avi);
  o.VideoSize = QString::fromStdString(size.text());
  o.VideoCodec = QStringLiteral("rawvideo");
  const AVCCommand cmd =
      BuildAVCCommand(QString::fromLatin1(KESTRAVA_PROGRAM_DIR "/") + QString::fromLatin1(kAVCProgramName), o, true);
  std::vector<std::string> argv;
  for (const QString& a : cmd.arguments) argv.push_back(a.toStdString());
  return argv;
}

struct Road {
  bool ok = false;
  double ffmpegRun = 0, import = 0, save = 0;
  double total() const { return ffmpegRun + import + save; }
};

// Everything between Convert and a saved file: FFmpeg's run, the import, the saving of
// "tmp002.tmp" that measures the information text's file size (and its deletion), and
// Save As.
Road ourRoad(const std::string& clip, const std::string& avi, const std::string& gifPath, const ColourMode& mode,
             const Size& size) {
  Road r;
  std::error_code ignored;
  fs::remove(avi, ignored);
  auto t = Clock::now();
  const bool ran = run(runnerArguments(clip, avi, size));
  r.ffmpegRun = since(t);
  t = Clock::now();
  cGIF gif;
  const bool imported = ran && importAvi(avi, mode, size, gif);
  r.import = since(t);
  t = Clock::now();
  const std::string measured = fs::path(avi).replace_filename("tmp002.tmp").string();
  const bool sized = imported && gif.Save(measured) && fileSize(measured) > 0;
  fs::remove(measured, ignored);
  const bool saved = sized && gif.Save(gifPath);
  r.save = since(t);
  r.ok = saved;
  return r;
}

template <typename F>
Road fastest(F once) {
  Road best;
  for (int i = 0; i < kRepeats; ++i) {
    Road r = once();
    if (!r.ok) return r;
    if (!best.ok || r.total() < best.total()) best = r;
  }
  return best;
}

// FFmpeg's own GIF of the clip, with these filter arguments (none: the one-pass GIF).
Road ffmpegRoad(const std::string& clip, const std::string& gifPath, const std::vector<std::string>& filter) {
  return fastest([&] {
    Road r;
    std::vector<std::string> args{"-i", clip};
    args.insert(args.end(), filter.begin(), filter.end());
    args.push_back(gifPath);
    const auto t = Clock::now();
    r.ok = ffmpeg(args);
    r.ffmpegRun = since(t);
    return r;
  });
}

// The frames of a GIF as a viewer shows them, each the whole logical screen in RGB.
std::vector<std::vector<std::uint8_t>> decodeGif(const std::string& path) {
  int error = 0;
  GifFileType* g = DGifOpenFileName(path.c_str(), &error);
  if (!g) return {};
  std::vector<std::vector<std::uint8_t>> frames;
  if (DGifSlurp(g) == GIF_OK) {
    const int w = g->SWidth, h = g->SHeight;
    std::vector<std::uint8_t> canvas(std::size_t(w) * h * 3, 0), saved;
    for (int i = 0; i < g->ImageCount; ++i) {
      const SavedImage& im = g->SavedImages[i];
      GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(g, i, &gcb);
      const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
      if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
      const GifImageDesc& d = im.ImageDesc;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
          const int index = im.RasterBits[std::size_t(y) * d.Width + x];
          const int cx = d.Left + x, cy = d.Top + y;
          if (index == gcb.TransparentColor || !map || index >= map->ColorCount || cx >= w || cy >= h) continue;
          std::uint8_t* p = &canvas[(std::size_t(cy) * w + cx) * 3];
          p[0] = map->Colors[index].Red;
          p[1] = map->Colors[index].Green;
          p[2] = map->Colors[index].Blue;
        }
      frames.push_back(canvas);
      if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
        for (int y = d.Top; y < std::min(h, d.Top + d.Height); ++y)
          std::fill_n(&canvas[(std::size_t(y) * w + d.Left) * 3], std::size_t(std::min(w - d.Left, d.Width)) * 3, 0);
      } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
        canvas = saved;
      }
    }
  }
  DGifCloseFile(g, &error);
  return frames;
}

struct Quality {
  double psnr = 0;
  std::size_t frames = 0;
};

// PSNR over every frame the GIF and the source have in common.
Quality quality(const std::string& gifPath, const std::vector<std::uint8_t>& source, const Size& size) {
  const auto frames = decodeGif(gifPath);
  const std::size_t frameBytes = std::size_t(size.width) * size.height * 3;
  Quality q;
  q.frames = frames.size();
  const std::size_t n = std::min(frames.size(), source.size() / frameBytes);
  double squares = 0;
  for (std::size_t f = 0; f < n; ++f) {
    if (frames[f].size() != frameBytes) return q;
    for (std::size_t i = 0; i < frameBytes; ++i) {
      const double d = double(frames[f][i]) - double(source[f * frameBytes + i]);
      squares += d * d;
    }
  }
  const double mse = n ? squares / double(n * frameBytes) : 0;
  q.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : (n ? 99 : 0);
  return q;
}

struct Memory {
  bool ok = false;
  double peakGrowth = 0, gifBytes = 0, seconds = 0;
  int frames = 0;
};

// One stored frame after the other, each decoded and drawn onto a 32-bit picture of the
// logical screen as the preview does; the mean time per frame in milliseconds. More
// frames than the cache holds, so that every one is decoded.
double frameDrawMs(const cGIF& gif) {
  cDIB canvas;
  if (gif.FramesCount() < 1 || !canvas.Create(gif.ScreenWidth(), gif.ScreenHeight(), 32)) return 0;
  const auto t = Clock::now();
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) gif.FrameDraw(canvas.hdc(), n, 0, 0, 1.0f, false);
  return since(t) * 1000 / gif.FramesCount();
}

// A clip of `frames` frames written straight to an uncompressed AVI, imported in the
// "Dither + Optimal" mode: how far the resident size rises above where it stood before,
// and the size of the GIF the animation saves to.
Memory importMemory(const TempDir& tmp, const Size& size, int frames) {
  Memory m;
  const std::string avi = tmp.file("memory.avi");
  if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size.text() + ":rate=25", "-frames:v", std::to_string(frames),
               "-pix_fmt", "yuv420p", "-vcodec", "rawvideo", avi}))
    return m;
  {
    cGIF gif;
    const benchmem::PeakGrowth peak;
    const auto t = Clock::now();
    m.ok = importAvi(avi, kDitherOptimal, size, gif);
    m.seconds = since(t);
    m.peakGrowth = peak.bytes();
    m.frames = gif.FramesCount();
    const std::string saved = tmp.file("memory.gif");
    m.ok = m.ok && gif.Save(saved);
    m.gifBytes = double(fileSize(saved));
  }
  std::error_code ignored;
  fs::remove(avi, ignored);
  return m;
}

// The import without its reduction: reading and drawing every frame at the target size.
double decodeAndDrawSeconds(const std::string& avi, const Size& size) {
  const auto t = Clock::now();
  avi::Reader reader;
  if (!reader.open(avi)) return 0;
  std::vector<std::uint8_t> work(std::size_t(size.width) * size.height * 4);
  while (reader.nextFrame()) reader.drawFrame(work.data(), size.width, size.height, size.width * 4);
  return since(t);
}

// The clip of the road: a test pattern with a little film grain, as MPEG-1, and its
// frames as RGB for the PSNR.
bool makeClip(const TempDir& tmp, const Size& size, int seconds, const std::string& name, std::string& clip,
              std::vector<std::uint8_t>& source) {
  clip = tmp.file(name + ".mpg");
  const std::string raw = tmp.file(name + ".rgb");
  if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size.text() + ":rate=10,noise=alls=6:allf=t", "-t",
               std::to_string(seconds), "-vcodec", "mpeg1video", "-strict", "unofficial", "-q:v", "3", clip}) ||
      !ffmpeg({"-i", clip, "-s", size.text(), "-f", "rawvideo", "-pix_fmt", "rgb24", raw}))
    return false;
  source = readAll(raw);
  std::error_code ignored;
  fs::remove(raw, ignored);
  return true;
}

void printRoad(const char* name, const Road& r, const std::string& gifPath, const std::vector<std::uint8_t>& source,
               const Size& size) {
  const Quality q = quality(gifPath, source, size);
  std::printf("%-30s %8.3f %9.3f %9.3f %8.3f %10ju %7zu %8.2f\n", name, r.total(), r.ffmpegRun, r.import, r.save,
              fileSize(gifPath), q.frames, q.psnr);
}

void printHeader() {
  std::printf("%-30s %8s %9s %9s %8s %10s %7s %8s\n", "road", "total_s", "ffmpeg_s", "import_s", "save_s", "gif_bytes",
              "frames", "psnr_db");
}

struct Ratios {
  bool ok = false;
  double onePass = 0, palette = 0;
  double drawMs = 0;  // per frame of the "Standard" GIF read back
};

// Every colour mode of our road on one clip, FFmpeg's one-pass GIF and, when asked,
// its palette GIF; the ratios of "Standard" to the one-pass GIF and of "Dither +
// Optimal" to the palette GIF.
Ratios roads(const TempDir& tmp, const Size& size, int seconds, bool allModes) {
  Ratios out;
  std::string clip;
  std::vector<std::uint8_t> source;
  if (!makeClip(tmp, size, seconds, "clip" + size.text(), clip, source)) {
    std::fprintf(stderr, "ffmpeg could not write the %s clip\n", size.text().c_str());
    return out;
  }
  std::printf("\nclip: %d s %s at 10 fps, mpeg1video, %zu frames; fastest of %d runs per road\n", seconds,
              size.text().c_str(), source.size() / (std::size_t(size.width) * size.height * 3), kRepeats);
  printHeader();
  const std::string avi = tmp.file("tmp001.avi"), gifPath = tmp.file("ours.gif");
  double standard = 0, ditherOptimal = 0;
  for (const ColourMode& mode : kModes) {
    if (!allModes && std::string(mode.name) != kStandard.name) continue;
    const Road r = fastest([&] { return ourRoad(clip, avi, gifPath, mode, size); });
    if (!r.ok) {
      std::fprintf(stderr, "our road failed in mode %s\n", mode.name);
      return out;
    }
    printRoad(mode.name, r, gifPath, source, size);
    if (std::string(mode.name) == kStandard.name) {
      standard = r.total();
      cGIF back;
      if (back.LoadFromFile(gifPath)) out.drawMs = frameDrawMs(back);
    }
    if (std::string(mode.name) == kDitherOptimal.name) ditherOptimal = r.total();
  }
  if (allModes)
    std::printf("import stages: reading and drawing the frames alone %.3f s (the rest of import_s is the reduction, "
                "the encoding and the frame list)\n",
                decodeAndDrawSeconds(avi, size));
  const std::string theirs = tmp.file("ffmpeg.gif");
  const Road onePass = ffmpegRoad(clip, theirs, {});
  if (!onePass.ok) {
    std::fprintf(stderr, "ffmpeg's one-pass GIF failed\n");
    return out;
  }
  printRoad("ffmpeg one-pass", onePass, theirs, source, size);
  out.onePass = standard / onePass.total();
  if (allModes) {
    const Road palette = ffmpegRoad(clip, theirs, {"-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse"});
    if (!palette.ok) {
      std::fprintf(stderr, "ffmpeg's palette GIF failed\n");
      return out;
    }
    printRoad("ffmpeg palettegen+paletteuse", palette, theirs, source, size);
    out.palette = ditherOptimal / palette.total();
  }
  out.ok = true;
  return out;
}

}  // namespace

int main() {
  TempDir tmp("bench_gif_road");
  if (!tmp.ok()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  mDither8bpp::InitDitherTables();

  // The long imports first, while the process holds little else.
  const Memory small = importMemory(tmp, kSmall, 1500);
  const Memory large = importMemory(tmp, kLarge, 300);
  if (!small.ok || !large.ok) {
    std::fprintf(stderr, "an import for the memory figures failed\n");
    return 1;
  }
  for (const Memory* m : {&small, &large})
    std::printf("import of %d frames %s (Dither + Optimal): %.3f s, peak memory %.1f MiB, GIF %.1f MiB\n", m->frames,
                (m == &small ? kSmall : kLarge).text().c_str(), m->seconds, m->peakGrowth / kMiB, m->gifBytes / kMiB);

  const Ratios atSmall = roads(tmp, kSmall, 10, true);
  const Ratios atLarge = roads(tmp, kLarge, 30, false);
  if (!atSmall.ok || !atLarge.ok) return 1;

  std::printf("\n");
  std::printf("gif_road_time_ratio_vs_ffmpeg_onepass 320x240 (100 frames): %.3f (target <= 1.0)\n", atSmall.onePass);
  std::printf("gif_road_time_ratio_vs_ffmpeg_onepass 1280x720 (300 frames): %.3f (target <= 1.0)\n", atLarge.onePass);
  std::printf("gif_road_time_ratio_vs_ffmpeg_palette: %.3f (target <= 0.25)\n", atSmall.palette);
  std::printf("import_peak_memory_over_gif_mib 1500 x 320x240: %.1f (target <= 64)\n",
              (small.peakGrowth - small.gifBytes) / kMiB);
  std::printf("import_peak_memory_over_gif_mib 300 x 1280x720: %.1f (target <= 64)\n",
              (large.peakGrowth - large.gifBytes) / kMiB);
  std::printf("frame_draw_ms_1280x720: %.2f (target <= 8)\n", atLarge.drawMs);
  return 0;
}
