/*
 * Drives the SwfPlayer widget through its property-style API with movies from ffmpegMovie. The
 * tests cover frame counting and clamping, grabbed pictures compared with the sequential FFmpeg
 * decode, letterboxing over the background colour, timed playback with and without loop, and the
 * static HasFrames check on FFmpeg, hand-made and broken files. The fixture's SetUp makes sure the
 * single QApplication exists before any widget is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "SwfTestSupport.h"
#include "platform/swf/SwfPlayer.h"

namespace {

const char* const kTestsrc = "-f lavfi -i testsrc2=size=160x120:rate=10 -t 2";
const char* const kRed = "-f lavfi -i color=c=0xFF0000:size=160x120:rate=10 -t 1";
// The short 50-frames-per-second movie lets the timed tests see whole passes well within their 10
// s waits. kRed is one flat colour, so letterbox pixels can be checked by tolerance.
const char* const kFast = "-f lavfi -i testsrc2=size=64x48:rate=50 -t 0.4";

QApplication& app() {
  // argc and argv are static because QApplication holds on to them for its lifetime. The
  // application is built once, on the first call.
  static int argc = 1;
  static char name[] = "test_swf_player";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

// The same count as in the core tests, through the player's GotoFrame and FrameNum.
int countByStepping(SwfPlayer& p, int bound) {
  int i = 0;
  p.GotoFrame(i);
  while (p.FrameNum() >= i && i <= bound) p.GotoFrame(++i);
  return i;
}

// Scaling and colour conversion shift the red slightly, so each channel may differ by up to 40.
bool near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class SwfPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { app(); }
  static std::string movie(const char* options) {
    std::string path = swftest::ffmpegMovie(options);
    // EXPECT rather than ASSERT, since the helper returns a value. A failed movie leaves an empty
    // path for the test.
    EXPECT_FALSE(path.empty()) << "FFmpeg could not write the movie";
    return path;
  }
};

TEST_F(SwfPlayerTest, WithoutMovieThereAreNoFrames) {
  SwfPlayer p;
  EXPECT_EQ(p.Movie(), "");
  EXPECT_EQ(p.BackgroundColor(), -1);
  // With no movie the defaults are an empty path, background -1, looping on and frame -1, and a
  // blank path still means no movie.
  EXPECT_TRUE(p.Loop());
  EXPECT_EQ(p.FrameNum(), -1);
  EXPECT_EQ(p.CurrentFrame(), -1);
  EXPECT_EQ(countByStepping(p, 10), 0);
  p.Play();
  p.Movie(" ");
  EXPECT_EQ(p.Movie(), " ");
  EXPECT_EQ(p.FrameNum(), -1);
}

TEST_F(SwfPlayerTest, SteppingCountsTheFramesAndGotoFrameIsClamped) {
  const std::string path = movie(kTestsrc);
  const int n = int(swftest::decodeSequentially(path).size());
  SwfPlayer p;
  p.Movie(QString::fromStdString(path));
  EXPECT_EQ(p.Movie(), QString::fromStdString(path));
  EXPECT_EQ(p.CurrentFrame(), 0);
  EXPECT_EQ(countByStepping(p, n + 10), n);
  p.GotoFrame(-3);
  EXPECT_EQ(p.FrameNum(), 0);
  p.GotoFrame(n + 100);
  EXPECT_EQ(p.FrameNum(), n - 1);
  EXPECT_EQ(p.CurrentFrame(), n - 1);
}

TEST_F(SwfPlayerTest, ShowsTheFrameAskedForAtOneToOne) {
  const std::string path = movie(kTestsrc);
  const std::vector<swftest::RefFrame> ref = swftest::decodeSequentially(path);
  SwfPlayer p;
  p.resize(160, 120);
  p.Movie(QString::fromStdString(path));
  for (int k : {13, 2, 19, 0}) {
    p.GotoFrame(k);
    // On little-endian machines RGB32 stores B, G, R, X like the reference. The 640-byte rows are
    // copied one by one so any line padding is dropped.
    QImage shown = p.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(160, 120));
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 120; ++y) bytes.insert(bytes.end(), shown.constScanLine(y), shown.constScanLine(y) + 640);
    EXPECT_EQ(swftest::maxChannelDifference(160, 120, bytes.data(), ref[k].width, ref[k].height, ref[k].bgrx.data()),
              0)
        << "frame " << k;
  }
}

TEST_F(SwfPlayerTest, PaintsTheMovieLetterboxedOverTheBackgroundColour) {
  SwfPlayer p;
  p.resize(308, 249);
  p.BackgroundColor(0);
  p.Movie(QString::fromStdString(movie(kRed)));
  QImage img = p.grab().toImage();
  // 160 x 120 fitted into 308 x 249 is 308 x 231 from row 9.
  EXPECT_EQ(img.pixelColor(154, 4), QColor(0, 0, 0));
  EXPECT_EQ(img.pixelColor(154, 244), QColor(0, 0, 0));
  EXPECT_TRUE(near(img.pixelColor(154, 124), Qt::red));
  EXPECT_TRUE(near(img.pixelColor(1, 124), Qt::red));
  EXPECT_TRUE(near(img.pixelColor(154, 10), Qt::red));

  // The colour is read as 0xRRGGBB, so 0x0000FF is blue. Rows 80 and 170 fall outside the
  // picture's rows 87 to 161.
  p.BackgroundColor(0x0000FF);
  p.resize(100, 249);  // 100 x 75 from row 87
  img = p.grab().toImage();
  EXPECT_EQ(img.pixelColor(50, 80), QColor(0, 0, 255));
  EXPECT_EQ(img.pixelColor(50, 170), QColor(0, 0, 255));
  EXPECT_TRUE(near(img.pixelColor(50, 124), Qt::red));
  EXPECT_EQ(p.BackgroundColor(), 0x0000FF);

  // A blank path drops the movie and leaves only the background.
  p.Movie(" ");
  EXPECT_EQ(p.grab().toImage().pixelColor(50, 124), QColor(0, 0, 255));
}

TEST_F(SwfPlayerTest, LoopPlaysOnAfterTheLastFrameAndStopPlayHalts) {
  SwfPlayer p;
  p.Movie(QString::fromStdString(movie(kFast)));
  p.Loop(true);
  EXPECT_TRUE(p.Loop());
  p.GotoFrame(5);
  p.Play();
  // A wrap shows as the frame number going down. Waiting further until frame 2 proves that play
  // goes on after it.
  int last = p.CurrentFrame();
  bool wrapped = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        int now = p.CurrentFrame();
        wrapped = wrapped || now < last;
        last = now;
        return wrapped && now >= 2;
      },
      10000));
  p.StopPlay();
  const int held = p.CurrentFrame();
  // After StopPlay the frame must hold through several frame intervals.
  QTest::qWait(150);
  EXPECT_EQ(p.CurrentFrame(), held);
}

TEST_F(SwfPlayerTest, WithoutLoopPlayingStopsOnTheLastFrame) {
  const std::string path = movie(kFast);
  const int n = int(swftest::decodeSequentially(path).size());
  SwfPlayer p;
  p.Movie(QString::fromStdString(path));
  p.Loop(false);
  EXPECT_FALSE(p.Loop());
  p.Play();
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.CurrentFrame() == n - 1; }, 10000));
  QTest::qWait(150);
  EXPECT_EQ(p.CurrentFrame(), n - 1);
  // Play on the last frame with looping off must not move.
  p.Play();
  QTest::qWait(100);
  EXPECT_EQ(p.FrameNum(), n - 1);
}

TEST_F(SwfPlayerTest, StopThenRewindReturnsToFrameZero) {
  SwfPlayer p;
  p.Movie(QString::fromStdString(movie(kFast)));
  p.Play();
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.CurrentFrame() >= 2; }, 10000));
  p.Stop();
  // Rewind after Stop shows frame 0, and the player stays stopped.
  p.Rewind();
  EXPECT_EQ(p.CurrentFrame(), 0);
  QTest::qWait(100);
  EXPECT_EQ(p.CurrentFrame(), 0);
}

TEST_F(SwfPlayerTest, TheMovieIsHeldInMemoryOnceSet) {
  const std::string copy = swftest::processTempDir().file("held.swf");
  std::filesystem::copy_file(movie(kTestsrc), copy, std::filesystem::copy_options::overwrite_existing);
  SwfPlayer p;
  p.resize(160, 120);
  p.Movie(QString::fromStdString(copy));
  // Deleting the file proves the movie was read into memory when it was set.
  ASSERT_TRUE(std::filesystem::remove(copy));
  p.GotoFrame(7);
  EXPECT_EQ(p.FrameNum(), 7);
  EXPECT_FALSE(p.grab().toImage().isNull());
  p.Movie(QString::fromStdString(copy));
  EXPECT_EQ(p.FrameNum(), -1) << "a missing file leaves no movie";
}

TEST_F(SwfPlayerTest, HasFramesOnlyWhereTheMovieWouldHaveAFrame) {
  using swftest::addTag;
  const std::vector<std::uint8_t> ffmpeg = swftest::readBytes(movie(kTestsrc));
  std::vector<std::uint8_t> oneFrame = swftest::header(32, 24, 10);
  addTag(oneFrame, 1, {}, false);
  std::vector<std::uint8_t> claimsFive = swftest::header(32, 24, 10);
  // The header's last two bytes are the frame count. It claims 5, but no ShowFrame follows.
  claimsFive[claimsFive.size() - 2] = 5;  // the header's frame count
  addTag(claimsFive, 9, {0, 0, 0}, false);
  std::vector<std::uint8_t> afterTheEnd = claimsFive;
  // Tag 0 is End, so the ShowFrame after it must not count.
  addTag(afterTheEnd, 0, {}, false);
  addTag(afterTheEnd, 1, {}, false);
  std::vector<std::uint8_t> cutShowFrame = swftest::header(32, 24, 10);
  cutShowFrame.push_back(0x40);  // the first byte of a ShowFrame tag
  const std::string text = "this is text, not a movie\n";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool frames;
  };
  const Case cases[] = {
      {"FFmpeg's movie", ffmpeg, true},
      {"the same movie compressed", swftest::compressSwf(ffmpeg), true},
      {"a header and one ShowFrame", oneFrame, true},
      {"one ShowFrame, compressed", swftest::compressSwf(oneFrame), true},
      {"a header alone", swftest::header(32, 24, 10), false},
      {"a header that claims five frames, and no ShowFrame", claimsFive, false},
      {"a ShowFrame after the End tag", afterTheEnd, false},
      {"a ShowFrame tag cut short", cutShowFrame, false},
      {"a frameless header, compressed", swftest::compressSwf(claimsFive), false},
      {"text", {text.begin(), text.end()}, false},
      {"an empty file", {}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file. The static check and a loaded player must agree on whether
    // there are frames.
    const std::string path = swftest::processTempDir().file("frames-" + std::to_string(n++) + ".swf");
    swftest::writeBytes(path, c.bytes);
    const QString file = QString::fromStdString(path);
    EXPECT_EQ(SwfPlayer::HasFrames(file), c.frames);
    SwfPlayer p;
    p.Movie(file);
    EXPECT_EQ(p.FrameNum() >= 0, c.frames) << "the player itself";
  }
  EXPECT_FALSE(SwfPlayer::HasFrames(QString::fromStdString(swftest::processTempDir().file("missing.swf"))));
  EXPECT_FALSE(SwfPlayer::HasFrames(" "));
}

}  // namespace
