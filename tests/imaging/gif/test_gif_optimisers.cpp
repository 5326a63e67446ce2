// The animation edits: palette cut, frame cropping and the transparency pass, and the
// promise behind the cropping: the animation looks the same, frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "imaging/common/ProgressIndicator.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFExt.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores every progress call in order, 'M' for SetMax and 'V' for SetValue, so a test can compare
// the exact sequence; a two-frame pass, for example, records {M,2},{V,1},{V,2},{V,0}.
class RecordingProgress : public ProgressIndicator {
 public:
  void SetMax(std::int32_t max) override { calls.push_back({'M', max}); }
  void SetValue(std::int32_t value) override { calls.push_back({'V', value}); }
  std::vector<std::pair<char, std::int32_t>> calls;
};

// The green channel 255 - i differs for each index from 0 to 255, so every palette entry is a
// distinct colour and a test can tell where an entry moved after renumbering.
RGBQUAD Colour(int i) { return RGBQUAD{std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7 + 1), 0}; }

// Copies a tightly packed Width x Height byte vector into the image row by row, since rows are
// BytesPerScanline apart; the padding bytes after each row are left as they were. The vector must
// hold at least Width * Height bytes.
void SetPixels(cDIB& image, const Bytes& pixels) {
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(image.lpBits() + std::size_t(y) * std::size_t(image.BytesPerScanline()),
                pixels.data() + std::size_t(y) * std::size_t(image.Width()), std::size_t(image.Width()));
}

// Reads back only the Width pixel bytes of each row and skips the padding, so comparisons with the
// vectors given to SetPixels ignore the padding.
Bytes Pixels(const cDIB& image) {
  Bytes out;
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* row = image.lpBits() + std::size_t(y) * std::size_t(image.BytesPerScanline());
    out.insert(out.end(), row, row + image.Width());
  }
  return out;
}

// Frames of w x h at (0, 0) sharing a global palette of `entries` colours, each with
// that palette as its own table copy, the way the frame import builds them.
void Build(cGIF& gif, int w, int h, int entries, const std::vector<Bytes>& frames) {
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(std::int16_t(entries));
  // All 256 entries are written and those past `entries` are zeroed, so after a palette cut a test
  // can expect zeros past the new end.
  for (int i = 0; i < 256; ++i) gif.lpGlobalPalette()[i] = i < entries ? Colour(i) : RGBQUAD{};
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // Frames are numbered from 1, so vector element k becomes frame k + 1.
    const auto n = std::int16_t(k + 1);
    ASSERT_TRUE(gif.FrameInsert(n, std::int16_t(w), std::int16_t(h)));
    GIFFrame& f = *gif.Frame(n);
    std::memcpy(f.LocalPalette.data(), gif.lpGlobalPalette(), sizeof f.LocalPalette);
    f.LocalPaletteEntries = std::int16_t(entries);
    // Delays run 10, 11, 12 and so on, which is why merged delays in the tests read as sums such
    // as 10 + 11.
    f.Delay = std::int16_t(10 + k);
    // Every frame starts with disposal 3; the tests check whether the optimiser rewrites it to 1
    // or keeps it.
    f.DisposalMethod = 3;
    SetPixels(*f.DIBXOR, frames[k]);
    gif.FrameMask(n, 0);
  }
}

// The mask has one bit per pixel, most significant bit first: pixel x is in byte x / 8 at bit 7 -
// x % 8, so x = 10 reads byte 1, bit 5. Only the Width bits of each row are tested, not the row
// padding.
bool AnyMaskBit(const cDIB& mask) {
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      if ((mask.lpBits()[std::size_t(y) * std::size_t(mask.BytesPerScanline()) + std::size_t(x / 8)] >> (7 - x % 8)) &
          1)
        return true;
  return false;
}

// ---- OptimizePalette ----

