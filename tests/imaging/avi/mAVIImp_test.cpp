/*
 * Tests the AVI import that turns a video stream into GIF frames, using clips written by ffmpeg
 * and checking the resulting cGIF, the progress calls and the event-loop calls. The Import fixture
 * owns a temporary folder, the animation, a progress log and the import settings. Each test makes
 * a clip with makeAvi, picks a colour mode, then calls import, which routes the event loop into
 * the same log so that progress and events interleave in one list. Parameterised suites cover clip
 * shapes, truncated files and worker counts, and pooled runs are compared byte for byte with a
 * one-thread import done by hand. Standalone tests cover the worker count, the delay text and the
 * size text.
 */
#include "imaging/avi/mAVIImp.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/avi/FramePool.h"
#include "imaging/dither/mDither8bpp.h"
#include "imaging/gif/cGIF.h"
#include "imaging/palette/cPal8bpp.h"
#include "platform/avi/AviReader.h"
#include "tests/platform/video/MediaTestSupport.h"

namespace {

using mediatest::shellQuoted;

// Runs the system's ffmpeg quietly, overwriting its output. True when it exits with 0.
bool ffmpeg(const std::string& args) {
  // The -nostdin flag and the </dev/null redirect keep ffmpeg from reading the runner's input; -y
  // lets a later clip overwrite clip.avi, which every makeAvi call reuses.
  const std::string command =
      shellQuoted(KESTRAVA_FFMPEG) + " -nostdin -hide_banner -loglevel error -y " + args + " </dev/null";
  // Only a zero status counts, so a missing binary or a bad filter string makes the caller's
  // expectation fail.
  return std::system(command.c_str()) == 0;
}

// Max, Value and the event-loop callback in the order the import made them.
struct Log : ProgressIndicator {
  // One string per call, in call order, so tests compare whole sequences with expectedLog.
  std::vector<std::string> calls;
  void SetMax(std::int32_t max) override { calls.push_back("Max " + std::to_string(max)); }
  void SetValue(std::int32_t value) override { calls.push_back("Value " + std::to_string(value)); }
  // This carries no override; it is reached only through settings.DoEvents, set in import(), so
  // tests that replace that callback log no events entries.
  void DoEvents() { calls.push_back("events"); }
};

// What a run of `frames` frames of which `read` were read logs for a stream of `length`.
std::vector<std::string> expectedLog(int length, int frames, int read) {
  // Trace: length 4, frames 2, read 1 gives Max 4, events, Value 1, events, Value 0. Each frame
  // gets the event loop first, only frames that were read get a Value, and the run ends by
  // resetting to 0.
  std::vector<std::string> calls{"Max " + std::to_string(length)};
  for (int n = 1; n <= frames; ++n) {
    calls.push_back("events");
    if (n <= read) calls.push_back("Value " + std::to_string(n));
  }
  calls.push_back("Value 0");
  return calls;
}

std::vector<std::uint8_t> tableBytes(const RGBQUAD* table, int entries) {
  // Copies entries * 4 bytes, so EXPECT_EQ compares tables byte for byte and prints both on
  // failure.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(table);
  return std::vector<std::uint8_t>(bytes, bytes + std::size_t(entries) * 4);
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    // The palette mode and dither method are set through static calls, so they are reset to
    // halftone without dithering here and in TearDown; otherwise one test's mode would carry into
    // the next.
    mDither8bpp::InitDitherTables();
    colourMode(mDither8bpp::PaletteHalftone, mDither8bpp::DitherNone);
  }
  void TearDown() override { colourMode(mDither8bpp::PaletteHalftone, mDither8bpp::DitherNone); }

  static void colourMode(std::int32_t palette, std::int32_t dither) {
    mDither8bpp::SetPaletteMode(palette);
    mDither8bpp::SetDitherMethod(dither);
  }

  // An uncompressed AVI of a lavfi source, as the converter has FFmpeg write it.
  std::string makeAvi(const std::string& source, const std::string& options) {
    const std::string path = tmp.file("clip.avi");
    // EXPECT_TRUE records a failed ffmpeg run but still returns the path.
    EXPECT_TRUE(ffmpeg("-f lavfi -i " + shellQuoted(source) + " " + options + " -vcodec rawvideo " + shellQuoted(path)));
    return path;
  }

