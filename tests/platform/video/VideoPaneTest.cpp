/*
 * Tests VideoPane with clips that the ffmpeg program writes into each test's own temporary folder,
 * measuring the frame on screen and the saved snapshots against FFmpeg's own decode of the same
 * frame. PaneTest builds the QApplication first, then the folder, then the pane, because its
 * members are constructed in declaration order. Its helpers make or open a two-second 320 x 240
 * test pattern and report how far the shown frame is from a reference frame. Parameterised suites
 * run the open, seek and snapshot checks over four formats, and the end-of-play checks over clips
 * whose durations fall inside their last second. The remaining tests cover play, pause, stop, the
 * end position, refused files and letterboxing.
 */
#include "platform/video/VideoPane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <functional>

#include "tests/platform/video/MediaTestSupport.h"

namespace {

using mediatest::shellQuoted;

// Builds one QApplication on the first call and keeps it for the rest of the run. argc and argv
// are static because Qt requires them to stay valid for as long as the application object lives.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test_platform_video";
  static char* argv[] = {name, nullptr};
  static QApplication instance(argc, argv);
  return instance;
}

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()>& done, int ms) {
  // The time is checked only after `done` fails, so a condition that already holds returns true
  // even with `ms` at 0. Each qWait(5) runs the event loop, which lets the pane's timers advance
  // playback between polls; 5000 ms gives about a thousand polls.
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// Starts at -1 so that a call which leaves the value unwritten shows up as -1, which no test
// expects.
double position(VideoPane& pane) {
  double at = -1;
  pane.GetPlayCurTime(at);
  return at;
}

// `name` is the file name, whose extension picks the container ffmpeg writes. `options` holds the
// codec arguments. `rate` is the frame rate stored in the file, so int(rate) is the index of the
// frame at one second.
struct Clip {
  const char* name;
  const char* options;
  double rate;
};

// googletest uses this overload to print a Clip parameter in failure messages.
void PrintTo(const Clip& clip, std::ostream* os) { *os << clip.name; }

// MPEG-1 knows no 10 frames per second, so its clip runs at 25.
const Clip kClips[] = {
    {"x.mpg", "-r 25 -c:v mpeg1video", 25},
    {"x.avi", "-c:v mpeg4", 10},
    {"x.wmv", "-c:v wmv2", 10},
    // A raw stream: no container to tell its duration.
    {"x.m1v", "-r 25 -c:v mpeg1video", 25},
};

// Exists only so its constructor calls app() before the TempFolder and VideoPane members are
// built.
struct WithApplication {
  WithApplication() { app(); }
};

class PaneTest : public ::testing::Test {
 protected:
  // The source runs at 10 fps for 2 s. Options with "-r 25" resample it, so a clip holds 20 or 50
  // frames. EXPECT rather than ASSERT lets the test go on and fail at the open instead.
  std::string makeClip(const Clip& clip) {
    std::string path = tmp.file(clip.name);
    EXPECT_TRUE(mediatest::ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=10 -t 2 " + std::string(clip.options) + " " +
                                  shellQuoted(path)));
    return path;
  }
  // The default clip is the first entry, x.mpg at 25 fps, which PositionStaysAtTheDurationAtTheEnd
  // relies on.
  std::string openClip(const Clip& clip = kClips[0]) {
    std::string path = makeClip(clip);
    EXPECT_NE(pane.OpenFile(QString::fromStdString(path)), 0);
    return path;
  }

  // How far the frame on screen is from FFmpeg's own decode of frame `index`.
  mediatest::Difference offFfmpeg(const std::string& path, int index) {
    // Each call overwrites the same reference.raw in the test folder.
    std::vector<std::uint8_t> theirs = mediatest::ffmpegDecode(tmp, path, "bgr0", index);
    const QImage& ours = pane.frameOnScreen();
    // A size mismatch, including the empty result of a failed ffmpeg run, returns 255 for both
    // mean and max. The caller's checks then fail instead of reading past the reference.
    if (theirs.size() != std::size_t(ours.width()) * ours.height() * 4) return {255, 255};
    return mediatest::compare(ours.constBits(), ours.bytesPerLine(), 4, theirs.data(), ours.width() * 4, 4,
                              ours.width(), ours.height());
  }

  WithApplication application;  // before the pane
  mediatest::TempFolder tmp;
  VideoPane pane;
};