TEST(GifOptimizePalette, KeepsTheUsedEntriesInTheirOrder) {
  // 40 of 216 entries in use, scattered and out of order in the pixels.
  Bytes pixels;
  // Because 37 and 40 share no factor, (i * 37) % 40 visits 0 to 39 once each in scrambled order,
  // so every entry 3, 8, ..., 198 is used exactly once; i = 1 gives 37 * 5 + 3 = 188.
  for (int i = 0; i < 40; ++i) pixels.push_back(std::uint8_t((i * 37) % 40 * 5 + 3));
  cGIF gif;
  Build(gif, 8, 5, 216, {pixels});
  RecordingProgress progress;
  // 216 entries minus the 40 in use leaves 176 removed.
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 176);
  ASSERT_EQ(gif.GlobalPaletteEntries(), 40);
  // The kept entries stay in ascending old-index order, so new entry j holds old entry 5j + 3.
  for (int j = 0; j < 40; ++j) EXPECT_EQ(gif.lpGlobalPalette()[j], Colour(j * 5 + 3)) << j;
  EXPECT_EQ(gif.lpGlobalPalette()[40], RGBQUAD{});
  Bytes expected;
  // Old index p becomes (p - 3) / 5; for example 188 becomes 37.
  for (std::uint8_t p : pixels) expected.push_back(std::uint8_t((p - 3) / 5));
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), expected);
  EXPECT_EQ(gif.LocalPaletteEntries(1), 40);
  EXPECT_FALSE(gif.LocalPaletteUsed(1));
  // The frame's own table copy is renumbered too even though it is flagged unused; its last kept
  // entry is old 198.
  EXPECT_EQ(gif.lpLocalPalette(1)[39], Colour(198));
  std::vector<std::uint8_t> table;
  gif.FrameDIBXOR(1)->GetPalette(table);
  // 1024 bytes is the full 256-entry table of 4-byte RGBQUADs, so the image palette must match the
  // new global table everywhere, including the zeroed tail.
  EXPECT_EQ(std::memcmp(table.data(), gif.lpGlobalPalette(), 1024), 0);
  // The maximum is twice the frame count, so a single frame gives maximum 2 and values 1 and 2,
  // followed by a closing 0.
  const std::vector<std::pair<char, std::int32_t>> calls = {{'M', 2}, {'V', 1}, {'V', 2}, {'V', 0}};
  EXPECT_EQ(progress.calls, calls);
}

// Only index 7 is used, yet the table keeps two entries: 7 becomes 0 and old entry 0 fills the
// second place, so 16 - 2 = 14 are removed.
TEST(GifOptimizePalette, OneEntryUsedGivesTwo) {
  cGIF gif;
  Build(gif, 3, 2, 16, {Bytes(6, 7)});
  RecordingProgress progress;
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 14);
  EXPECT_EQ(gif.GlobalPaletteEntries(), 2);
  EXPECT_EQ(gif.lpGlobalPalette()[0], Colour(7));
  EXPECT_EQ(gif.lpGlobalPalette()[1], Colour(0));
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), Bytes(6, 0));
}

TEST(GifOptimizePalette, EveryEntryUsedChangesNothing) {
  Bytes pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  cGIF gif;
  Build(gif, 4, 2, 4, {pixels});
  RecordingProgress progress;
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 0);
  EXPECT_EQ(gif.GlobalPaletteEntries(), 4);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), pixels);
}

// With no global table in use nothing is renumbered, and the progress gets only SetMax(2), with no
// values and no closing 0.
TEST(GifOptimizePalette, WithoutGlobalPaletteNothingChanges) {
  cGIF gif;
  Build(gif, 2, 1, 8, {Bytes{1, 1}});
  gif.GlobalPaletteExists(false);
  RecordingProgress progress;
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 0);
  EXPECT_EQ(gif.GlobalPaletteEntries(), 8);
  EXPECT_EQ(progress.calls, (std::vector<std::pair<char, std::int32_t>>{{'M', 2}}));
}

// Frame 2 uses its own table, so its pixels 6 and 7 are not counted and stay unchanged; only 1 and
// 2 of frame 1 are kept, 8 - 2 = 6 are removed, and frame 1 becomes 0, 1.
TEST(GifOptimizePalette, FramesWithTheirOwnTableAreLeftAlone) {
  cGIF gif;
  Build(gif, 2, 1, 8, {Bytes{1, 2}, Bytes{6, 7}});
  gif.LocalPaletteUsed(2, true);
  RecordingProgress progress;
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 6);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), (Bytes{0, 1}));
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(2)), (Bytes{6, 7}));
  EXPECT_EQ(gif.LocalPaletteEntries(2), 8);
}

