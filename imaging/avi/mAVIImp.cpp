#include "imaging/avi/mAVIImp.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "imaging/common/Rounding.h"
#include "imaging/dib/cDIB.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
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

// Draws, reduces and describes frame n; false when the frame could not be made.
bool makeFrame(avi::Reader& reader, cDIB& work, cPal8bpp& pal, cGIF& oGIF, std::int16_t n, std::int16_t delay) {
  cDIB* image = oGIF.FrameDIBXOR(n);
  if (!image || !work.hDIB() || !reader.drawFrame(work.lpBits(), work.Width(), work.Height(), work.BytesPerScanline()))
    return false;
  if (!mDither8bpp::DitherTo8bpp(work, *image, pal, n > 1)) return false;
  copyPalette(pal, oGIF.lpLocalPalette(n));
  oGIF.FrameDisposalMethod(n, 3);
  oGIF.FrameDelay(n, delay);
  return true;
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

// Frames 1, 2, ... until the stream length or frame 1500; false at the first frame that
// cannot be read or made, which stays in the animation with its blank images.
bool importFrames(const Run& r) {
  for (std::int16_t n = 1;; ++n) {
    const bool inserted = r.oGIF.FrameInsert(n, r.frameW, r.frameH);
    const bool got = inserted && r.reader.nextFrame();
    if (r.settings.DoEvents) r.settings.DoEvents();
    if (!got) return false;
    r.progress.SetValue(n);
    if (!makeFrame(r.reader, r.work, r.pal, r.oGIF, n, r.delay)) return false;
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
  bool complete = false;
  // A frame list that cannot grow, or a caller's event loop that throws, ends the run as
  // an unreadable frame would; nothing leaves the library as an exception.
  try {
    complete = importFrames(run);
  } catch (...) {
    complete = false;
  }
  finish(oGIF, pal, width, height);
  ProgressBar.SetValue(0);
  return complete;
}

}  // namespace mAVIImp