// Every call is made with no file open and must leave the pane usable. The outputs of
// GetFileProperty are preset to 7 and true, so any value it fails to clear shows up; a missing
// file must give 0 and all-zero results.
TEST_F(PaneTest, EveryCallIsHarmlessWithNoFileOpen) {
  pane.SetAspectRatioMode(1);
  pane.Play();
  EXPECT_FALSE(pane.Pause());
  pane.Stop();
  pane.SeekToPos(5);
  EXPECT_EQ(position(pane), 0);
  EXPECT_FALSE(pane.isPlaying());
  std::string bmp = tmp.file("tmp0001.bmp");
  EXPECT_FALSE(pane.CaptureImage(QString::fromStdString(bmp)));
  EXPECT_FALSE(std::filesystem::exists(bmp));
  double duration = 7;
  bool video = true, audio = true;
  std::int32_t w = 7, h = 7, rate = 7, channels = 7;
  EXPECT_EQ(pane.GetFileProperty(QString::fromStdString(tmp.file("none.mpg")), duration, video, audio, w, h, rate,
                                 channels),
            0);
  EXPECT_EQ(duration, 0);
  EXPECT_FALSE(video || audio);
  EXPECT_EQ(w | h | rate | channels, 0);
  pane.resize(100, 80);
  EXPECT_FALSE(pane.grab().isNull());
}

class PaneClips : public PaneTest, public ::testing::WithParamInterface<Clip> {};

// `audio` starts true so the check proves GetFileProperty cleared it. The duration may be off by
// up to 0.05 s, which covers the raw .m1v stream that has no container to state it.
TEST_P(PaneClips, OpensStoppedAtTheStartAndTellsDurationAndSize) {
  std::string path = openClip(GetParam());
  double duration = 0;
  bool video = false, audio = true;
  std::int32_t w = 0, h = 0, rate = 0, channels = 0;
  EXPECT_NE(pane.GetFileProperty(QString::fromStdString(path), duration, video, audio, w, h, rate, channels), 0);
  EXPECT_NEAR(duration, 2.0, 0.05);
  EXPECT_TRUE(video);
  EXPECT_FALSE(audio);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(position(pane), 0);
  EXPECT_FALSE(pane.isPlaying());
  auto diff = offFfmpeg(path, 0);
  EXPECT_LT(diff.mean, 1.0);
}

// The reference index is the frame at one second, for example frame 25 for the 25 fps clips and
// frame 10 for the 10 fps ones. A seek past the end is held near the 2 s duration, and a negative
// seek is held at 0.
TEST_P(PaneClips, SeeksToWholeSecondsAndShowsThatFrame) {
  std::string path = openClip(GetParam());
  pane.SeekToPos(1);
  EXPECT_EQ(position(pane), 1.0);
  auto diff = offFfmpeg(path, int(GetParam().rate));
  EXPECT_LT(diff.mean, 1.0);
  EXPECT_LE(diff.max, 4);
  pane.SeekToPos(99);
  EXPECT_NEAR(position(pane), 2.0, 0.05) << "held within the duration";
  pane.SeekToPos(-3);
  EXPECT_EQ(position(pane), 0);
}