TEST(GifOptimizePalette, UnusedTransparentIndexMakesNoRealColourTransparent) {
  // Pixels use 3 and 5; the transparent index 9 appears nowhere. It keeps a place of
  // its own: the old-to-new table would otherwise send it to 0, the colour of 3.
  cGIF gif;
  Build(gif, 4, 1, 16, {Bytes{3, 5, 5, 3}});
  gif.FrameUseTransparentColor(1, true);
  gif.FrameTransparentColorIndex(1, 9);
  gif.FrameMask(1, 9);
  RecordingProgress progress;
  // The kept set is {3, 5, 9}, so 16 - 3 = 13 are removed and 3, 5, 9 become 0, 1, 2.
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 13);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), (Bytes{0, 1, 1, 0}));
  EXPECT_EQ(gif.FrameTransparentColorIndex(1), 2);
  EXPECT_EQ(gif.lpGlobalPalette()[2], Colour(9));
  // No pixel shows the new transparent index 2, so the rebuilt mask must stay empty.
  EXPECT_FALSE(AnyMaskBit(*gif.FrameDIBAND(1)));
}

TEST(GifOptimizePalette, RowPaddingIsNotCountedAsPixels) {
  // Width 5: three bytes of padding per row, all 0, and no pixel of index 0.
  cGIF gif;
  Build(gif, 5, 3, 4, {Bytes(15, 2)});
  RecordingProgress progress;
  // If the zero padding were counted, index 0 would be kept and would come first in the table;
  // instead only 2 is kept, padded out with old entry 0, and 4 - 2 = 2 are removed.
  EXPECT_EQ(mGIFExt::OptimizePalette(gif, progress), 2);
  EXPECT_EQ(gif.lpGlobalPalette()[0], Colour(2));
  EXPECT_EQ(gif.lpGlobalPalette()[1], Colour(0));  // the second of a one-colour table
}

// ---- OptimizeFrames ----

Bytes Noise(int w, int h, int colours, unsigned seed) {
  // A fixed seed makes the noise repeatable, so the same arguments give the same bytes, each below
  // `colours`; the refusal test rebuilds its expected pixels this way.
  std::mt19937 r(seed);
  Bytes p(std::size_t(w) * std::size_t(h));
  for (auto& v : p) v = std::uint8_t(r() % unsigned(colours));
  return p;
}

TEST(GifOptimizeFrames, IdenticalFrameIsRemovedAndItsDelayAdded) {
  const Bytes a = Noise(6, 4, 8, 1);
  cGIF gif;
  Build(gif, 6, 4, 8, {a, a});
  RecordingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 1);
  EXPECT_EQ(gif.FrameDelay(1), 10 + 11);
  EXPECT_EQ(gif.FrameDisposalMethod(1), 1);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), a);
  // The single pass reports only the value 2 before the closing 0.
  const std::vector<std::pair<char, std::int32_t>> calls = {{'M', 2}, {'V', 2}, {'V', 0}};
  EXPECT_EQ(progress.calls, calls);
}

// Runs of repeated frames, all taken out in one pass: each run's delays go to the frame
// before it that stays.
TEST(GifOptimizeFrames, RunsOfRepeatsGiveTheirDelaysToTheFrameBefore) {
  const Bytes a = Noise(5, 3, 8, 1), b = Noise(5, 3, 8, 2), c = Noise(5, 3, 8, 3);
  cGIF gif;
  Build(gif, 5, 3, 8, {a, a, b, b, b, c, a, a});  // delays 10 to 17
  RecordingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 4);
  // Frames a,a,b,b,b,c,a,a have delays 10 to 17; the last two a frames repeat each other but not
  // frame 1, so they stay as a separate run: 21, 39, 15, 33.
  const std::vector<int> delays{10 + 11, 12 + 13 + 14, 15, 16 + 17};
  for (std::int16_t n = 1; n <= 4; ++n) EXPECT_EQ(gif.FrameDelay(n), delays[std::size_t(n) - 1]) << n;
}

TEST(GifOptimizeFrames, MergedDelaysStopAt32767) {
  const Bytes a = Noise(3, 3, 4, 2);
  cGIF gif;
  Build(gif, 3, 3, 4, {a, a, a});
  gif.FrameDelay(1, 30000);
  gif.FrameDelay(2, 2000);
  gif.FrameDelay(3, 1000);
  RecordingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 1);
  // 30000 + 2000 + 1000 = 33000 is clamped to the 16-bit maximum of 32767.
  EXPECT_EQ(gif.FrameDelay(1), 32767);
}

