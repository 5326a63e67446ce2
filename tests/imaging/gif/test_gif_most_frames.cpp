// An animation of 32767 frames, the most that 16-bit frame numbers address: every pass
// over the frames (save, the transparency pass, both optimisers) reaches the last frame
// and stops there. The frames are 1 x 1 so that the whole suite takes seconds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/common/ProgressIndicator.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFExt.h"
#include "tests/imaging/gif/gif_model_compare.h"
#include "tests/imaging/gif/reader_test_support.h"
#include "writer_test_support.h"

namespace {

constexpr int kMostFrames = 32767;

// Remembers what the operations report: the maximum, the last value before the final 0
// and how many values were set.
class CountingProgress : public ProgressIndicator {
 public:
  void SetMax(std::int32_t max) override { Max = max; }
  void SetValue(std::int32_t value) override {
    if (value != 0) Highest = std::max(Highest, value);
    Last = value;
    ++Values;
  }
  std::int32_t Max = -1, Highest = 0, Last = -1, Values = 0;
};

RGBQUAD Colour(int i) { return RGBQUAD{std::uint8_t(40 * i), std::uint8_t(255 - 40 * i), std::uint8_t(7 * i), 0}; }

std::uint8_t Pixel(const cGIF& gif, int n) { return gif.FrameDIBXOR(std::int16_t(n))->lpBits()[0]; }

// 32767 frames of one pixel over a global table of `entries` colours; frame k shows
// pixels[k % 2], so that no frame repeats the one before it.
std::unique_ptr<cGIF> MostFrames(int entries, const std::uint8_t (&pixels)[2]) {
  auto gif = std::make_unique<cGIF>();
  gif->GlobalPaletteExists(true);
  gif->GlobalPaletteEntries(std::int16_t(entries));
  for (int i = 0; i < entries; ++i) gif->lpGlobalPalette()[i] = Colour(i);
  for (int k = 1; k <= kMostFrames; ++k) {
    const auto n = std::int16_t(k);
    if (!gif->FrameInsert(n, 1, 1)) {
      ADD_FAILURE() << "frame " << k << " not inserted";
      return gif;
    }
    GIFFrame& f = *gif->Frame(n);
    std::memcpy(f.LocalPalette.data(), gif->lpGlobalPalette(), sizeof f.LocalPalette);
    f.LocalPaletteEntries = std::int16_t(entries);
    f.Delay = std::int16_t(k % 100);
    f.DIBXOR->lpBits()[0] = pixels[k % 2];
  }
  EXPECT_EQ(gif->FramesCount(), kMostFrames);
  EXPECT_FALSE(gif->FrameInsert(std::int16_t(kMostFrames), 1, 1)) << "the list is full";
  return gif;
}

TEST(GifMostFrames, SaveWritesEveryFrameOnce) {
  auto gif = MostFrames(2, {0, 1});
  giftest::TempDir dir;
  const std::string file = dir.file("most.gif");
  ASSERT_TRUE(gif->Save(file));
  const gifread::Bytes bytes = giftest::ReadFile(file);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0x3B);

  const auto ref = gifread::GiflibDecodeImageByImage(bytes);
  ASSERT_TRUE(ref.has_value()) << "giflib refuses the file";
  ASSERT_EQ(ref->frames.size(), std::size_t(kMostFrames));
  EXPECT_EQ(ref->frames.back().pixels, gifread::Bytes{1});
  EXPECT_EQ(ref->frames[kMostFrames - 2].pixels, gifread::Bytes{0});

  cGIF back;
  ASSERT_TRUE(back.LoadFromStream(bytes));
  EXPECT_EQ(gifread::CompareRoundTrip(*gif, back), "");
}

TEST(GifMostFrames, SetTransparencyReachesTheLastFrame) {
  auto gif = MostFrames(2, {0, 1});
  CountingProgress progress;
  mGIFExt::SetTransparency(*gif, true, 1, progress);
  EXPECT_EQ(progress.Max, kMostFrames);
  EXPECT_EQ(progress.Highest, kMostFrames);
  EXPECT_EQ(progress.Last, 0);
  EXPECT_EQ(progress.Values, kMostFrames + 1);
  for (int n : {1, 2, kMostFrames - 1, kMostFrames}) {
    EXPECT_TRUE(gif->FrameUseTransparentColor(std::int16_t(n))) << n;
    EXPECT_EQ(gif->FrameTransparentColorIndex(std::int16_t(n)), 1) << n;
    // Frame n shows pixel n % 2: the odd frames are all transparent.
    EXPECT_EQ(gif->FrameDIBAND(std::int16_t(n))->lpBits()[0] >> 7, n % 2) << n;
  }
}

TEST(GifMostFrames, OptimizePaletteRenumbersTheLastFrame) {
  auto gif = MostFrames(4, {1, 3});
  CountingProgress progress;
  EXPECT_EQ(mGIFExt::OptimizePalette(*gif, progress), 2);
  EXPECT_EQ(progress.Max, 2 * kMostFrames);
  EXPECT_EQ(progress.Highest, 2 * kMostFrames);
  EXPECT_EQ(progress.Last, 0);
  EXPECT_EQ(gif->GlobalPaletteEntries(), 2);
  EXPECT_EQ(gif->lpGlobalPalette()[1], Colour(3));
  for (int n : {1, 2, kMostFrames - 1, kMostFrames}) {
    EXPECT_EQ(Pixel(*gif, n), n % 2) << n;
    EXPECT_EQ(gif->LocalPaletteEntries(std::int16_t(n)), 2) << n;
  }
}

TEST(GifMostFrames, OptimizeFramesCropsUpToTheLastFrame) {
  // Without transparency frames 2 to the last are compared with the frame before; with a
  // transparent colour that no pixel shows every frame keeps its one pixel.
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    auto gif = MostFrames(4, {0, 1});
    CountingProgress progress;
    if (transparent) mGIFExt::SetTransparency(*gif, true, 3, progress);
    progress = CountingProgress{};
    ASSERT_TRUE(mGIFExt::OptimizeFrames(*gif, progress));
    EXPECT_EQ(progress.Max, kMostFrames);
    EXPECT_EQ(progress.Highest, kMostFrames);
    EXPECT_EQ(progress.Last, 0);
    ASSERT_EQ(gif->FramesCount(), kMostFrames) << "no frame repeats the one before";
    for (int n : {2, kMostFrames - 1, kMostFrames}) {
      const auto k = std::int16_t(n);
      EXPECT_EQ(gif->FrameDisposalMethod(k), transparent ? 3 : 1) << n;
      EXPECT_EQ(gif->FrameDIBXOR(k)->Width(), 1) << n;
      EXPECT_EQ(Pixel(*gif, n), n % 2) << n;
    }
  }
}

TEST(GifMostFrames, OptimizeFramesMergesARepeatedLastFrame) {
  auto gif = MostFrames(2, {0, 1});
  gif->FrameDIBXOR(kMostFrames)->lpBits()[0] = Pixel(*gif, kMostFrames - 1);
  gif->FrameDelay(kMostFrames - 1, 20);
  gif->FrameDelay(kMostFrames, 30);
  CountingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(*gif, progress));
  ASSERT_EQ(gif->FramesCount(), kMostFrames - 1);
  EXPECT_EQ(gif->FrameDelay(kMostFrames - 1), 50);
}

}  // namespace