// A 54-byte header (14 for the file, 40 for the info) precedes 320 x 240 x 3 pixel bytes. Each row
// is 960 bytes, already a multiple of 4, so there is no padding. i32 reads little-endian: offset
// 18 is the width, 22 the height (positive means rows run bottom-up), and 28 the bits per pixel.
TEST_P(PaneClips, SnapshotIsA24BitBitmapOfTheFrameOnScreen) {
  std::string path = openClip(GetParam());
  pane.SeekToPos(1);
  std::string bmp = tmp.file("tmp0001.bmp");
  ASSERT_TRUE(pane.CaptureImage(QString::fromStdString(bmp)));
  std::vector<std::uint8_t> file = mediatest::readAll(bmp);
  ASSERT_EQ(file.size(), 54u + 320 * 240 * 3);
  auto i32 = [&](int at) { return std::int32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
  EXPECT_EQ(i32(18), 320);
  EXPECT_EQ(i32(22), 240) << "bottom-up";
  EXPECT_EQ(file[28], 24);
  std::vector<std::uint8_t> theirs = mediatest::ffmpegDecode(tmp, path, "bgr24", int(GetParam().rate));
  ASSERT_EQ(theirs.size(), 320u * 240 * 3);
  // Turn the file's bottom-up rows top-down to compare.
  const std::uint8_t* last = file.data() + 54 + 239 * 320 * 3;
  // Starting at the file's last row with a stride of -960 walks upward, so row y of the walk is
  // picture row y.
  auto diff = mediatest::compare(last, -320 * 3, 3, theirs.data(), 320 * 3, 3, 320, 240);
  EXPECT_LT(diff.mean, 1.0);
  EXPECT_LE(diff.max, 4);
}

// Test names drop the "x." prefix, giving mpg, avi, wmv and m1v.
INSTANTIATE_TEST_SUITE_P(Formats, PaneClips, ::testing::ValuesIn(kClips),
                         [](const auto& info) { return std::string(info.param.name).substr(2); });

// copy() detaches `first` from the pane's image, so a later change to the frame on screen cannot
// change it too.
TEST_F(PaneTest, PlayAdvancesAndPauseHolds) {
  openClip();
  const QImage first = pane.frameOnScreen().copy();
  pane.Play();
  EXPECT_TRUE(pane.isPlaying());
  ASSERT_TRUE(waitUntil([&] { return position(pane) >= 0.5; }, 5000));
  EXPECT_NE(pane.frameOnScreen(), first);
  EXPECT_TRUE(pane.Pause());
  EXPECT_FALSE(pane.isPlaying());
  const double held = position(pane);
  EXPECT_LT(held, 2.0);
  // After 200 ms of running the event loop, a paused pane must report exactly the same position.
  QTest::qWait(200);
  EXPECT_EQ(position(pane), held);
  pane.Play();
  ASSERT_TRUE(waitUntil([&] { return position(pane) >= held + 0.2; }, 5000)) << "resumes where it paused";
}

TEST_F(PaneTest, StopReturnsToTheFirstFrame) {
  openClip();
  const QImage first = pane.frameOnScreen().copy();
  pane.Play();
  ASSERT_TRUE(waitUntil([&] { return position(pane) >= 0.5; }, 5000));
  pane.Stop();
  EXPECT_FALSE(pane.isPlaying());
  EXPECT_EQ(position(pane), 0);
  EXPECT_EQ(pane.frameOnScreen(), first);
  // Waiting 100 ms shows that nothing resumes playback after Stop.
  QTest::qWait(100);
  EXPECT_EQ(position(pane), 0);
}

// The path given to GetFileProperty is the x.mpg that openClip made. From 1.5 s, about 0.5 s of
// clip remains, so playback paced in real time needs at least 450 ms of wall time (50 ms of
// slack). At the end the position must equal the duration exactly and stay there. Play then
// restarts from the beginning.
TEST_F(PaneTest, PositionStaysAtTheDurationAtTheEnd) {
  openClip();
  double duration = 0;
  bool video, audio;
  std::int32_t w, h, rate, channels;
  pane.GetFileProperty(QString::fromStdString(tmp.file("x.mpg")), duration, video, audio, w, h, rate, channels);
  pane.SeekToPos(1.5);
  QElapsedTimer wall;
  wall.start();
  pane.Play();
  ASSERT_TRUE(waitUntil([&] { return !pane.isPlaying(); }, 5000));
  EXPECT_GE(wall.elapsed(), 450) << "paced by the clip's time, not run through";
  EXPECT_EQ(position(pane), duration);
  QTest::qWait(100);
  EXPECT_EQ(position(pane), duration);
  EXPECT_TRUE(pane.atEnd());
  pane.Play();
  EXPECT_LT(position(pane), 0.5) << "plays again from the start";
  EXPECT_TRUE(pane.isPlaying());
  EXPECT_FALSE(pane.atEnd());
}

// Matches the pane's current frame against every decoded frame of the clip.
class PaneEnds : public PaneTest, public ::testing::WithParamInterface<mediatest::EndClip> {
 protected:
  // The index of the clip's frame on screen, -1 when it is none of them.
  int frameShown(const std::vector<std::uint8_t>& frames) {
    const QImage& shown = pane.frameOnScreen();
    return mediatest::matchingFrame(frames, shown.width(), shown.height(), shown.constBits(), shown.bytesPerLine());
  }
};

// The end is the last frame shown to the end of its time, however the duration falls
// within its last whole second.
TEST_P(PaneEnds, AtTheEndOnlyOnceTheLastFrameHasBeenShown) {
  // Each clip's frame count times its frame time gives its duration exactly: 8 x 0.1 s = 0.8 s,
  // and 7 x 0.571 s = 3.997 s at 1000/571 fps.
  const mediatest::EndClip& clip = GetParam();
  const std::string path = tmp.file("end.avi");
  ASSERT_TRUE(mediatest::makeEndClip(clip, path));
  const std::vector<std::uint8_t> frames = mediatest::ffmpegDecode(tmp, path, "bgr0");
  // The decode must hold every frame at 160 x 120 x 4 bytes, for example 8 x 76800 = 614400 bytes.
  ASSERT_EQ(frames.size(), std::size_t(clip.frames) * 160 * 120 * 4);
  ASSERT_NE(pane.OpenFile(QString::fromStdString(path)), 0);
  double duration = 0;
  bool video, audio;
  std::int32_t w, h, rate, channels;
  pane.GetFileProperty(QString::fromStdString(path), duration, video, audio, w, h, rate, channels);
  EXPECT_NEAR(duration, clip.seconds, 1e-6);
  EXPECT_FALSE(pane.atEnd());
  pane.Play();
  bool endedPlaying = false;
  // The comma expression records isPlaying at the first poll where atEnd holds and still returns
  // true. The test can then require that playing had already stopped by the time the end was
  // reported.
  ASSERT_TRUE(waitUntil([&] { return pane.atEnd() && (endedPlaying = pane.isPlaying(), true); }, 60000));
  EXPECT_FALSE(endedPlaying);
  // At the end the last frame, index frames - 1, must be on screen, and after Stop it must be
  // frame 0.
  EXPECT_EQ(frameShown(frames), clip.frames - 1);
  EXPECT_EQ(position(pane), duration);
  pane.Stop();
  EXPECT_FALSE(pane.atEnd());
  EXPECT_EQ(frameShown(frames), 0);
}

INSTANTIATE_TEST_SUITE_P(Durations, PaneEnds, ::testing::ValuesIn(mediatest::kEndClips),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed open must leave the open video and its 1 s position in place. A new pane given the same
// file stays closed, with a null frame.
TEST_F(PaneTest, RefusesATextFileNamedMpgAndKeepsTheOpenVideo) {
  openClip();
  pane.SeekToPos(1);
  std::string text = tmp.file("notes.mpg");
  mediatest::writeText(text, "Not a video, just some words in a file.\n");
  EXPECT_EQ(pane.OpenFile(QString::fromStdString(text)), 0);
  EXPECT_EQ(position(pane), 1.0);
  EXPECT_TRUE(pane.isOpen());
  VideoPane fresh;
  EXPECT_EQ(fresh.OpenFile(QString::fromStdString(text)), 0);
  EXPECT_FALSE(fresh.isOpen());
  EXPECT_TRUE(fresh.frameOnScreen().isNull());
}

// A 320 x 240 picture in 400 x 400 scales by 1.25 to 400 x 300 and is centred with (400 - 300) / 2
// = 50 at the top, so (200, 10) lies in the black band. Mode 0 fills the pane. At 600 x 240 the
// height limits the scale to 1, and the picture is centred at (600 - 320) / 2 = 140.
TEST_F(PaneTest, LetterboxesUnlessToldToStretch) {
  openClip();
  pane.resize(400, 400);
  EXPECT_EQ(pane.pictureRect(), QRect(0, 50, 400, 300));
  QImage shot = pane.grab().toImage();
  EXPECT_EQ(shot.pixelColor(200, 10), QColor(Qt::black));
  EXPECT_NE(shot.pixelColor(200, 200), QColor(Qt::black));
  pane.SetAspectRatioMode(0);
  EXPECT_EQ(pane.pictureRect(), QRect(0, 0, 400, 400));
  pane.SetAspectRatioMode(1);
  pane.resize(600, 240);
  EXPECT_EQ(pane.pictureRect(), QRect(140, 0, 320, 240));
}

}  // namespace