TEST(GifOptimizeFrames, OnePixelChangeBecomesAOnePixelFrame) {
  const Bytes a = Noise(30, 25, 16, 3);
  Bytes b = a;
  // Adding 1 modulo 16 guarantees the pixel at column 10, row 20 differs from frame 1.
  b[20 * 30 + 10] = std::uint8_t((a[20 * 30 + 10] + 1) % 16);
  cGIF gif;
  Build(gif, 30, 25, 16, {a, b});
  RecordingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 2);
  EXPECT_EQ(gif.FrameDIBXOR(1)->Width(), 30);  // frame 1 stays whole
  EXPECT_EQ(gif.FrameDisposalMethod(1), 1);
  EXPECT_EQ(gif.FrameDIBXOR(2)->Width(), 1);
  EXPECT_EQ(gif.FrameDIBXOR(2)->Height(), 1);
  EXPECT_EQ(gif.FrameDIBAND(2)->Width(), 1);
  EXPECT_EQ(gif.FrameLeft(2), 10);
  EXPECT_EQ(gif.FrameTop(2), 20);
  EXPECT_EQ(gif.FrameDisposalMethod(2), 1);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(2)), Bytes{b[20 * 30 + 10]});
}

TEST(GifOptimizeFrames, TransparentFramesKeepTheirOpaquePixels) {
  Bytes a(20 * 8, 0), b(20 * 8, 0);
  for (int y = 3; y <= 4; ++y)
    for (int x = 5; x <= 9; ++x) a[std::size_t(y * 20 + x)] = std::uint8_t(1 + x % 3);
  b[7 * 20 + 19] = 2;
  cGIF gif;
  Build(gif, 20, 8, 4, {a, b});
  RecordingProgress progress;
  mGIFExt::SetTransparency(gif, true, 0, progress);
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 2);
  const cDIB& first = *gif.FrameDIBXOR(1);
  // Frame 1 is cropped to the bounding box of its opaque pixels, 5 x 2 at (5, 3), while frame 2
  // shrinks to its single opaque pixel at (19, 7).
  EXPECT_EQ(first.Width(), 5);
  EXPECT_EQ(first.Height(), 2);
  EXPECT_EQ(gif.FrameLeft(1), 5);
  EXPECT_EQ(gif.FrameTop(1), 3);
  EXPECT_EQ(gif.FrameDisposalMethod(1), 3);
  EXPECT_EQ(Pixels(first), (Bytes{3, 1, 2, 3, 1, 3, 1, 2, 3, 1}));
  EXPECT_EQ(gif.FrameLeft(2), 19);
  EXPECT_EQ(gif.FrameTop(2), 7);
  EXPECT_EQ(gif.FrameDisposalMethod(2), 3);
}

TEST(GifOptimizeFrames, AllTransparentFirstFrameStaysAsOneTransparentPixel) {
  const Bytes clear(12, 0);
  Bytes b = clear;
  // Index 5 of a 4-wide frame is column 1, row 1, which becomes the offset of the last frame.
  b[5] = 3;
  cGIF gif;
  Build(gif, 4, 3, 4, {clear, clear, b});
  RecordingProgress progress;
  mGIFExt::SetTransparency(gif, true, 0, progress);
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 2);
  // A frame with nothing opaque still keeps one transparent pixel, and the second clear frame
  // merges into it.
  EXPECT_EQ(gif.FrameDIBXOR(1)->Width(), 1);
  EXPECT_EQ(gif.FrameDIBXOR(1)->Height(), 1);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), Bytes{0});
  EXPECT_TRUE(gif.FrameUseTransparentColor(1));
  EXPECT_TRUE(AnyMaskBit(*gif.FrameDIBAND(1)));
  EXPECT_EQ(gif.FrameDelay(1), 10 + 11);  // the second, empty, frame merged into it
  EXPECT_EQ(gif.FrameLeft(2), 1);
  EXPECT_EQ(gif.FrameTop(2), 1);
}

TEST(GifOptimizeFrames, RefusesOffsetAndMissizedFrames) {
  for (int variant = 0; variant < 3; ++variant) {
    cGIF gif;
    Build(gif, 5, 4, 4, {Noise(5, 4, 4, 1), Noise(5, 4, 4, 2)});
    // The three variants offset frame 2, offset frame 1, or make the screen wider than the frames;
    // each must be refused before any progress call and with no frame changed.
    if (variant == 0) gif.FrameLeft(2, 4);
    if (variant == 1) gif.FrameTop(1, 1);
    if (variant == 2) gif.ScreenWidth(6);
    RecordingProgress progress;
    EXPECT_FALSE(mGIFExt::OptimizeFrames(gif, progress));
    EXPECT_EQ(gif.FramesCount(), 2);
    EXPECT_EQ(gif.FrameDisposalMethod(1), 3);
    EXPECT_EQ(Pixels(*gif.FrameDIBXOR(2)), Noise(5, 4, 4, 2));
    EXPECT_TRUE(progress.calls.empty());
  }
  cGIF empty;
  RecordingProgress progress;
  EXPECT_FALSE(mGIFExt::OptimizeFrames(empty, progress));
}

