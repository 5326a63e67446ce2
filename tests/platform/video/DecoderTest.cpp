/*
 * Tests video::Decoder on clips that FFmpeg writes fresh for each test into a TempFolder: a
 * 2-second, 320x240 test pattern as MPEG-1, MPEG-4, WMV2, and raw MPEG-1 streams with and without
 * B-frames. Parameterised cases check the reported facts, sequential frame times, seeks compared
 * pixel by pixel with FFmpeg's own decode, and seeking past the end. The fixed tests check that
 * files without video are refused, the sound-track facts, and the bitmap writer's byte layout.
 */
#include "platform/video/Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "platform/video/Bmp.h"
#include "tests/platform/video/MediaTestSupport.h"

namespace {

using mediatest::shellQuoted;
using video::Decoder;

struct Clip {
  const char* name;
  const char* options;  // codec and frame rate
  int frames;           // in 2 s
};

void PrintTo(const Clip& clip, std::ostream* os) { *os << clip.name; }

// MPEG-1 knows no 10 frames per second, so its clip runs at 25.
const Clip kClips[] = {
    {"x.mpg", "-r 25 -c:v mpeg1video", 50},
    {"x.avi", "-c:v mpeg4", 20},
    {"x.wmv", "-c:v wmv2", 20},
    // Raw streams: no container to tell their duration or times, with and without
    // reordered frames.
    {"x.m1v", "-r 25 -c:v mpeg1video", 50},
    {"x.bframes.m1v", "-r 25 -c:v mpeg1video -bf 2", 50},
};

class DecoderClips : public ::testing::TestWithParam<Clip> {
 protected:
  // Writes a new clip on each call, with the path shell-quoted because it passes through a command
  // line.
  std::string make() {
    std::string path = tmp.file(GetParam().name);
    EXPECT_TRUE(mediatest::ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=10 -t 2 " + std::string(GetParam().options) +
                                  " " + shellQuoted(path)));
    return path;
  }
  mediatest::TempFolder tmp;
};

TEST_P(DecoderClips, TellsTheFacts) {
  Decoder d;
  ASSERT_TRUE(d.open(make()));
  EXPECT_NEAR(d.facts().duration, 2.0, 0.05);
  EXPECT_EQ(d.facts().width, 320);
  EXPECT_EQ(d.facts().height, 240);
  EXPECT_TRUE(d.facts().hasVideo);
  EXPECT_FALSE(d.facts().hasAudio);
  // Opening reads the facts only, and no frame is decoded yet.
  EXPECT_FALSE(d.hasFrame());
}

TEST_P(DecoderClips, DecodesEveryFrameInOrderFromTimeZero) {
  Decoder d;
  ASSERT_TRUE(d.open(make()));
  int frames = 0;
  double last = -1;
  while (d.readFrame()) {
    if (frames == 0) {
      EXPECT_NEAR(d.frameTime(), 0.0, 1e-6);
    }
    // Times must rise strictly in display order, even for the clip with reordered B-frames.
    EXPECT_GT(d.frameTime(), last);
    last = d.frameTime();
    ++frames;
  }
  EXPECT_EQ(frames, GetParam().frames);
  // The last frame stays after the loop, so its time plus its duration ends at 2 s.
  EXPECT_NEAR(d.frameTime() + d.frameDuration(), 2.0, 1e-3);
  EXPECT_TRUE(d.hasFrame()) << "the last frame stays after the end";
}

TEST_P(DecoderClips, SeeksToTheFrameOnScreenAndMatchesFfmpeg) {
  std::string path = make();
  Decoder d;
  ASSERT_TRUE(d.open(path));
  const double rate = GetParam().frames / 2.0;
  for (double at : {1.0, 0.0, 1.5, 0.3}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(d.seek(at));
    // The frame on screen at time t is floor(t * rate), and the 1e-9 keeps a product just under a
    // whole number from dropping a frame. At 25 per second, 1.5 s gives frame 37 at 1.48 s.
    int index = int(std::floor(at * rate + 1e-9));
    EXPECT_NEAR(d.frameTime(), index / rate, 1e-3);
    std::vector<std::uint8_t> ours(320 * 240 * 4);
    ASSERT_TRUE(d.draw(ours.data(), 320, 240, 320 * 4, video::Sampling::Bilinear));
    // The fourth byte of every pixel must be opaque.
    for (std::size_t i = 3; i < ours.size(); i += 4) ASSERT_EQ(ours[i], 255) << "pixel " << i / 4;
    std::vector<std::uint8_t> theirs = mediatest::ffmpegDecode(tmp, path, "bgr0", index);
    ASSERT_EQ(theirs.size(), ours.size());
    auto diff = mediatest::compare(ours.data(), 320 * 4, 4, theirs.data(), 320 * 4, 4, 320, 240);
    // Small differences from the conversion to BGR are allowed: a mean under 1 and no channel off
    // by more than 4.
    EXPECT_LT(diff.mean, 1.0);
    EXPECT_LE(diff.max, 4);
  }
}

