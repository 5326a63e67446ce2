/*
 * Tests avi::Reader against ffmpeg. Each clip is written by ffmpeg from a lavfi source, opened,
 * stepped with nextFrame and drawn with drawFrame into a buffer of 4 bytes per pixel whose row
 * stride the caller gives. The parameterised cases compare every frame with ffmpeg's own bgr0
 * decode for several pixel formats. The fixture tests cover scaling by nearest pixel, strides
 * wider than a row, headers lacking a frame count, many tiny frames, inputs that hold no video,
 * and a file cut inside a frame. drawFrame draws the frame last taken by nextFrame.
 */
#include "platform/avi/AviReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <ostream>
#include <vector>

#include "tests/platform/video/MediaTestSupport.h"

namespace {

using mediatest::shellQuoted;

// Gives each test a temporary folder. makeAvi writes a raw-video AVI into it, and draw renders the
// current frame at a given size with rows packed tightly.
class AviTest : public ::testing::Test {
 protected:
  // An uncompressed AVI written by ffmpeg from a lavfi source.
  std::string makeAvi(const std::string& name, const std::string& source, const std::string& pixFmt,
                      const std::string& length) {
    std::string path = tmp.file(name);
    // The source and path are quoted for the shell; length goes in unquoted because it holds an
    // option with its value, such as "-t 1".
    EXPECT_TRUE(mediatest::ffmpeg("-f lavfi -i " + shellQuoted(source) + " " + length + " -pix_fmt " + pixFmt +
                                  " -vcodec rawvideo " + shellQuoted(path)));
    return path;
  }

  std::vector<std::uint8_t> draw(avi::Reader& reader, int width, int height) {
    // Holds width * height * 4 bytes. A failed drawFrame is recorded as a test failure, but the
    // buffer is still returned.
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4);
    EXPECT_TRUE(reader.drawFrame(out.data(), width, height, width * 4));
    return out;
  }

  mediatest::TempFolder tmp;
};