TEST(GifOptimizeFrames, OneOpaqueFrameOnlyGetsDisposalOne) {
  const Bytes a = Noise(7, 7, 16, 4);
  cGIF gif;
  Build(gif, 7, 7, 16, {a});
  RecordingProgress progress;
  ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
  ASSERT_EQ(gif.FramesCount(), 1);
  // A lone opaque frame keeps its pixels and only has its disposal changed from 3 to 1.
  EXPECT_EQ(gif.FrameDisposalMethod(1), 1);
  EXPECT_EQ(Pixels(*gif.FrameDIBXOR(1)), a);
}

TEST(GifOptimizeFrames, RowPaddingIsNotComparedOrSearched) {
  // Width 5 leaves three padding bytes per row; garbage there is no change.
  const Bytes a = Noise(5, 4, 4, 5);
  for (bool transparent : {false, true}) {
    cGIF gif;
    Build(gif, 5, 4, 4, {transparent ? Bytes(20, 0) : a, transparent ? Bytes(20, 0) : a});
    RecordingProgress progress;
    if (transparent) mGIFExt::SetTransparency(gif, true, 0, progress);
    cDIB& second = *gif.FrameDIBXOR(2);
    // Bytes 5 to 7 of each row are the padding after the five pixels; they are set to 3 only in
    // frame 2, so the visible pixels still match frame 1 and the frames must merge in both modes.
    for (int y = 0; y < 4; ++y) std::memset(second.lpBits() + y * second.BytesPerScanline() + 5, 3, 3);
    ASSERT_TRUE(mGIFExt::OptimizeFrames(gif, progress));
    EXPECT_EQ(gif.FramesCount(), 1) << transparent;
  }
}

// ---- SetTransparency ----

TEST(GifSetTransparency, SetsEveryFrameAndItsMask) {
  const Bytes a = {5, 1, 5, 2}, b = {0, 5, 5, 5};
  cGIF gif;
  Build(gif, 2, 2, 8, {a, b});
  RecordingProgress progress;
  mGIFExt::SetTransparency(gif, true, 5, progress);
  const std::vector<std::pair<char, std::int32_t>> calls = {{'M', 2}, {'V', 1}, {'V', 2}, {'V', 0}};
  EXPECT_EQ(progress.calls, calls);
  for (std::int16_t n = 1; n <= 2; ++n) {
    EXPECT_TRUE(gif.FrameUseTransparentColor(n));
    EXPECT_EQ(gif.FrameTransparentColorIndex(n), 5);
    const Bytes& p = n == 1 ? a : b;
    const cDIB& mask = *gif.FrameDIBAND(n);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ((mask.lpBits()[y * mask.BytesPerScanline()] >> (7 - x)) & 1, p[std::size_t(y * 2 + x)] == 5);
    std::vector<std::uint8_t> table;
    gif.FrameDIBXOR(n)->GetPalette(table);
    // Bytes 20 to 22 are the colour of entry 5 (5 * 4) in the image palette, which the
    // transparency pass clears to 0.
    EXPECT_EQ(table[20] | table[21] | table[22], 0);
  }
  mGIFExt::SetTransparency(gif, false, 5, progress);
  for (std::int16_t n = 1; n <= 2; ++n) {
    EXPECT_FALSE(gif.FrameUseTransparentColor(n));
    EXPECT_FALSE(AnyMaskBit(*gif.FrameDIBAND(n)));
    std::vector<std::uint8_t> table;
    gif.FrameDIBXOR(n)->GetPalette(table);
    // Turning transparency off restores the image palette from the frame's own table.
    EXPECT_EQ(std::memcmp(table.data(), gif.lpLocalPalette(n), 1024), 0);
  }
}

// ---- the animation looks the same ----

