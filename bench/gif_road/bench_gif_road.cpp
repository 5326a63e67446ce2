// The GIF road without windows: the runner's FFmpeg command through the program folder's
// "avformat.dll", the frame import in each colour mode of the GIF dialog and the GIF
// writer, against FFmpeg's own two-pass palette GIF of the same clip. Prints each road's
// time, file size and PSNR against the source frames, the time ratio of "Dither +
// Optimal" to FFmpeg, and the import's peak memory at 1500 frames.
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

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

#include "converter/runner/AVCCommand.h"
#include "imaging/avi/mAVIImp.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
#include "platform/avi/AviReader.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 320, kHeight = 240;
constexpr const char* kSize = "320x240";
constexpr int kRepeats = 3;  // each road runs this often; the fastest run counts

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_gif_road.XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool ok() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

 private:
  std::string path_;
};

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

const ColourMode kModes[] = {
    {"Standard", mDither8bpp::PaletteHalftone, mDither8bpp::DitherNone},
    {"Dither", mDither8bpp::PaletteHalftone, mDither8bpp::DitherOrdered},
    {"Optimal", mDither8bpp::PaletteOptimal, mDither8bpp::DitherNone},
    {"Dither + Optimal", mDither8bpp::PaletteOptimal, mDither8bpp::DitherOrdered},
};

bool importAvi(const std::string& avi, const ColourMode& mode, cGIF& gif) {
  mDither8bpp::SetPaletteMode(mode.palette);
  mDither8bpp::SetDitherMethod(mode.dither);
  gif.Destroy();
  NoProgress progress;
  mAVIImp::ImportSettings settings{std::to_string(kWidth), std::to_string(kHeight), "0.1", {}};
  return mAVIImp::ImportAVI(avi, gif, progress, settings);
}

// The runner's command line for the GIF road, as the converter sets it up.
std::vector<std::string> runnerArguments(const std::string& source, const std::string& avi) {
  AVCOptions o;
  o.SourceFile = QString::fromStdString(source);
  o.DestFile = QString::fromStdString(avi);
  o.VideoSize = QString::fromLatin1(kSize);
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

Road ourRoad(const std::string& clip, const std::string& avi, const std::string& gifPath, const ColourMode& mode) {
  Road r;
  std::error_code ignored;
  fs::remove(avi, ignored);
  auto t = Clock::now();
  const bool ran = run(runnerArguments(clip, avi));
  r.ffmpegRun = since(t);
  t = Clock::now();
  cGIF gif;
  const bool imported = ran && importAvi(avi, mode, gif);
  r.import = since(t);
  t = Clock::now();
  const bool saved = imported && gif.Save(gifPath);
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
Quality quality(const std::string& gifPath, const std::vector<std::uint8_t>& source) {
  const auto frames = decodeGif(gifPath);
  const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 3;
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

// A line of /proc/self/status in kB, as bytes.
double statusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) * 1024;
  return 0;
}

// Starts the process's peak resident size afresh from what it holds now.
bool resetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return bool(out);
}

struct Memory {
  bool ok = false;
  double peakGrowth = 0, framesBytes = 0, seconds = 0;
  int frames = 0;
};

// The import of a long clip: how far the resident size rises above where it stood before.
Memory importMemory(const std::string& avi) {
  Memory m;
  const bool fresh = resetPeak();
  const double before = fresh ? statusBytes("VmRSS") : statusBytes("VmHWM");
  cGIF gif;
  const auto t = Clock::now();
  m.ok = importAvi(avi, kModes[3], gif);
  m.seconds = since(t);
  m.peakGrowth = statusBytes("VmHWM") - before;
  m.frames = gif.FramesCount();
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n)
    m.framesBytes += double(gif.FrameDIBXOR(n)->Size()) + double(gif.FrameDIBAND(n)->Size());
  return m;
}

// The import without its reduction: reading and drawing every frame at the target size.
double decodeAndDrawSeconds(const std::string& avi) {
  const auto t = Clock::now();
  avi::Reader reader;
  if (!reader.open(avi)) return 0;
  std::vector<std::uint8_t> work(std::size_t(kWidth) * kHeight * 4);
  while (reader.nextFrame()) reader.drawFrame(work.data(), kWidth, kHeight, kWidth * 4);
  return since(t);
}

constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