  bool import(const std::string& path, const std::string& width, const std::string& height,
              const std::string& delay = "0.0") {
    // Settings persist in the fixture, so fields set earlier in a test, such as Workers or
    // MemoryBytes, stay in force. DoEvents is reset on every call, so tests that set their own
    // callback call ImportAVI directly.
    settings.WidthText = width;
    settings.HeightText = height;
    settings.DelayText = delay;
    settings.DoEvents = [this] { log.DoEvents(); };
    return mAVIImp::ImportAVI(path, gif, log, settings);
  }

  // Frames as every frame's own colour table shows them, 4 bytes a pixel, frame after frame.
  std::vector<std::uint8_t> framesAsColours() const {
    std::vector<std::uint8_t> out;
    // Frames are numbered from 1 to FramesCount.
    for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) {
      const cDIB& image = *gif.FrameDIBXOR(n);
      std::vector<std::uint8_t> table;
      image.GetPalette(table);
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
          // One index byte per pixel at y * BytesPerScanline + x, which skips each row's padding;
          // the index picks 4 bytes from the frame's own table. For 33 x 17 frames this gives 2244
          // bytes per frame.
          const std::uint8_t index = image.lpBits()[y * image.BytesPerScanline() + x];
          out.insert(out.end(), table.begin() + index * 4, table.begin() + index * 4 + 4);
        }
    }
    return out;
  }

  // gif, log and settings live across import calls within one test, so tests that loop over cases
  // call gif.Destroy and log.calls.clear between runs.
  mediatest::TempFolder tmp;
  cGIF gif;
  Log log;
  mAVIImp::ImportSettings settings;
};

// One row of the clip table: how the clip is made, the stream's size, the size and delay texts
// given to import with the values they should yield, the colour mode, the stream length the
// progress Max should show, and the frames kept.
struct Clip {
  const char* name;
  const char* source;
  const char* options;  // length and pixel format
  int streamW, streamH;
  const char* widthText;
  const char* heightText;
  int targetW, targetH;
  const char* delayText;
  std::int16_t delay;
  std::int32_t paletteMode, ditherMethod;
  // length is the stream's frame count and frames the count expected in the animation; they differ
  // only in the row with more than 1500 frames.
  int length, frames;
  // A negative value skips the pixel comparison.
  double meanError;  // largest mean channel difference against the source (same size only)
};

// gtest calls this to print a Clip parameter, so failures show the row's name instead of its
// bytes.
void PrintTo(const Clip& c, std::ostream* os) { *os << c.name; }

using mDither8bpp::DitherNone;
using mDither8bpp::DitherOrdered;
using mDither8bpp::PaletteHalftone;
using mDither8bpp::PaletteOptimal;

// Notable rows: target_from_decimal_text turns 12.5 into 12 and 13.5 into 14 (half to even).
// more_than_1500_tiny keeps 1500 of 1600 frames and clamps 400 seconds to 32767 hundredths.
// larger_target and smaller_target scale the frames, while the masks keep the stream's size.
const Clip kClips[] = {
    {"odd_i420_standard", "testsrc=size=33x17:rate=10", "-t 1 -pix_fmt yuv420p", 33, 17, "33", "17", 33, 17, "0.5",
     50, PaletteHalftone, DitherNone, 10, 10, 10},
    {"odd_bgr24_dither", "testsrc=size=33x17:rate=10", "-t 1 -pix_fmt bgr24", 33, 17, "33", "17", 33, 17, "1.5", 150,
     PaletteHalftone, DitherOrdered, 10, 10, 3},
    {"odd_optimal", "testsrc=size=35x21:rate=10", "-t 1 -pix_fmt yuv420p", 35, 21, "35", "21", 35, 21, "0.1", 10,
     PaletteOptimal, DitherNone, 10, 10, 7},
    {"odd_dither_optimal", "testsrc=size=35x21:rate=10", "-t 1 -pix_fmt yuv420p", 35, 21, "35", "21", 35, 21, "0.0",
     0, PaletteOptimal, DitherOrdered, 10, 10, 7},
    {"one_frame", "testsrc=size=16x9:rate=10", "-frames:v 1", 16, 9, "16", "9", 16, 9, "2", 200, PaletteHalftone,
     DitherNone, 1, 1, 3},
    {"larger_target", "testsrc=size=33x17:rate=10", "-frames:v 3 -pix_fmt yuv420p", 33, 17, "50", "31", 50, 31, "0.0", 0,
     PaletteHalftone, DitherNone, 3, 3, -1},
    {"smaller_target", "testsrc2=size=40x30:rate=10", "-frames:v 3 -pix_fmt yuv420p", 40, 30, "7", "5", 7, 5, "0.0", 0, PaletteOptimal,
     DitherNone, 3, 3, -1},
    {"target_from_decimal_text", "testsrc2=size=16x16:rate=10", "-frames:v 2", 16, 16, "12.5", "13.5", 12, 14, "0.0",
     0, PaletteHalftone, DitherNone, 2, 2, -1},
    {"exactly_1500_tiny", "testsrc2=size=8x8:rate=100", "-frames:v 1500", 8, 8, "8", "8", 8, 8, "0.0", 0,
     PaletteHalftone, DitherNone, 1500, 1500, -1},
    {"more_than_1500_tiny", "testsrc2=size=8x8:rate=100", "-frames:v 1600", 8, 8, "8", "8", 8, 8, "400", 32767,
     PaletteHalftone, DitherNone, 1600, 1500, -1},
};