// Each frame as the viewer sees it: drawn with FrameDraw over what the frames before
// left on a 32-bit screen, with their disposal methods.
std::vector<Bytes> Composite(const cGIF& gif) {
  const int w = gif.ScreenWidth(), h = gif.ScreenHeight();
  // A background colour the palette does not contain makes any uncovered or wrongly disposed area
  // show up in the comparison.
  const raster::Color background = raster::rgb(250, 0, 250);
  cDIB screen, saved;
  EXPECT_TRUE(screen.Create(w, h, 32));
  screen.Cls(background);
  std::vector<Bytes> shown;
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) {
    const std::uint8_t disposal = gif.FrameDisposalMethod(n);
    // For disposal 3 the screen is saved before drawing and restored after the capture, so the
    // next frame starts from what was there before.
    if (disposal == 3) screen.CloneTo(saved);
    EXPECT_TRUE(gif.FrameDraw(screen.hdc(), n, 0, 0, 1.0f, false));
    // The frame is captured after drawing and before its disposal is applied.
    shown.emplace_back(screen.lpBits(), screen.lpBits() + screen.Size());
    if (disposal == 3) saved.CloneTo(screen);
    if (disposal == 2) {
      cDIB patch;
      patch.Create(gif.FrameDIBXOR(n)->Width(), gif.FrameDIBXOR(n)->Height(), 32);
      patch.Cls(background);
      // Disposal 2 paints the frame's rectangle with the background colour.
      patch.Stretch(screen.hdc(), gif.FrameLeft(n), gif.FrameTop(n), patch.Width(), patch.Height(), 0, 0, 0, 0,
                    raster::rop::SrcCopy);
    }
  }
  return shown;
}

// A moving block over a still background with a little flicker, some frames repeated.
std::vector<Bytes> Movie(int w, int h, int frames, bool transparentBackground) {
  std::vector<Bytes> out;
  const Bytes still = Noise(w, h, 12, 9);
  for (int k = 0; k < frames; ++k) {
    Bytes p = transparentBackground ? Bytes(std::size_t(w) * std::size_t(h), 0) : still;
    // Frames with k % 3 == 2 copy the previous frame; k is then at least 2, so out.back() exists.
    if (k % 3 != 2) {  // every third frame repeats the one before
      for (int y = 4; y < 12; ++y)
        for (int x = 3 * k; x < 3 * k + 6 && x < w; ++x) p[std::size_t(y * w + x)] = std::uint8_t(12 + (x + y) % 4);
      p[std::size_t((k * 7) % h) * std::size_t(w) + std::size_t((k * 11) % w)] = std::uint8_t(1 + k % 11);
    }
    if (k % 3 == 2) p = out.back();
    out.push_back(std::move(p));
  }
  return out;
}

TEST(GifOptimizeFrames, OptimisedAnimationLooksTheSameFrameByFrame) {
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    // With 9 frames, frames 3, 6 and 9 repeat the frame before them.
    const std::vector<Bytes> movie = Movie(37, 21, 9, transparent);
    cGIF original, optimised;
    Build(original, 37, 21, 16, movie);
    Build(optimised, 37, 21, 16, movie);
    RecordingProgress progress;
    if (transparent) {
      mGIFExt::SetTransparency(original, true, 0, progress);
      mGIFExt::SetTransparency(optimised, true, 0, progress);
    }
    mGIFExt::OptimizePalette(optimised, progress);
    ASSERT_TRUE(mGIFExt::OptimizeFrames(optimised, progress));
    // With transparency only frames with nothing to show go, and this movie has none.
    if (!transparent) {
      // Without transparency the repeated frames must be merged, so fewer frames remain.
      ASSERT_LT(optimised.FramesCount(), original.FramesCount());
    }

    const std::vector<Bytes> before = Composite(original), after = Composite(optimised);
    ASSERT_NE(before.front(), before.back());  // the movie moves
    // A removed frame's time went to the frame before it: compare what is on screen
    // at each hundredth of a second.
    auto timeline = [](const cGIF& gif, const std::vector<Bytes>& shown) {
      std::vector<const Bytes*> t;
      for (std::int16_t n = 1; n <= gif.FramesCount(); ++n)
        for (int i = 0; i < gif.FrameDelay(n); ++i) t.push_back(&shown[std::size_t(n - 1)]);
      return t;
    };
    const auto t0 = timeline(original, before), t1 = timeline(optimised, after);
    // The total running time must be the same before and after optimising.
    ASSERT_EQ(t0.size(), t1.size());
    for (std::size_t i = 0; i < t0.size(); ++i) ASSERT_TRUE(*t0[i] == *t1[i]) << "at hundredth " << i;
  }
}

}  // namespace