int main() {
  TempDir tmp;
  if (!tmp.ok()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  mDither8bpp::InitDitherTables();

  // The 1500-frame import first, while the process holds little else.
  const std::string longAvi = tmp.file("long.avi");
  if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "1500", "-pix_fmt", "yuv420p",
               "-vcodec", "rawvideo", longAvi})) {
    std::fprintf(stderr, "ffmpeg could not write the 1500-frame clip\n");
    return 1;
  }
  const Memory memory = importMemory(longAvi);
  std::error_code ignored;
  fs::remove(longAvi, ignored);
  if (!memory.ok) {
    std::fprintf(stderr, "the 1500-frame import failed\n");
    return 1;
  }

  // The clip of the road: a test pattern with a little film grain, as MPEG-1.
  const std::string clip = tmp.file("clip.mpg");
  const std::string sourceRaw = tmp.file("source.rgb");
  if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10,noise=alls=6:allf=t", "-t", "10", "-vcodec",
               "mpeg1video", "-strict", "unofficial", "-q:v", "3", clip}) ||
      !ffmpeg({"-i", clip, "-s", kSize, "-f", "rawvideo", "-pix_fmt", "rgb24", sourceRaw})) {
    std::fprintf(stderr, "ffmpeg could not write the clip\n");
    return 1;
  }
  const std::vector<std::uint8_t> source = readAll(sourceRaw);
  const std::size_t sourceFrames = source.size() / (std::size_t(kWidth) * kHeight * 3);
  std::printf("clip: 10 s %dx%d at 10 fps, mpeg1video, %zu frames; fastest of %d runs per road\n", kWidth, kHeight,
              sourceFrames, kRepeats);
  std::printf("%-30s %8s %9s %9s %8s %10s %7s %8s\n", "road", "total_s", "ffmpeg_s", "import_s", "save_s", "gif_bytes",
              "frames", "psnr_db");

  const std::string avi = tmp.file("tmp001.avi");
  double oursDitherOptimal = 0;
  for (const ColourMode& mode : kModes) {
    const std::string gifPath = tmp.file("ours.gif");
    const Road r = fastest([&] { return ourRoad(clip, avi, gifPath, mode); });
    if (!r.ok) {
      std::fprintf(stderr, "our road failed in mode %s\n", mode.name);
      return 1;
    }
    const Quality q = quality(gifPath, source);
    std::printf("%-30s %8.3f %9.3f %9.3f %8.3f %10ju %7zu %8.2f\n", mode.name, r.total(), r.ffmpegRun, r.import, r.save,
                fileSize(gifPath), q.frames, q.psnr);
    oursDitherOptimal = r.total();
  }
  const double decodeDraw = decodeAndDrawSeconds(avi);

  const std::string ffmpegGif = tmp.file("ffmpeg.gif");
  const Road reference = fastest([&] {
    Road r;
    const auto t = Clock::now();
    r.ok = ffmpeg({"-i", clip, "-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse", ffmpegGif});
    r.ffmpegRun = since(t);
    return r;
  });
  if (!reference.ok) {
    std::fprintf(stderr, "ffmpeg's palette GIF failed\n");
    return 1;
  }
  const Quality rq = quality(ffmpegGif, source);
  std::printf("%-30s %8.3f %9s %9s %8s %10ju %7zu %8.2f\n", "ffmpeg palettegen+paletteuse", reference.total(), "-", "-",
              "-", fileSize(ffmpegGif), rq.frames, rq.psnr);
  std::printf("import stages: reading and drawing the frames alone %.3f s (the rest of import_s is the reduction "
              "and the frame list)\n",
              decodeDraw);
  std::printf("import of %d frames %dx%d (Dither + Optimal): %.3f s\n", memory.frames, kWidth, kHeight,
              memory.seconds);

  std::printf("gif_road_time_ratio_vs_ffmpeg_palette: %.3f (target <= 0.5)\n", oursDitherOptimal / reference.total());
  std::printf("import_peak_memory_mib: %.1f\n", memory.peakGrowth / kMiB);
  std::printf("frames_bytes_mib: %.1f\n", memory.framesBytes / kMiB);
  std::printf("import_peak_memory_over_frames_mib: %.1f (target <= 64)\n",
              (memory.peakGrowth - memory.framesBytes) / kMiB);
  return 0;
}