struct Case {
  const char* name;
  const char* source;
  const char* pixFmt;
  const char* length;
  int width, height, frames;
  int tolerance;  // largest channel difference allowed against FFmpeg's own decode
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Odd sizes such as 33 x 17 are used; yuv420p cases allow a channel difference of 2, while the RGB
// and palette cases must match exactly.
const Case kCases[] = {
    {"i420_odd", "testsrc=size=33x17:rate=10", "yuv420p", "-t 1", 33, 17, 10, 2},
    {"bgr24_odd", "testsrc=size=33x17:rate=10", "bgr24", "-t 1", 33, 17, 10, 0},
    {"rgb555_odd", "testsrc=size=33x17:rate=10", "rgb555le", "-t 1", 33, 17, 10, 0},
    {"pal8", "testsrc=size=40x30:rate=10", "pal8", "-t 1", 40, 30, 10, 0},
    {"one_frame", "testsrc=size=16x9:rate=10", "yuv420p", "-frames:v 1", 16, 9, 1, 2},
};

class AviFormats : public AviTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AviFormats, HandsEveryFrameInOrderAsFfmpegDecodesIt) {
  const Case& c = GetParam();
  std::string path = makeAvi("clip.avi", c.source, c.pixFmt, c.length);
  // ffmpeg's decode of the same file to bgr0, the 4-byte layout drawFrame writes, with the frames
  // one after another.
  std::vector<std::uint8_t> reference = mediatest::ffmpegDecode(tmp, path, "bgr0", -1, "neighbor");
  const std::size_t frameBytes = std::size_t(c.width) * c.height * 4;
  ASSERT_EQ(reference.size(), frameBytes * c.frames);

  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.frameCount(), c.frames);
  EXPECT_EQ(reader.frameWidth(), c.width);
  EXPECT_EQ(reader.frameHeight(), c.height);
  for (int n = 0; n < c.frames; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(reader.nextFrame());
    std::vector<std::uint8_t> ours = draw(reader, c.width, c.height);
    // Frame n starts n * frameBytes into the reference; both buffers have 4 bytes per pixel and
    // rows of width * 4.
    auto diff = mediatest::compare(ours.data(), c.width * 4, 4, reference.data() + n * frameBytes, c.width * 4, 4,
                                   c.width, c.height);
    EXPECT_LE(diff.max, c.tolerance) << "mean " << diff.mean;
    // The fourth byte of the first pixel must be 255, so drawFrame writes an opaque alpha byte.
    EXPECT_EQ(ours[3], 255);
  }
  // After the last frame nextFrame fails, and framesRead stays at the frame count.
  EXPECT_FALSE(reader.nextFrame());
  EXPECT_EQ(reader.framesRead(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, AviFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Against the 33 x 17 source these sizes shrink, enlarge and mix both directions across the two
// axes; they include 1 x 1, an exact double and the source size itself.
const std::pair<int, int> kTargetSizes[] = {{7, 5}, {50, 9}, {16, 40}, {1, 1}, {100, 3}, {66, 34}, {33, 17}};

// A checkerboard of black and white: any blending of neighbours would show as grey.
TEST_F(AviTest, ScalesWithoutBlending) {
  // geq sets luma to 255 * mod(X + Y, 2) with neutral chroma, so neighbouring pixels alternate
  // between black and white.
  std::string path = makeAvi("board.avi", "color=c=black:size=33x17:rate=10,geq=lum='255*mod(X+Y,2)':cb=128:cr=128",
                             "bgr24", "-frames:v 1");
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  ASSERT_TRUE(reader.nextFrame());
  for (auto [w, h] : kTargetSizes) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    std::vector<std::uint8_t> out = draw(reader, w, h);
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_TRUE(out[i] == 0 || out[i] == 255) << "byte " << i << " is " << int(out[i]);
  }
}

// Every pixel drawn is a source pixel from around the place it stands for.
TEST_F(AviTest, ScalesByPickingNearbySourcePixels) {
  std::string path = makeAvi("pattern.avi", "testsrc=size=33x17:rate=10", "bgr24", "-frames:v 1");
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  ASSERT_TRUE(reader.nextFrame());
  const std::vector<std::uint8_t> source = draw(reader, 33, 17);
  // A drawn pixel passes if it equals a source pixel within one step of the point it maps to. For
  // example, target x = 0 at width 7 maps to 0.5 * 33 / 7, about 2.36, so source columns 1 to 3
  // are accepted.
  auto near = [&](const std::uint8_t* pixel, double sx, double sy) {
    for (int y = int(sy) - 1; y <= int(sy) + 1; ++y)
      for (int x = int(sx) - 1; x <= int(sx) + 1; ++x)
        if (x >= 0 && y >= 0 && x < 33 && y < 17 && std::memcmp(pixel, &source[(y * 33 + x) * 4], 4) == 0) return true;
    return false;
  };
  for (auto [w, h] : kTargetSizes) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    std::vector<std::uint8_t> out = draw(reader, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_TRUE(near(&out[(y * w + x) * 4], (x + 0.5) * 33 / w, (y + 0.5) * 17 / h)) << x << "," << y;
  }
}

TEST_F(AviTest, KeepsTheColourOfAPlainI420ClipAtEverySize) {
  std::string path = makeAvi("red.avi", "color=c=red:size=33x17:rate=10", "yuv420p", "-frames:v 2");
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.frameCount(), 2);
  ASSERT_TRUE(reader.nextFrame());
  // A plain red I420 clip must stay within a few levels of pure red at the source size, enlarged
  // and shrunk.
  for (auto [w, h] : {std::pair{33, 17}, {160, 120}, {5, 3}}) {
    std::vector<std::uint8_t> out = draw(reader, w, h);
    for (std::size_t i = 0; i < out.size(); i += 4) {
      ASSERT_LE(out[i], 3) << "blue";
      ASSERT_LE(out[i + 1], 3) << "green";
      ASSERT_GE(out[i + 2], 250) << "red";
    }
  }
}

TEST_F(AviTest, WritesOnlyThePixelsOfEachRow) {
  std::string path = makeAvi("clip.avi", "testsrc=size=33x17:rate=10", "yuv420p", "-frames:v 1");
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  ASSERT_TRUE(reader.nextFrame());
  // A row of 21 pixels fills 84 bytes of a 96-byte stride; the 12 trailing bytes, prefilled with
  // 0xAB, must stay untouched.
  const int w = 21, h = 11, stride = w * 4 + 12;
  std::vector<std::uint8_t> buffer(std::size_t(stride) * h, 0xAB);
  ASSERT_TRUE(reader.drawFrame(buffer.data(), w, h, stride));
  for (int y = 0; y < h; ++y)
    for (int i = w * 4; i < stride; ++i) ASSERT_EQ(buffer[y * stride + i], 0xAB) << "row " << y;
  // A stride of 83 bytes cannot hold an 84-byte row, and a zero width is refused too; both calls
  // return false.
  EXPECT_FALSE(reader.drawFrame(buffer.data(), w, h, w * 4 - 1)) << "a stride too short for the row";
  EXPECT_FALSE(reader.drawFrame(buffer.data(), 0, h, stride));
}