class Clips : public Import, public ::testing::WithParamInterface<Clip> {};

TEST_P(Clips, EveryFrameIsReducedOntoTheFirstFramesPalette) {
  const Clip& c = GetParam();
  const std::string path = makeAvi(c.source, c.options);
  // The mode is set after makeAvi and before import. Destroy followed by AnimationLoops(3) then
  // checks that the import keeps the loop count it was given.
  colourMode(c.paletteMode, c.ditherMethod);
  gif.Destroy();
  gif.AnimationLoops(3);

  ASSERT_TRUE(import(path, c.widthText, c.heightText, c.delayText));

  // read equals frames, so every kept frame gets a Value. For more_than_1500_tiny the Max is 1600,
  // but only 1500 events and values follow.
  EXPECT_EQ(log.calls, expectedLog(c.length, c.frames, c.frames));
  ASSERT_EQ(gif.FramesCount(), c.frames);
  EXPECT_EQ(gif.ScreenWidth(), c.targetW);
  EXPECT_EQ(gif.ScreenHeight(), c.targetH);
  EXPECT_EQ(gif.ScreenRecord().AspectByte, 49);
  EXPECT_EQ(gif.AnimationLoops(), 3) << "the caller's loop count stays";
  EXPECT_TRUE(gif.GlobalPaletteExists());
  const int entries = gif.GlobalPaletteEntries();
  ASSERT_GT(entries, 1);
  const auto global = tableBytes(gif.lpGlobalPalette(), entries);
  // Only the halftone mode has a fixed table to compare with; the optimal table depends on the
  // first frame.
  if (c.paletteMode == PaletteHalftone) {
    cPal8bpp cube;
    cube.CreateHalftone(4);
    EXPECT_EQ(global, tableBytes(cube.lpPalette(), cube.Entries()));
  }
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) {
    SCOPED_TRACE(n);
    const GIFFrame& f = *gif.Frame(n);
    ASSERT_EQ(f.DIBXOR->BPP(), 8);
    EXPECT_EQ(f.DIBXOR->Width(), c.targetW);
    EXPECT_EQ(f.DIBXOR->Height(), c.targetH);
    EXPECT_EQ(f.DIBAND->BPP(), 1);
    EXPECT_EQ(f.DIBAND->Width(), c.streamW) << "the mask keeps the stream's size";
    EXPECT_EQ(f.DIBAND->Height(), c.streamH);
    EXPECT_EQ(f.DisposalMethod, 3);
    EXPECT_EQ(f.Delay, c.delay);
    EXPECT_FALSE(f.LocalPaletteUsed);
    EXPECT_EQ(f.LocalPaletteEntries, 0);
    // LocalPalette holds a copy of the global table even though the local flag is off.
    EXPECT_EQ(tableBytes(f.LocalPalette.data(), entries), global);
    std::vector<std::uint8_t> table;
    f.DIBXOR->GetPalette(table);
    // resize cuts or pads the image's table to the global table's length before the byte
    // comparison.
    table.resize(std::size_t(entries) * 4);
    EXPECT_EQ(table, global) << "the image's colour table";
    EXPECT_EQ(f.Left, 0);
    EXPECT_EQ(f.Top, 0);
    EXPECT_FALSE(f.UseTransparentColor);
    // The cleared mask is checked only on the first and last frames.
    if (n == 1 || n == gif.FramesCount()) {
      EXPECT_TRUE(std::all_of(f.DIBAND->lpBits(), f.DIBAND->lpBits() + f.DIBAND->Size(), [](auto b) { return b == 0; }))
          << "the mask stays cleared";
    }
  }
  if (c.meanError >= 0) {
    // The source is decoded with nearest-neighbour scaling into 4-byte pixels for comparison with
    // framesAsColours. Rows with a negative meanError, which include every scaled one, skip this
    // check.
    const std::vector<std::uint8_t> source = mediatest::ffmpegDecode(tmp, path, "bgr0", -1, "neighbor");
    const std::vector<std::uint8_t> ours = framesAsColours();
    ASSERT_EQ(source.size(), ours.size());
    // For 33 x 17 this is 2244, so frame n starts at n * 2244 in both buffers.
    const std::size_t frameBytes = std::size_t(c.targetW) * c.targetH * 4;
    for (int n = 0; n < c.frames; ++n) {
      auto d = mediatest::compare(ours.data() + n * frameBytes, c.targetW * 4, 4, source.data() + n * frameBytes,
                                  c.targetW * 4, 4, c.targetW, c.targetH);
      EXPECT_LE(d.mean, c.meanError) << "frame " << n + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, Clips, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames after the first are mapped onto the first frame's palette, however much they
// differ from it.
TEST_F(Import, AClipThatStartsDarkKeepsItsDarkOptimalPalette) {
  // geq sets luma to 16+X on frame 0 and 200+X afterwards, with neutral chroma. Over 24 columns,
  // the first frame stays within 16..39 and the later ones within 200..223.
  const std::string path = makeAvi(
      "color=c=black:size=24x16:rate=10,format=yuv444p,geq=lum='if(eq(N\\,0)\\,16+X\\,200+X)':cb=128:cr=128",
      "-frames:v 3 -pix_fmt bgr24");
  colourMode(PaletteOptimal, DitherNone);
  ASSERT_TRUE(import(path, "24", "16"));
  ASSERT_EQ(gif.FramesCount(), 3);
  const int entries = gif.GlobalPaletteEntries();
  // Every entry of the optimal table built from the dark first frame stays below 64 in all three
  // channels.
  for (int i = 0; i < entries; ++i) {
    const RGBQUAD e = gif.lpGlobalPalette()[i];
    EXPECT_LT(std::max({e.red, e.green, e.blue}), 64) << "entry " << i;
  }
  const std::vector<std::uint8_t> colours = framesAsColours();
  const std::size_t frameBytes = 24 * 16 * 4;
  // Starting at frameBytes skips frame 1; every byte of frames 2 and 3, including the fourth byte
  // of each pixel, must be below 64.
  EXPECT_TRUE(std::all_of(colours.begin() + frameBytes, colours.end(), [](std::uint8_t b) { return b < 64; }))
      << "the bright frames show in the dark palette's colours";
}

TEST_F(Import, FilesWithoutAVideoStreamLeaveEverythingUntouched) {
  const std::string audio = tmp.file("sound.avi");
  // The three inputs are an AVI with only a PCM audio stream, a text file and a path that was
  // never created. All three must fail before any progress or event call.
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=1 -c:a pcm_s16le " + shellQuoted(audio)));
  const std::string text = tmp.file("text.avi");
  mediatest::writeText(text, "RIFF? No.\n");
  for (const std::string& path : {audio, text, tmp.file("missing.avi")}) {
    SCOPED_TRACE(path);
    gif.Destroy();
    // Setting the loop count before each attempt checks that a failed import leaves it alone.
    gif.AnimationLoops(2);
    EXPECT_FALSE(import(path, "32", "24", "0.5"));
    EXPECT_TRUE(log.calls.empty()) << "neither the progress nor the event loop was touched";
    EXPECT_EQ(gif.FramesCount(), 0);
    EXPECT_EQ(gif.ScreenWidth(), 0);
    EXPECT_EQ(gif.ScreenHeight(), 0);
    EXPECT_FALSE(gif.GlobalPaletteExists());
    EXPECT_EQ(gif.GlobalPaletteEntries(), 0);
    EXPECT_EQ(gif.ScreenRecord().AspectByte, 0);
    EXPECT_EQ(gif.AnimationLoops(), 2);
  }
}

// A target whose frames cannot all be held is refused before the first frame, with
// nothing allocated and neither the animation nor the progress touched.
TEST_F(Import, FramesThatCannotFitInMemoryAreRefusedBeforeAnyIsMade) {
  const std::string path = makeAvi("testsrc2=size=8x8:rate=100", "-frames:v 10");
  const std::uint64_t needed = mAVIImp::ImportBytes(64, 48, 8, 8, 10);
  // Worked: 64*48*4 = 12288, plus 10 frames of 3072 + 32 + 1024 = 4128 bytes each, or 41280, so
  // needed is 53568 bytes.
  EXPECT_EQ(needed, 64 * 48 * 4 + 10 * (64 * 48 + 4 * 8 + 1024));
  // Exactly needed fits, one byte less is refused, and a hundredth of it is refused too.
  const std::pair<std::uint64_t, bool> limits[] = {{needed, true}, {needed - 1, false}, {needed / 100, false}};
  for (auto [memory, fits] : limits) {
    SCOPED_TRACE(memory);
    gif.Destroy();
    // The fixture's log lives across passes, so it is cleared so that each refusal can be checked
    // for no calls at all.
    log.calls.clear();
    settings.MemoryBytes = memory;
    EXPECT_EQ(import(path, "64", "48"), fits);
    EXPECT_EQ(gif.FramesCount(), fits ? 10 : 0);
    if (!fits) {
      EXPECT_TRUE(log.calls.empty());
      EXPECT_EQ(gif.ScreenWidth(), 0);
    }
  }
  // The machine's own memory: 1500 frames of 32767 x 32767 would take 1.6 TB.
  const std::string many = makeAvi("testsrc2=size=8x8:rate=100", "-frames:v 1500");
  gif.Destroy();
  log.calls.clear();
  // MemoryBytes 0 leaves the limit to the machine's memory.
  settings.MemoryBytes = 0;
  EXPECT_FALSE(import(many, "32767", "32767"));
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(gif.FramesCount(), 0);
}

TEST_F(Import, AnEventLoopThatThrowsEndsTheRunAsAFailedFrame) {
  const std::string path = makeAvi("testsrc=size=16x8:rate=10", "-frames:v 4 -pix_fmt yuv420p");
  // Settings are set by hand because the callback below replaces the fixture's logging one, so
  // log.calls holds only Max and Value entries.
  settings.WidthText = settings.HeightText = "8";
  settings.DelayText = "0.0";
  int calls = 0;
  settings.DoEvents = [&] {
    // The second call throws. Frame 1 is complete (Value 1), frame 2 exists but stays blank with
    // disposal 0, and the run still ends with Value 0.
    if (++calls == 2) throw std::runtime_error("window closed");
  };
  EXPECT_FALSE(mAVIImp::ImportAVI(path, gif, log, settings));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Max 4", "Value 1", "Value 0"}));
  EXPECT_EQ(gif.FramesCount(), 2);
  EXPECT_EQ(gif.FrameDisposalMethod(1), 3);
  EXPECT_EQ(gif.FrameDisposalMethod(2), 0);
  EXPECT_EQ(gif.ScreenWidth(), 8);
}

// The offset of the byte `fraction` of the way into the data of video chunk `chunk` (from 0).
std::size_t insideChunk(const std::vector<std::uint8_t>& file, int chunk, double fraction) {
  const std::uint8_t movi[] = {'m', 'o', 'v', 'i'};
  auto at = std::search(file.begin(), file.end(), std::begin(movi), std::end(movi));
  // The first "movi" bytes mark the list of frame chunks; p then points to the first chunk header.
  std::size_t p = std::size_t(at - file.begin()) + 4;
  // Each chunk header is a 4-byte id followed by a 4-byte little-endian size at q+4..q+7.
  auto size = [&](std::size_t q) { return file[q + 4] | file[q + 5] << 8 | file[q + 6] << 16 | file[q + 7] << 24; };
  // Skips whole chunks: an 8-byte header, the data, and one pad byte when the size is odd. A chunk
  // of size 1701 moves p by 8 + 1701 + 1 = 1710.
  for (int i = 0; i < chunk; ++i) p += 8 + size(p) + (size(p) & 1);
  // With fraction 0.5, a 1700-byte chunk is cut after 850 of its data bytes.
  return p + 8 + std::size_t(size(p) * fraction);
}

struct Cut {
  int chunk;   // the frame chunk (from 0) cut in half
  int length;  // frames the cut file reports
};

class Truncated : public Import, public ::testing::WithParamInterface<Cut> {};

TEST_P(Truncated, KeepsTheFramesBeforeTheCutAndABlankOne) {
  const Cut cut = GetParam();
  // One second at 10 frames a second gives 10 frame chunks to cut into.
  std::vector<std::uint8_t> file = mediatest::readAll(makeAvi("testsrc=size=33x17:rate=10", "-t 1 -pix_fmt bgr24"));
  file.resize(insideChunk(file, cut.chunk, 0.5));
  const std::string path = tmp.file("cut.avi");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  EXPECT_FALSE(import(path, "20", "10", "0.5"));

  // Chunks are numbered from 0, so a cut in chunk k leaves k frames read and frame k+1 failing.
  const int read = cut.chunk;
  // For Cut{4, 5} the log is Max 5, then five events with Values 1..4, then Value 0.
  EXPECT_EQ(log.calls, expectedLog(cut.length, read + 1, read));
  ASSERT_EQ(gif.FramesCount(), read + 1);
  for (std::int16_t n = 1; n <= read; ++n) {
    EXPECT_EQ(gif.FrameDIBXOR(n)->Width(), 20);
    EXPECT_EQ(gif.FrameDisposalMethod(n), 3);
    EXPECT_EQ(gif.FrameDelay(n), 50);
  }
  const GIFFrame& blank = *gif.Frame(std::int16_t(read + 1));
  EXPECT_EQ(blank.DIBXOR->Width(), 33) << "still the blank image at the stream's size";
  EXPECT_EQ(blank.DIBXOR->Height(), 17);
  EXPECT_TRUE(std::all_of(blank.DIBXOR->lpBits(), blank.DIBXOR->lpBits() + blank.DIBXOR->Size(),
                          [](auto b) { return b == 0; }));
  EXPECT_EQ(blank.Delay, 0);
  EXPECT_EQ(blank.DisposalMethod, 0);
  EXPECT_EQ(gif.ScreenWidth(), 20);
  EXPECT_EQ(gif.ScreenHeight(), 10);
  EXPECT_EQ(gif.ScreenRecord().AspectByte, 49);
  EXPECT_TRUE(gif.GlobalPaletteExists());
  EXPECT_EQ(gif.GlobalPaletteEntries(), read > 0 ? 216 : 0) << "no palette when frame 1 itself failed";
}

// Cut{0, 1} cuts the very first frame chunk; the test name counts frames from 1.
INSTANTIATE_TEST_SUITE_P(Cuts, Truncated, ::testing::Values(Cut{4, 5}, Cut{0, 1}),
                         [](const auto& info) { return "in_frame_" + std::to_string(info.param.chunk + 1); });

// ---- the frames after the first, on several threads ----

// The import done by hand, one frame after the other, every frame's image handed out:
// the plain one-thread road, for the bytes to compare with.
bool referenceImport(const std::string& path, int width, int height, std::int16_t delay, cGIF& gif) {
  // Mirrors each import frame in the same order: insert at the stream's frame size, draw scaled
  // into the 32-bit work image, then reduce into the frame's 8-bit image.
  avi::Reader reader;
  if (!reader.open(path)) return false;
  cDIB work;
  if (!work.Create(width, height, 32)) return false;
  cPal8bpp pal;
  // n counts from 1 and is capped at 1500; nextFrame is called before the cap is checked.
  for (std::int16_t n = 1; reader.nextFrame() && n <= 1500; ++n) {
    if (!gif.FrameInsert(n, std::int16_t(reader.frameWidth()), std::int16_t(reader.frameHeight())) ||
        !reader.drawFrame(work.lpBits(), width, height, work.BytesPerScanline()) ||
        !mDither8bpp::DitherTo8bpp(work, *gif.FrameDIBXOR(n), pal, n > 1))
      return false;
    // Each frame's local table gets a copy of pal, matching what Clips checks on LocalPalette.
    std::memcpy(gif.lpLocalPalette(n), pal.lpPalette(), std::size_t(pal.Entries()) * 4);
    gif.FrameDisposalMethod(n, 3);
    gif.FrameDelay(n, delay);
  }
  // The screen size and the global table are set only after the loop, from the final pal.
  gif.ScreenWidth(std::int16_t(width));
  gif.ScreenHeight(std::int16_t(height));
  gif.ScreenPixelAspectRatio(1.0f);
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(pal.Entries());
  std::memcpy(gif.lpGlobalPalette(), pal.lpPalette(), std::size_t(pal.Entries()) * 4);
  return true;
}

std::vector<std::uint8_t> saved(cGIF& gif) {
  std::vector<std::uint8_t> bytes;
  // The whole animation becomes one byte vector, so two runs compare with a single EXPECT_EQ.
  EXPECT_TRUE(gif.SaveToStream(bytes));
  return bytes;
}

// The threads the process runs now. Counted after a first run of the pool, so that
// threads a sanitizer starts on the first thread's creation count on both sides.
int threadsOfThisProcess() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

struct Pooled {
  const char* name;
  std::int32_t paletteMode, ditherMethod;
  const char* width;
  const char* height;
};

void PrintTo(const Pooled& c, std::ostream* os) { *os << c.name; }

class Workers : public Import, public ::testing::WithParamInterface<Pooled> {};

// One worker, eight and the road done by hand give the same file in every colour mode,
// at the stream's size and at another.
TEST_P(Workers, GiveTheBytesOfOneThread) {
  const Pooled& c = GetParam();
  const std::string path = makeAvi("testsrc2=size=48x30:rate=25", "-frames:v 40 -pix_fmt yuv420p");
  colourMode(c.paletteMode, c.ditherMethod);
  cGIF reference;
  // LeadingSize turns the texts into the pixel sizes the import should reach; the delay of 10
  // matches the "0.1" later given to import.
  ASSERT_TRUE(referenceImport(path, mAVIImp::LeadingSize(c.width), mAVIImp::LeadingSize(c.height), 10, reference));
  const std::vector<std::uint8_t> expected = saved(reference);
  // Each pass replaces the fixture's animation and log, so both worker counts are held against the
  // same reference bytes.
  for (int workers : {1, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    settings.Workers = workers;
    log.calls.clear();
    gif.Destroy();
    ASSERT_TRUE(import(path, c.width, c.height, "0.1"));
    EXPECT_EQ(log.calls, expectedLog(40, 40, 40)) << "the event loop and the progress once per frame, in order";
    EXPECT_EQ(saved(gif), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Workers,
                         ::testing::Values(Pooled{"standard", PaletteHalftone, DitherNone, "48", "30"},
                                           Pooled{"dither_optimal", PaletteOptimal, DitherOrdered, "48", "30"},
                                           Pooled{"diffusion", PaletteOptimal, mDither8bpp::DitherFloydSteinberg, "48",
                                                  "30"},
                                           Pooled{"other_size", PaletteHalftone, mDither8bpp::DitherFloydSteinberg, "31",
                                                  "45"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An event loop that throws while frames are still on the workers: the frames before it
// are all made, that one stays blank, no frame after it comes, and no thread is left.
TEST_F(Import, AThrowHalfWayThroughThePoolKeepsTheFramesBeforeIt) {
  const std::string path = makeAvi("testsrc2=size=40x24:rate=25", "-frames:v 60 -pix_fmt yuv420p");
  cGIF whole;
  ASSERT_TRUE(referenceImport(path, 40, 24, 0, whole));
  settings.Workers = 8;
  // A first pooled run starts whatever threads the pool or a sanitizer keeps, so the count taken
  // next serves as the baseline.
  ASSERT_TRUE(import(path, "40", "24"));
  const int threads = threadsOfThisProcess();
  gif.Destroy();
  log.calls.clear();
  int calls = 0;
  settings.DoEvents = [&] {
    if (++calls == 30) throw std::runtime_error("window closed");
  };
  EXPECT_FALSE(mAVIImp::ImportAVI(path, gif, log, settings));
  // The same count as after the first run means the failed run left no worker behind.
  EXPECT_EQ(threadsOfThisProcess(), threads);
  ASSERT_EQ(gif.FramesCount(), 30);
  for (std::int16_t n = 1; n < 30; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(gif.FrameDisposalMethod(n), 3);
    const cDIB& ours = *gif.FrameDIBXOR(n);
    const cDIB& theirs = *whole.FrameDIBXOR(n);
    ASSERT_EQ(ours.Size(), theirs.Size());
    EXPECT_EQ(std::memcmp(ours.lpBits(), theirs.lpBits(), std::size_t(ours.Size())), 0);
  }
  EXPECT_EQ(gif.FrameDisposalMethod(30), 0);
  const cDIB& blank = *gif.FrameDIBXOR(30);
  EXPECT_TRUE(std::all_of(blank.lpBits(), blank.lpBits() + blank.Size(), [](auto b) { return b == 0; }));
}

// A frame that cannot be read while others are on the workers ends the run as on one
// thread: the frames before it made, that one blank.
TEST_F(Import, AnUnreadableFrameHalfWayThroughThePool) {
  std::vector<std::uint8_t> file =
      mediatest::readAll(makeAvi("testsrc=size=33x17:rate=10", "-frames:v 30 -pix_fmt bgr24"));
  // The cut falls in the data of chunk 20 of 30, so frames 1..20 decode and frame 21 fails.
  file.resize(insideChunk(file, 20, 0.5));
  const std::string path = tmp.file("cut.avi");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  settings.Workers = 8;
  // This first run only starts the pool's threads before the baseline; the second run is the one
  // checked.
  EXPECT_FALSE(import(path, "33", "17", "0.5"));
  const int threads = threadsOfThisProcess();
  gif.Destroy();
  log.calls.clear();
  EXPECT_FALSE(import(path, "33", "17", "0.5"));
  EXPECT_EQ(threadsOfThisProcess(), threads);
  ASSERT_EQ(gif.FramesCount(), 21);
  for (std::int16_t n = 1; n <= 20; ++n) EXPECT_EQ(gif.FrameDelay(n), 50) << n;
  EXPECT_EQ(gif.FrameDelay(21), 0);
  cGIF reference;
  // The reference stops at 20 frames and returns true, as the asserts require; its images are the
  // expected ones for frames 1..20.
  ASSERT_TRUE(referenceImport(path, 33, 17, 50, reference));
  ASSERT_EQ(reference.FramesCount(), 20);
  for (std::int16_t n = 1; n <= 20; ++n) {
    const cDIB& ours = *gif.FrameDIBXOR(n);
    const cDIB& theirs = *reference.FrameDIBXOR(n);
    EXPECT_EQ(std::memcmp(ours.lpBits(), theirs.lpBits(), std::size_t(ours.Size())), 0) << n;
  }
}

// A thread pinned to a few cores gets as many workers as it may run on, still at most
// eight, and a frame too large for the pool's memory still gets one.
TEST(FramePoolWorkers, FollowTheCoresThisThreadMayRunOn) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cores;
  // cores lists, in ascending order, the ids this thread may run on now.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) cores.push_back(c);
  for (int wanted : {1, 2, 3, 8, 9}) {
    // Counts above the available cores are skipped; the loop can break because the counts only
    // grow.
    if (wanted > int(cores.size())) break;
    SCOPED_TRACE(std::to_string(wanted) + " cores");
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int k = 0; k < wanted; ++k) CPU_SET(cores[std::size_t(k)], &some);
    // pid 0 pins the calling thread to the first `wanted` allowed cores.
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(mAVIImp::FramePool::WorkersFor(48, 30), std::min(wanted, 8));
    // For 8000 x 8000 frames the test expects one worker, whatever the core count.
    EXPECT_EQ(mAVIImp::FramePool::WorkersFor(8000, 8000), 1);
  }
  // Restores the original mask so later tests run on every allowed core.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

struct TextCase {
  const char* text;
  int value;
};

TEST(DelayHundredths, ReadsSecondsWithAPointRoundedHalfToEvenWithin16Bits) {
  // Worked: 0.125 s is 12.5 hundredths, rounded to even as 12, and 0.375 is 37.5, rounded to 38.
  // 327.68 and above clamp to 32767. "1e30" counts only its leading 1, giving 100. Empty and
  // non-numeric text give 0.
  const TextCase cases[] = {{"0.0", 0},       {"0.5", 50},     {"1.5", 150},   {"0.1", 10},        {"2", 200},
                            {"0.125", 12},    {"0.375", 38},   {"0.05", 5},    {"327.67", 32767},  {"327.68", 32767},
                            {"400", 32767},   {"1e30", 100},   {"", 0},        {"abc", 0},         {".5", 50},
                            {"99999999999999999999999", 32767}};
  for (const TextCase& c : cases) EXPECT_EQ(mAVIImp::DelayHundredths(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingSize, ReadsTheLeadingNumberRoundedHalfToEven) {
  // 12.5 gives 12 and 13.5 gives 14 by rounding half to even. Leading spaces are skipped, trailing
  // text is ignored, and 99999 clamps to 32767.
  const TextCase cases[] = {{"320", 320}, {"", 0},       {"abc", 0},   {"12.5", 12},        {"13.5", 14},
                            {" 40", 40},  {"40px", 40},  {"0", 0},     {"99999", 32767},    {"32767", 32767}};
  for (const TextCase& c : cases) EXPECT_EQ(mAVIImp::LeadingSize(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
