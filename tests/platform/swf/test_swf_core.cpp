/*
 * Checks the SWF parser, SwfMovie and FrameDecoder against FFmpeg. Three FFmpeg-written movies go
 * through parameterised tests that compare header fields, frame counts, key flags and pictures
 * with decodeSequentially's reference, also after compression, truncation and random corruption. A
 * SwfPlayHead fixture on the first movie checks clamping, decoding only on demand, and looping.
 * Hand-made movies from header and addTag probe parser edge cases, and small tables check H.263
 * key detection, fitInside and the availability switch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "SwfTestSupport.h"
#include "platform/swf/SwfAvailable.h"
#include "platform/swf/SwfMovie.h"

using swftest::RefFrame;

namespace {

// One FFmpeg movie with the codec, stage and rate the parser must report for it. The name also
// labels the test and the compressed copy.
struct MovieCase {
  const char* name;
  const char* options;
  swf::VideoCodec codec;
  int width, height;
  double rate;
};

// swf_road draws at 320x240 and 25 per second but writes 160x120 at 15, so its expected values are
// those of the output.
const MovieCase kMovies[] = {
    {"testsrc2", "-f lavfi -i testsrc2=size=160x120:rate=10 -t 2", swf::VideoCodec::Flv1, 160, 120, 10},
    // The options the SWF conversion passes, with sound beside the pictures.
    {"swf_road",
     "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 "
     "-b 500000 -r 15 -s 160x120 -aspect 4:3 -ab 64000 -ar 22050 -ac 1 -vol 100",
     swf::VideoCodec::Flv1, 160, 120, 15},
    {"mjpeg", "-f lavfi -i testsrc2=size=96x64:rate=10 -t 1 -c:v mjpeg", swf::VideoCodec::Jpeg, 96, 64, 10},
};

// The converter's count: step with GotoFrame until FrameNum falls behind. The bound
// only keeps a broken player from hanging the test.
int countByStepping(swf::SwfMovie& m, int bound) {
  // Each pass moves one frame further. gotoFrame clamps, so once i passes the last frame the shown
  // frame falls below i and i equals the count. Without a movie the frame is -1 and the count 0,
  // and the result never exceeds bound + 1.
  int i = 0;
  m.gotoFrame(i);
  while (m.currentFrame() >= i && i <= bound) m.gotoFrame(++i);
  return i;
}

int differenceTo(const swf::Picture* pic, const RefFrame& ref) {
  // Returning -2 for a missing picture keeps that case apart from -1 (the sizes differ) and 0
  // (identical).
  if (!pic) return -2;
  return swftest::maxChannelDifference(pic->width, pic->height, pic->bgrx.data(), ref.width, ref.height,
                                       ref.bgrx.data());
}

bool samePicture(const swf::Picture* a, const swf::Picture* b) {
  return a && b && a->width == b->width && a->height == b->height && a->bgrx == b->bgrx;
}

class SwfMovies : public ::testing::TestWithParam<MovieCase> {
 protected:
  void SetUp() override {
    path_ = swftest::ffmpegMovie(GetParam().options);
    ASSERT_FALSE(path_.empty()) << "FFmpeg could not write the movie";
    // Every test compares against this sequential decode, and some need more than two frames.
    ref_ = swftest::decodeSequentially(path_);
    ASSERT_GT(ref_.size(), 2u);
  }
  int n() const { return int(ref_.size()); }

  std::string path_;
  std::vector<RefFrame> ref_;
};

TEST_P(SwfMovies, HeaderAndCountAreThoseFfmpegWrote) {
  std::optional<swf::SwfFile> f = swf::readSwfFile(path_);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->compressed);
  EXPECT_EQ(f->frameCount(), n());
  EXPECT_EQ(f->codec, GetParam().codec);
  EXPECT_EQ(f->stageWidth, GetParam().width);
  EXPECT_EQ(f->stageHeight, GetParam().height);
  EXPECT_DOUBLE_EQ(f->frameRate, GetParam().rate);
  ASSERT_EQ(int(f->videoTags.size()), n());
  for (int k = 0; k < n(); ++k) EXPECT_EQ(f->videoTags[k].key, ref_[k].key) << "picture " << k;
}

TEST_P(SwfMovies, CountingByGotoFrameEndsAtTheFrameCount) {
  swf::SwfMovie m;
  ASSERT_TRUE(m.load(path_));
  EXPECT_EQ(countByStepping(m, n() + 10), n());
  // The last gotoFrame(n) was clamped, which leaves the play head on n - 1.
  EXPECT_EQ(m.currentFrame(), n() - 1);
}

TEST_P(SwfMovies, AnyFrameInAnyOrderShowsTheSequentialPicture) {
  swf::SwfMovie m;
  ASSERT_TRUE(m.load(path_));
  std::vector<int> order;
  // The order runs backwards, then in strides of 7 modulo n, then forwards. The strides cover
  // every frame when n shares no factor with 7 (n = 20 gives 0, 7, 14, 1, ...). Each seek must
  // reproduce the sequential picture exactly.
  for (int k = n() - 1; k >= 0; --k) order.push_back(k);
  for (int k = 0; k < n(); ++k) order.push_back(k * 7 % n());
  for (int k = 0; k < n(); ++k) order.push_back(k);
  for (int k : order) {
    m.gotoFrame(k);
    EXPECT_EQ(differenceTo(m.picture(), ref_[k]), 0) << "frame " << k;
  }
}

TEST_P(SwfMovies, CompressedCopyHoldsTheSameMovie) {
  // One file per movie name keeps the parameterised cases from overwriting each other.
  const std::string cws = swftest::processTempDir().file(std::string("cws-") + GetParam().name + ".swf");
  swftest::writeBytes(cws, swftest::compressSwf(swftest::readBytes(path_)));
  swf::SwfMovie plain, packed;
  ASSERT_TRUE(plain.load(path_));
  ASSERT_TRUE(packed.load(cws));
  EXPECT_TRUE(packed.file()->compressed);
  EXPECT_EQ(packed.frameCount(), n());
  for (int k = 0; k < n(); ++k) {
    plain.gotoFrame(k);
    packed.gotoFrame(k);
    EXPECT_TRUE(samePicture(plain.picture(), packed.picture())) << "frame " << k;
  }
}

// Cut anywhere, a movie counts only the frames it wholly holds, and those frames still
// show their pictures.
TEST_P(SwfMovies, TruncatedFileNeverOvercounts) {
  const std::vector<std::uint8_t> full = swftest::readBytes(path_);
  int previous = 0;
  // The step gives about a hundred cut points from 0 to the full size. As the cut grows, the count
  // may only rise and may never pass the reference count.
  const std::size_t step = full.size() / 97 + 1;
  for (std::size_t cut = 0; cut <= full.size(); cut += step) {
    std::vector<std::uint8_t> part(full.begin(), full.begin() + cut);
    std::optional<swf::SwfFile> f = swf::parseSwf(part);
    int count = f ? f->frameCount() : 0;
    EXPECT_LE(count, n()) << "cut at " << cut;
    EXPECT_GE(count, previous) << "cut at " << cut;
    previous = count;
  }
  // FFmpeg ends each frame with its ShowFrame tag and the file with a 2-byte End tag.
  struct Tail {
    std::size_t dropped;
    int missing;
  } tails[] = {{0, 0}, {2, 0}, {4, 1}, {5, 1}, {40, 1}};
  for (const Tail& t : tails) {
    const std::string cutPath = swftest::processTempDir().file("cut.swf");
    // writeBytes truncates, so every case can reuse cut.swf.
    swftest::writeBytes(cutPath, {full.begin(), full.end() - t.dropped});
    swf::SwfMovie m;
    ASSERT_TRUE(m.load(cutPath));
    int count = countByStepping(m, n() + 10);
    EXPECT_EQ(count, n() - t.missing) << t.dropped << " bytes cut off";
    m.gotoFrame(count - 1);
    // The last frame still counted must show its exact reference picture.
    EXPECT_EQ(differenceTo(m.picture(), ref_[count - 1]), 0) << t.dropped << " bytes cut off";
  }
}

TEST_P(SwfMovies, TruncatedCompressedFileNeverOvercounts) {
  const std::vector<std::uint8_t> packed = swftest::compressSwf(swftest::readBytes(path_));
  // Cut inside its checksum, the stream has given all its data.
  std::optional<swf::SwfFile> f = swf::parseSwf({packed.begin(), packed.end() - 1});
  EXPECT_EQ(f ? f->frameCount() : 0, n());
  // A 12-byte cut keeps only the header and 4 bytes of zlib stream. Every cut must lose at least
  // one frame.
  for (std::size_t cut : {packed.size() * 3 / 4, packed.size() / 2, std::size_t(12)}) {
    f = swf::parseSwf({packed.begin(), packed.begin() + cut});
    EXPECT_LT(f ? f->frameCount() : 0, n()) << "cut at " << cut;
  }
}

TEST_P(SwfMovies, CorruptedDataNeitherCrashesNorOvercounts) {
  const std::vector<std::uint8_t> full = swftest::readBytes(path_);
  // The fixed seed makes the corruption the same on every run.
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    std::vector<std::uint8_t> bytes = full;
    // Overwriting starts after the 8-byte header, so the signature and length survive and parsing
    // reaches the tags.
    std::uniform_int_distribution<std::size_t> where(8, bytes.size() - 1);
    for (std::size_t i = 0; i < bytes.size() / 200; ++i) bytes[where(rng)] = std::uint8_t(rng());
    std::optional<swf::SwfFile> f = swf::parseSwf(bytes);
    if (!f) continue;
    // Each ShowFrame takes at least 2 bytes, which bounds the count.
    EXPECT_LE(f->frameCount(), int(bytes.size() / 2));
    swf::FrameDecoder decoder(*f);
    // Decoding every video tag of a damaged file must return without crashing. The pictures
    // themselves are not checked.
    for (int v = 0; v < int(f->videoTags.size()); ++v) decoder.picture(v);
  }
}

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const MovieCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Ffmpeg, SwfMovies, ::testing::ValuesIn(kMovies),
                         [](const auto& info) { return std::string(info.param.name); });

class SwfPlayHead : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are kMovies[0]'s options, so ffmpegMovie returns the file it already wrote.
    path_ = swftest::ffmpegMovie(kMovies[0].options);
    ASSERT_FALSE(path_.empty());
    ASSERT_TRUE(m_.load(path_));
    n_ = m_.frameCount();
    ASSERT_GT(n_, 2);
  }
  std::string path_;
  swf::SwfMovie m_;
  int n_ = 0;
};

TEST_F(SwfPlayHead, GotoFrameIsClamped) {
  struct {
    int asked, shown;
  } cases[] = {{0, 0}, {3, 3}, {-1, 0}, {INT_MIN, 0}, {n_ - 1, n_ - 1}, {n_, n_ - 1}, {INT_MAX, n_ - 1}};
  for (const auto& c : cases) {
    m_.gotoFrame(c.asked);
    EXPECT_EQ(m_.currentFrame(), c.shown) << "asked " << c.asked;
  }
}

TEST_F(SwfPlayHead, MovingDecodesNothingAndShowingDecodesFromTheKeyPicture) {
  // Moving alone, even past the end, must decode nothing, because decoding waits for picture().
  for (int i = 0; i < 10000; ++i) m_.gotoFrame(i % (n_ + 3));
  EXPECT_EQ(m_.tagsDecoded(), 0);

  const std::vector<RefFrame> ref = swftest::decodeSequentially(path_);
  // Counts the tags needed to show frame k by walking back to the nearest key picture. A key at 0
  // and k = 3 gives 4, and frame 0 stops the walk even without a key flag.
  auto tagsFromKey = [&](int k) {
    int key = k;
    while (key > 0 && !ref[key].key) --key;
    return k - key + 1;
  };
  std::int64_t before = 0;
  auto show = [&](int k) {
    before = m_.tagsDecoded();
    m_.gotoFrame(k);
    m_.picture();
    return m_.tagsDecoded() - before;
  };
  // The first show decodes from the key picture, and showing the same frame again decodes nothing.
  // Jumping back to 3 starts again from its key, and stepping forward then costs one tag per
  // frame.
  EXPECT_EQ(show(n_ - 1), tagsFromKey(n_ - 1));
  EXPECT_EQ(show(n_ - 1), 0) << "the picture on show is kept";
  EXPECT_EQ(show(3), tagsFromKey(3));
  for (int k = 4; k < n_; ++k) EXPECT_EQ(show(k), 1) << "playing forward, frame " << k;
}

TEST_F(SwfPlayHead, LoopDecidesWhatFollowsTheLastFrame) {
  for (bool loop : {true, false}) {
    m_.setLoop(loop);
    m_.gotoFrame(0);
    m_.play();
    // n - 1 advances from frame 0 reach the last frame while still playing, and the next advance
    // depends on the loop flag.
    for (int k = 1; k < n_; ++k) m_.advance();
    EXPECT_EQ(m_.currentFrame(), n_ - 1);
    EXPECT_TRUE(m_.playing());
    m_.advance();
    EXPECT_EQ(m_.currentFrame(), loop ? 0 : n_ - 1) << "loop " << loop;
    EXPECT_EQ(m_.playing(), loop);
    m_.stop();
  }
}

TEST_F(SwfPlayHead, StoppedPlayHeadStaysAndTheIntervalFollowsTheRate) {
  m_.gotoFrame(4);
  // advance without play() leaves the frame where it is. 100 ms is 1000 / 10 frames per second.
  m_.advance();
  EXPECT_EQ(m_.currentFrame(), 4);
  EXPECT_EQ(m_.frameInterval(), 100);
}

TEST(SwfMovieWithoutFile, HasNoFramesAndCountsNone) {
  swf::SwfMovie m;
  // A failed load leaves frame -1, a count of 0, no playing and no picture.
  EXPECT_FALSE(m.load(swftest::processTempDir().file("missing.swf")));
  EXPECT_EQ(m.currentFrame(), -1);
  EXPECT_EQ(countByStepping(m, 10), 0);
  m.play();
  EXPECT_FALSE(m.playing());
  EXPECT_EQ(m.picture(), nullptr);
}

using swftest::addTag;
using swftest::header;

TEST(SwfHandMade, HeaderFieldsAndShowFramesWithoutVideo) {
  std::vector<std::uint8_t> d = header(320, 200, 24);
  // Tag 9's three bytes become the background 0x123456. The 1000 ShowFrames each add a frame with
  // no video, which frameVideo marks -1.
  addTag(d, 9, {0x12, 0x34, 0x56}, false);
  for (int i = 0; i < 1000; ++i) addTag(d, 1, {}, false);
  std::optional<swf::SwfFile> f = swf::parseSwf(d);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->stageWidth, 320);
  EXPECT_EQ(f->stageHeight, 200);
  EXPECT_DOUBLE_EQ(f->frameRate, 24);
  EXPECT_EQ(f->background, 0x123456u);
  EXPECT_EQ(f->frameCount(), 1000);
  EXPECT_EQ(f->codec, swf::VideoCodec::None);
  EXPECT_EQ(f->frameVideo[999], -1);
}

TEST(SwfHandMade, GarbageNeitherCrashesNorOvercounts) {
  // The blobs are an empty file, a cut signature, a header without its stage rectangle, and a
  // rectangle whose 5-bit field (the top of 0xF8, 31) claims more bits than follow. There is also
  // a CWS claiming 0xFFFFFFFF bytes over non-zlib data, and a ZWS signature.
  std::vector<std::vector<std::uint8_t>> blobs = {
      {}, {'F', 'W', 'S'}, {'F', 'W', 'S', 6, 0, 0, 0, 0}, {'F', 'W', 'S', 6, 0, 0, 0, 0, 0xF8, 0xFF},
      {'C', 'W', 'S', 6, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5}, {'Z', 'W', 'S', 13, 0, 0, 0, 0, 0, 0, 0}};
  {
    std::vector<std::uint8_t> d = header(160, 120, 10);
    d.insert(d.end(), {0x7F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});  // a tag longer than the file
    blobs.push_back(d);
  }
  {
    std::vector<std::uint8_t> d = header(160, 120, 10);
    // Tag 60 is followed by five long-form tag-61 tags, each with 300 patterned junk bytes at the
    // end of its body and a ShowFrame after it.
    addTag(d, 60, {1, 0, 5, 0, 160, 0, 120, 0, 0, 2}, false);
    std::vector<std::uint8_t> junk = {1, 0, 0, 0, 0x00, 0x00, 0x84, 0x00};
    for (int i = 0; i < 300; ++i) junk.push_back(std::uint8_t(i * 37));
    for (int i = 0; i < 5; ++i) {
      addTag(d, 61, junk, true);
      addTag(d, 1, {}, false);
    }
    blobs.push_back(d);
  }
  std::mt19937 rng(11);
  // Random bytes of each size behind an FWS or CWS signature, from a fixed seed.
  for (std::size_t size : {9, 30, 500, 20000}) {
    for (const char* sig : {"FWS", "CWS"}) {
      std::vector<std::uint8_t> d(size);
      for (auto& b : d) b = std::uint8_t(rng());
      std::copy(sig, sig + 3, d.begin());
      blobs.push_back(d);
    }
  }
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    std::optional<swf::SwfFile> f = swf::parseSwf(blobs[i]);
    if (!f) continue;
    // The count is bounded by the parsed data, at 2 bytes per ShowFrame.
    EXPECT_LE(f->frameCount(), int(f->data.size() / 2)) << "blob " << i;
    swf::FrameDecoder decoder(*f);
    for (int v = 0; v < int(f->videoTags.size()); ++v) decoder.picture(v);
  }
}

TEST(SwfHandMade, CompressedClaimOfFourGibibytesKeepsTheRealFrames) {
  std::vector<std::uint8_t> d = header(160, 120, 10);
  for (int i = 0; i < 3; ++i) addTag(d, 1, {}, false);
  std::vector<std::uint8_t> c = swftest::compressSwf(d);
  // Bytes 4-7 now claim 4 GiB uncompressed. The parser must go by what the stream actually
  // inflates to: 3 frames and the original length.
  c[4] = c[5] = c[6] = c[7] = 0xFF;
  std::optional<swf::SwfFile> f = swf::parseSwf(c);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->frameCount(), 3);
  EXPECT_EQ(f->data.size(), d.size());
}

TEST(SwfKeyFrames, H263PictureHeaders) {
  // The type is the 2 bits after the 3-bit size code. With size code 6, a fifth byte of 0x20 gives
  // type 1 and 0x40 gives type 2. Only type 0 is key, and short or malformed input never is.
  struct {
    std::vector<std::uint8_t> bytes;
    bool key;
  } cases[] = {
      // start code, version 0, reference 0, size code 6 (160 x 120), then the type
      {{0x00, 0x00, 0x80, 0x03, 0x00, 0x00}, true},
      {{0x00, 0x00, 0x80, 0x03, 0x20, 0x00}, false},
      {{0x00, 0x00, 0x80, 0x03, 0x40, 0x00}, false},
      // size code 0: two 8-bit sizes come before the type
      {{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
      {{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x20, 0x00}, false},
      {{0x00, 0x00, 0x80, 0x00, 0x00}, false},        // ends inside the header
      {{0x00, 0x01, 0x80, 0x03, 0x00, 0x00}, false},  // no start code
      {{0x00, 0x00, 0x88, 0x03, 0x00, 0x00}, false},  // unknown header version
      {{}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(swf::flv1IsKeyFrame(cases[i].bytes), cases[i].key) << "case " << i;
}

TEST(SwfLayout, FitInsideKeepsTheAspectAndCentres) {
  // A Box is x, y, width and height. 160x120 in 308x249 scales by min(1.925, 2.075) to 308x231 at
  // y = (249 - 231) / 2 = 9. 120x160 becomes 187x249 at x = 60, and any zero size gives an empty
  // Box.
  struct {
    int bw, bh, w, h;
    swf::Box box;
  } cases[] = {
      {308, 249, 160, 120, {0, 9, 308, 231}}, {100, 249, 160, 120, {0, 87, 100, 75}},
      {160, 120, 160, 120, {0, 0, 160, 120}}, {308, 249, 120, 160, {60, 0, 187, 249}},
      {0, 249, 160, 120, {}},                 {308, 249, 0, 120, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(swf::fitInside(c.bw, c.bh, c.w, c.h), c.box) << c.bw << "x" << c.bh;
}

TEST(SwfAvailability, TrueInThisBuildUnlessOverriddenOrSwitchedOff) {
  // An override wins over the build, and nullopt hands the choice back. The environment variable
  // switches the player off only when it is "1", and it is unset at the end for later tests.
  EXPECT_TRUE(swf::swfPlayerAvailable());
  swf::setSwfPlayerAvailableOverride(false);
  EXPECT_FALSE(swf::swfPlayerAvailable());
  swf::setSwfPlayerAvailableOverride(std::nullopt);
  EXPECT_TRUE(swf::swfPlayerAvailable());
  setenv("KESTRAVA_NO_SWF_PLAYER", "1", 1);
  EXPECT_FALSE(swf::swfPlayerAvailable());
  setenv("KESTRAVA_NO_SWF_PLAYER", "0", 1);
  EXPECT_TRUE(swf::swfPlayerAvailable());
  unsetenv("KESTRAVA_NO_SWF_PLAYER");
}

}  // namespace