TEST_F(AviTest, CountsTheFramesWhenTheHeaderWasNeverFilledIn) {
  // Written to a pipe, the file's header cannot be updated at the end.
  std::string path = tmp.file("piped.avi");
  ASSERT_TRUE(mediatest::ffmpeg("-f lavfi -i testsrc=size=33x17:rate=10 -t 1 -pix_fmt bgr24 -vcodec rawvideo -f avi - > " +
                                shellQuoted(path)));
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  // One second at 10 frames per second gives ten frames, counted even though the header was never
  // updated.
  EXPECT_EQ(reader.frameCount(), 10);
  int frames = 0;
  while (reader.nextFrame()) ++frames;
  EXPECT_EQ(frames, 10);
}

TEST_F(AviTest, ManyTinyFrames) {
  std::string path = makeAvi("many.avi", "color=c=blue:size=4x4:rate=100", "yuv420p", "-frames:v 2000");
  avi::Reader reader;
  ASSERT_TRUE(reader.open(path));
  EXPECT_EQ(reader.frameCount(), 2000);
  std::vector<std::uint8_t> out(4 * 4 * 4);
  int frames = 0;
  while (reader.nextFrame() && reader.drawFrame(out.data(), 4, 4, 16)) ++frames;
  EXPECT_EQ(frames, 2000);
}

TEST_F(AviTest, RefusesFilesWithoutAVideoStream) {
  std::string audio = tmp.file("sound.avi");
  ASSERT_TRUE(mediatest::ffmpeg("-f lavfi -i sine=duration=1 -c:a pcm_s16le " + shellQuoted(audio)));
  std::string text = tmp.file("text.avi");
  mediatest::writeText(text, "RIFF? No, just text.\n");
  // An audio-only AVI, a text file and a path that does not exist; after a failed open, every
  // query reports nothing and nothing is drawn.
  for (const std::string& path : {audio, text, tmp.file("missing.avi")}) {
    SCOPED_TRACE(path);
    avi::Reader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.frameCount(), 0);
    EXPECT_FALSE(reader.nextFrame());
    std::uint8_t pixel[4];
    EXPECT_FALSE(reader.drawFrame(pixel, 1, 1, 4));
  }
}

// The offset of the byte `fraction` of the way into the data of video chunk `chunk` (from 0).
std::size_t insideChunk(const std::vector<std::uint8_t>& file, int chunk, double fraction) {
  // Counting starts after the 'movi' tag. Each chunk is an 8-byte header, a 4-byte id and a
  // little-endian size, followed by data padded to an even length.
  const std::uint8_t movi[] = {'m', 'o', 'v', 'i'};
  auto at = std::search(file.begin(), file.end(), std::begin(movi), std::end(movi));
  std::size_t p = std::size_t(at - file.begin()) + 4;
  auto size = [&](std::size_t q) { return file[q + 4] | file[q + 5] << 8 | file[q + 6] << 16 | file[q + 7] << 24; };
  // A 99-byte chunk, for example, advances p by 8 + 99 + 1 = 108 bytes.
  for (int i = 0; i < chunk; ++i) p += 8 + size(p) + (size(p) & 1);
  return p + 8 + std::size_t(size(p) * fraction);
}

TEST_F(AviTest, ATruncatedFileGivesTheFramesBeforeTheCut) {
  std::string whole = makeAvi("whole.avi", "testsrc=size=33x17:rate=10", "bgr24", "-t 1");
  std::vector<std::uint8_t> reference = mediatest::ffmpegDecode(tmp, whole, "bgr0");
  std::vector<std::uint8_t> file = mediatest::readAll(whole);
  // Cuts the file halfway through the data of chunk 4, which holds the fifth frame.
  file.resize(insideChunk(file, 4, 0.5));
  std::string cut = tmp.file("cut.avi");
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  avi::Reader reader;
  ASSERT_TRUE(reader.open(cut));
  EXPECT_EQ(reader.frameCount(), 5) << "four whole frames and the cut-off one";
  const std::size_t frameBytes = 33 * 17 * 4;
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(reader.nextFrame());
    EXPECT_EQ(draw(reader, 33, 17), std::vector<std::uint8_t>(reference.begin() + n * frameBytes,
                                                              reference.begin() + (n + 1) * frameBytes));
  }
  // nextFrame fails at the cut frame, yet drawFrame still draws frame 3, the last one read.
  EXPECT_FALSE(reader.nextFrame());
  EXPECT_EQ(reader.framesRead(), 4);
  EXPECT_EQ(draw(reader, 33, 17), std::vector<std::uint8_t>(reference.begin() + 3 * frameBytes,
                                                            reference.begin() + 4 * frameBytes))
      << "the last frame read stays drawable";
}

}  // namespace
