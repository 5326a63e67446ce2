#include "imaging/avi/mAVIImp.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "imaging/avi/FramePool.h"
#include "imaging/common/Rounding.h"
#include "imaging/dib/cDIB.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/GIFBlocks.h"
#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFLZWEnc.h"
#include "imaging/palette/cPal8bpp.h"
#include "platform/avi/AviReader.h"

namespace mAVIImp {

namespace {

constexpr std::int32_t kInt16Max = std::numeric_limits<std::int16_t>::max();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, then digits, then optionally a point and more digits: that number, 0 when there
// are no digits. The digits are converted as one decimal text, so that "0.125" is the
// double 0.125 and a half stays a half for the rounding that follows.
double leadingDecimal(const std::string& text) {
  std::size_t begin = 0;
  while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  std::size_t end = begin;
  while (end < text.size() && isDigit(text[end])) ++end;
  if (end < text.size() && text[end] == '.')
    for (++end; end < text.size() && isDigit(text[end]); ++end) {
    }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::fixed);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::max();
  return ec == std::errc() ? value : 0;
}

void copyPalette(const cPal8bpp& pal, RGBQUAD* to) {
  if (to && pal.lpPalette() && pal.Entries() > 0) std::memcpy(to, pal.lpPalette(), std::size_t(pal.Entries()) * 4);
}

// The screen, aspect and global palette, as they are left on every path once frames came.
void finish(cGIF& oGIF, const cPal8bpp& pal, std::int32_t width, std::int32_t height) {
  oGIF.ScreenWidth(static_cast<std::int16_t>(width));
  oGIF.ScreenHeight(static_cast<std::int16_t>(height));
  oGIF.ScreenPixelAspectRatio(1.0f);
  oGIF.GlobalPaletteExists(true);
  oGIF.GlobalPaletteEntries(pal.lpPalette() ? pal.Entries() : 0);
  copyPalette(pal, oGIF.lpGlobalPalette());
}

// The settings every frame gets.
void describe(cGIF& oGIF, const cPal8bpp& pal, std::int16_t n, std::int16_t delay) {
  copyPalette(pal, oGIF.lpLocalPalette(n));
  oGIF.FrameDisposalMethod(n, 3);
  oGIF.FrameDelay(n, delay);
}

struct Run {
  avi::Reader& reader;
  cGIF& oGIF;
  ProgressIndicator& progress;
  const ImportSettings& settings;
  std::int64_t length;
  cDIB& work;
  cPal8bpp& pal;
  std::int16_t frameW, frameH, delay;
};

// What the frames after the first share: the first frame's table, the exponent of the
// global table they index, and the pool that makes them.
struct Frames {
  std::shared_ptr<const GIFColorTable> table;
  int tableBits = 1;
  std::unique_ptr<FramePool> pool;
  std::int16_t failed = 0;  // the first frame whose job failed
};

// Frame 1, on this thread: drawn, reduced with the palette it builds, encoded; then the
// pool for the frames after it. False when the frame could not be made.
bool makeFirst(const Run& r, Frames& frames) {
  if (!r.work.hDIB() || !r.reader.drawFrame(r.work.lpBits(), r.work.Width(), r.work.Height(), r.work.BytesPerScanline()))
    return false;
  cDIB image;
  if (!mDither8bpp::DitherTo8bpp(r.work, image, r.pal, false)) return false;
  GIFColorTable table{};
  raster::getDIBColorTable(image.hdc(), 0, 256, table.data());
  frames.table = std::make_shared<const GIFColorTable>(table);
  // The frames index the global table that the finish sets up from the palette.
  frames.tableBits = GIFBlocks::TableBits(r.pal.lpPalette() ? r.pal.Entries() : 0);
  GIFCodeStream stream;
  mGIFLZWEnc::EncoderState encoder;
  if (!GIFPixels::Encode(image, frames.tableBits, false, encoder, stream)) return false;
  stream.Data.shrink_to_fit();
  if (!GIFPixels::SetCoded(r.oGIF, *GIFPixels::Record(r.oGIF, 1), image.Width(), image.Height(), frames.table,
                           std::move(stream)))
    return false;
  describe(r.oGIF, r.pal, 1, r.delay);
  const int workers = r.settings.Workers > 0 ? r.settings.Workers : FramePool::WorkersFor(image.Width(), image.Height());
  frames.pool = std::make_unique<FramePool>(FrameRecipe{image.Width(), image.Height(), frames.tableBits}, r.pal, workers);
  return true;
}

// A finished job becomes its frame; after a job that failed, nothing more does.
void commit(const Run& r, Frames& frames, FrameJob& job) {
  if (frames.failed) return;
  GIFFrame* f = GIFPixels::Record(r.oGIF, job.Number);
  try {
    GIFCodeStream kept = job.Stream;  // of its own size
    if (job.Ok && f && GIFPixels::SetCoded(r.oGIF, *f, r.work.Width(), r.work.Height(), frames.table, std::move(kept))) {
      describe(r.oGIF, r.pal, job.Number, r.delay);
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  frames.failed = job.Number;
}

// Frames 1, 2, ... until the stream length or frame 1500, each read and handed to the
// pool in order; false at the first frame that cannot be read, which stays in the
// animation with its blank images.
bool readFrames(const Run& r, Frames& frames) {
  const FramePool::Commit done = [&](FrameJob& job) { commit(r, frames, job); };
  for (std::int16_t n = 1;; ++n) {
    const bool inserted = r.oGIF.FrameInsert(n, r.frameW, r.frameH);
    const bool got = inserted && r.reader.nextFrame();
    if (r.settings.DoEvents) r.settings.DoEvents();
    if (!got) return false;
    r.progress.SetValue(n);
    if (n == 1) {
      if (!makeFirst(r, frames)) return false;
    } else {
      FrameJob& job = frames.pool->Next(done);
      job.Number = n;
      if (!r.reader.takeFrame(job.Source)) return false;
      frames.pool->Give(job);
    }
    // Equality on purpose: a stream that reports no length runs until its frames end.
    if (n == r.length || n == MaxFrames) return true;
  }
}

std::uint64_t rowBytes(std::int32_t width, int bitsPerPixel) {
  return (std::uint64_t(std::max(width, 0)) * bitsPerPixel + 31) / 32 * 4;
}

std::uint64_t physicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
}

// A stream that tells no length runs until its frames end, up to frame 1500.
bool framesFit(const avi::Reader& reader, std::int32_t width, std::int32_t height, const ImportSettings& settings) {
  const std::int64_t length = reader.frameCount();
  const std::int64_t frames = length > 0 ? std::min<std::int64_t>(length, MaxFrames) : MaxFrames;
  const std::uint64_t memory = settings.MemoryBytes ? settings.MemoryBytes : physicalMemory();
  return ImportBytes(width, height, reader.frameWidth(), reader.frameHeight(), frames) <= memory;
}

// Every frame read is made, in order, whatever ended the reading: a frame that cannot be
// read, a job that fails (its frame stays blank, the frames after it go) or a caller's
// event loop that throws. No worker outlives the call.
bool importFrames(const Run& r) {
  Frames frames;
  bool complete = false;
  try {
    complete = readFrames(r, frames);
  } catch (...) {
    complete = false;
  }
  if (frames.pool) {
    frames.pool->Drain([&](FrameJob& job) { commit(r, frames, job); });
    frames.pool.reset();
  }
  if (frames.failed == 0) return complete;
  while (r.oGIF.FramesCount() > frames.failed) r.oGIF.FrameRemove(r.oGIF.FramesCount());
  return false;
}

}  // namespace

std::uint64_t ImportBytes(std::int32_t targetWidth, std::int32_t targetHeight, std::int32_t streamWidth,
                          std::int32_t streamHeight, std::int64_t frames) {
  const auto rows = [](std::int32_t height) { return std::uint64_t(std::max(height, 0)); };
  const std::uint64_t work = rowBytes(targetWidth, 32) * rows(targetHeight);
  const std::uint64_t frame = rowBytes(targetWidth, 8) * rows(targetHeight) +
                              rowBytes(streamWidth, 1) * rows(streamHeight) + sizeof(RGBQUAD) * 256;
  return work + frame * std::uint64_t(std::max<std::int64_t>(frames, 0));
}

std::int16_t DelayHundredths(const std::string& seconds) {
  const double hundredths = RoundHalfEvenD(std::min(leadingDecimal(seconds), 1e9) * 100);
  return static_cast<std::int16_t>(std::min<double>(hundredths, kInt16Max));
}

std::int32_t LeadingSize(const std::string& text) {
  return static_cast<std::int32_t>(std::min<double>(RoundHalfEvenD(std::min(leadingDecimal(text), 1e9)), kInt16Max));
}

bool ImportAVI(const std::string& FileName, cGIF& oGIF, ProgressIndicator& ProgressBar,
               const ImportSettings& Settings) {
  avi::Reader reader;
  if (!reader.open(FileName)) return false;
  const std::int32_t width = LeadingSize(Settings.WidthText);
  const std::int32_t height = LeadingSize(Settings.HeightText);
  // Refused before anything is allocated: the machine would run out of memory midway.
  if (!framesFit(reader, width, height, Settings)) return false;
  const std::int64_t length = reader.frameCount();
  ProgressBar.SetMax(static_cast<std::int32_t>(
      std::clamp<std::int64_t>(length, 0, std::numeric_limits<std::int32_t>::max())));
  cDIB work;
  work.Create(width, height, 32);
  cPal8bpp pal;
  const Run run{reader,
                oGIF,
                ProgressBar,
                Settings,
                length,
                work,
                pal,
                static_cast<std::int16_t>(std::min(reader.frameWidth(), kInt16Max)),
                static_cast<std::int16_t>(std::min(reader.frameHeight(), kInt16Max)),
                DelayHundredths(Settings.DelayText)};
  // A frame list that cannot grow, or a caller's event loop that throws, ends the run as
  // an unreadable frame would; nothing leaves the library as an exception.
  const bool complete = importFrames(run);
  finish(oGIF, pal, width, height);
  ProgressBar.SetValue(0);
  return complete;
}

}  // namespace mAVIImp