TEST_P(DecoderClips, SeekPastTheEndKeepsTheLastFrame) {
  Decoder d;
  ASSERT_TRUE(d.open(make()));
  // A time far past the end succeeds and lands on the last frame, after which nothing is left to
  // read.
  ASSERT_TRUE(d.seek(60));
  EXPECT_NEAR(d.frameTime() + d.frameDuration(), 2.0, 1e-3);
  EXPECT_FALSE(d.readFrame());
  ASSERT_TRUE(d.seek(0));
  EXPECT_NEAR(d.frameTime(), 0.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderClips, ::testing::ValuesIn(kClips),
                         [](const auto& info) {
                           // Drops the leading "x." and turns dots into underscores, so
                           // x.bframes.m1v becomes bframes_m1v, because gtest names allow only
                           // letters, digits and underscores.
                           std::string name = std::string(info.param.name).substr(2);
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

class DecoderFiles : public ::testing::Test {
 protected:
  mediatest::TempFolder tmp;
};

TEST_F(DecoderFiles, RefusesWhatHoldsNoVideo) {
  std::string text = tmp.file("notes.mpg");
  mediatest::writeText(text, "This is a plain text file and no video at all.\n");
  std::string audio = tmp.file("tone.mpg");
  ASSERT_TRUE(mediatest::ffmpeg("-f lavfi -i sine=duration=1 -c:a mp2 " + shellQuoted(audio)));
  // Text with a video extension, an audio-only file and a missing file must all be refused, and
  // every later call must fail.
  for (const std::string& path : {text, audio, tmp.file("missing.mpg")}) {
    SCOPED_TRACE(path);
    Decoder d;
    EXPECT_FALSE(d.open(path));
    EXPECT_FALSE(d.isOpen());
    EXPECT_FALSE(d.readFrame());
    EXPECT_FALSE(d.seek(1));
    std::uint8_t pixel[4];
    EXPECT_FALSE(d.draw(pixel, 1, 1, 4, video::Sampling::Point));
  }
}

TEST_F(DecoderFiles, TellsTheSoundTrack) {
  std::string path = tmp.file("both.avi");
  ASSERT_TRUE(mediatest::ffmpeg("-f lavfi -i testsrc2=size=64x48:rate=10 -f lavfi -i sine=sample_rate=22050 -t 1 -ac 2 "
                                "-c:v mpeg4 -c:a pcm_s16le " +
                                shellQuoted(path)));
  Decoder d;
  ASSERT_TRUE(d.open(path));
  EXPECT_TRUE(d.facts().hasAudio);
  EXPECT_EQ(d.facts().sampleRate, 22050);
  EXPECT_EQ(d.facts().channels, 2);
  int frames = 0;
  while (d.readFrame()) ++frames;
  // 1 s at 10 per second gives 10 frames, and sound packets add none.
  EXPECT_EQ(frames, 10);
}

TEST_F(DecoderFiles, WritesBottomUpBitmapsWithPaddedRows) {
  // 3 x 2 pixels, each row followed by 4 bytes the writer must skip.
  const std::uint8_t bgrx[2][16] = {{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 99, 99, 99, 99},
                                    {10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0, 99, 99, 99, 99}};
  std::string path = tmp.file("small.bmp");
  ASSERT_TRUE(video::writeBmp24(path, &bgrx[0][0], 3, 2, 16));
  std::vector<std::uint8_t> f = mediatest::readAll(path);
  // Each 3-pixel row is 9 bytes padded to 12, a multiple of 4, so the file is 14 + 40 + 2 x 12 =
  // 78 bytes.
  ASSERT_EQ(f.size(), 14u + 40u + 2 * 12);
  auto u32 = [&](int at) { return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | std::uint32_t(f[at + 3]) << 24; };
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  // Offsets 2, 10, 18, 22 and 28 hold the file size, the start of the pixel data, the width, the
  // height and the bits per pixel. A positive height means bottom-up rows.
  EXPECT_EQ(u32(2), f.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(f[28], 24);
  // The second source row comes first. The X byte and the 4 skipped bytes are gone and 3 zero
  // padding bytes are added.
  const std::vector<std::uint8_t> rows = {10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0,
                                          1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 54, f.end()), rows);
  EXPECT_FALSE(video::writeBmp24(tmp.file("no/such/folder.bmp"), &bgrx[0][0], 3, 2, 16));
  // A stride of 8 is below 3 x 4 bytes, so the call is refused and no file is left behind.
  EXPECT_FALSE(video::writeBmp24(tmp.file("narrow.bmp"), &bgrx[0][0], 3, 2, 8));
  EXPECT_FALSE(std::filesystem::exists(tmp.file("narrow.bmp")));
}

}  // namespace
