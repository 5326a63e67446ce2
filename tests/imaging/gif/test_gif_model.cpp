// The animated-GIF model: frame list, out-of-range numbers, screen fields, masks and
// masked drawing.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/gif/cGIF.h"
#include "writer_test_support.h"

namespace {

using giftest::SpreadPalette;

// Marks frame k with delay 100 * k so that the order of the list can be read back.
void Fill(cGIF& gif, int frames) {
  // Each k equals the current count plus one, so every insertion appends. Frame k is (10 + k) x
  // (20 + k) with delay 100 * k, so a list of delays shows the frame order.
  for (int k = 1; k <= frames; ++k) {
    ASSERT_TRUE(gif.FrameInsert(std::int16_t(k), std::int16_t(10 + k), std::int16_t(20 + k)));
    gif.FrameDelay(std::int16_t(k), std::int16_t(100 * k));
  }
}

// Reads delays for frames 1 to FramesCount in list order. A frame freshly inserted by a test has
// delay 0, which is how the insertion cases mark it.
std::vector<int> Delays(const cGIF& gif) {
  std::vector<int> v;
  for (int k = 1; k <= gif.FramesCount(); ++k) v.push_back(gif.FrameDelay(std::int16_t(k)));
  return v;
}

// In the 1-bit mask the leftmost pixel of each byte is bit 7. For example, x = 10 reads byte 1 of
// the row, shifted right by 7 - 2 = 5.
bool MaskBit(const cDIB& mask, int x, int y) {
  return (mask.lpBits()[std::size_t(y) * mask.BytesPerScanline() + x / 8] >> (7 - x % 8)) & 1;
}

// GetPalette gives four bytes per entry; entry i's bytes are taken in order into the four RGBQUAD
// fields.
RGBQUAD PaletteEntry(const cDIB& dib, int i) {
  std::vector<std::uint8_t> pal;
  dib.GetPalette(pal);
  return RGBQUAD{pal[4 * std::size_t(i)], pal[4 * std::size_t(i) + 1], pal[4 * std::size_t(i) + 2],
                 pal[4 * std::size_t(i) + 3]};
}

// Every field of record k must read zero or false, and so must all 256 local table entries. ASSERT
// inside the loop stops at the first nonzero entry instead of reporting up to 256 failures.
void ExpectBlankRecord(const cGIF& gif, std::int16_t k) {
  EXPECT_EQ(gif.FrameLeft(k), 0);
  EXPECT_EQ(gif.FrameTop(k), 0);
  EXPECT_EQ(gif.FrameDelay(k), 0);
  EXPECT_FALSE(gif.FrameInterlaced(k));
  EXPECT_FALSE(gif.FrameUseTransparentColor(k));
  EXPECT_EQ(gif.FrameTransparentColorIndex(k), 0);
  EXPECT_EQ(gif.FrameDisposalMethod(k), 0);
  EXPECT_FALSE(gif.FrameUserInput(k));
  EXPECT_FALSE(gif.LocalPaletteUsed(k));
  EXPECT_FALSE(gif.LocalPaletteSorted(k));
  EXPECT_EQ(gif.LocalPaletteEntries(k), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(gif.LocalPaletteRGBEntry(k, std::uint8_t(i)), 0u) << i;
}

// A fresh object has not even a record 1: setters on it return false, and getters give 0 or null.
// After Destroy, record 1 exists but is blank.
TEST(GIFModel, NewObjectHasNoRecords) {
  cGIF gif;
  EXPECT_EQ(gif.FramesCount(), 0);
  EXPECT_FALSE(gif.FrameValid(1));
  EXPECT_EQ(gif.FrameDIBXOR(1), nullptr);
  EXPECT_EQ(gif.Frame(1), nullptr);
  EXPECT_EQ(gif.lpLocalPalette(1), nullptr);
  EXPECT_EQ(gif.FrameDelay(1), 0);
  EXPECT_FALSE(gif.FrameDelay(1, 5));
  EXPECT_FALSE(gif.FrameLeft(1, 5));
  EXPECT_FALSE(gif.FrameRemove(1));
  EXPECT_FALSE(gif.FrameMoveDown(1));
  EXPECT_FALSE(gif.FrameMask(1, 0));
}

// Destroy drops both frames but leaves record 1 valid, blank and without images. Of the global
// fields only the flag that a global table exists survives. The aspect then reads 0.234375, which
// is (0 + 15) / 64 for a stored byte of 0. Masking, drawing and removal still refuse the blank
// record.
TEST(GIFModel, DestroyLeavesOneBlankRecord) {
  cGIF gif;
  Fill(gif, 2);
  gif.FrameLeft(1, 7);
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(16);
  gif.GlobalPaletteSorted(true);
  gif.AnimationLoops(3);
  gif.lpGlobalPalette()[4].red = 9;
  gif.ScreenBackgroundColorIndex(4);
  gif.ScreenPixelAspectRatio(1.0f);
  gif.Destroy();
  EXPECT_EQ(gif.FramesCount(), 0);
  ASSERT_TRUE(gif.FrameValid(1));
  EXPECT_FALSE(gif.FrameValid(2));
  ExpectBlankRecord(gif, 1);
  EXPECT_EQ(gif.FrameDIBXOR(1), nullptr);
  EXPECT_EQ(gif.FrameDIBAND(1), nullptr);
  EXPECT_TRUE(gif.GlobalPaletteExists());  // kept
  EXPECT_EQ(gif.GlobalPaletteEntries(), 0);
  EXPECT_FALSE(gif.GlobalPaletteSorted());
  EXPECT_EQ(gif.AnimationLoops(), 0);
  EXPECT_EQ(gif.GlobalPaletteRGBEntry(4), 0u);
  EXPECT_EQ(gif.ScreenWidth(), 0);
  EXPECT_EQ(gif.ScreenBackgroundColorIndex(), 0);
  EXPECT_FLOAT_EQ(gif.ScreenPixelAspectRatio(), 0.234375f);
  EXPECT_FALSE(gif.FrameMask(1, 0));
  EXPECT_FALSE(gif.FrameDraw(nullptr, 1, 0, 0, 1.0f, false));
  EXPECT_FALSE(gif.FrameRemove(1));
}

// Insertion at 1..count goes before that frame, and at count + 1 or beyond it appends. A number of
// 0 or less is refused unless the list is empty, in which case it appends. Every new frame is 4 x
// 3 at 8 bits per pixel.
TEST(GIFModel, FrameInsertPositions) {
  struct Case {
    const char* what;
    int before;
    std::int16_t at;
    bool ok;
    std::vector<int> after;  // delays; 0 marks the new frame
  };
  const Case cases[] = {
      {"past the end appends", 2, 5, true, {100, 200, 0}},
      {"at count + 1 appends", 2, 3, true, {100, 200, 0}},
      {"at 1 shifts the rest down", 2, 1, true, {0, 100, 200}},
      {"inside", 3, 2, true, {100, 0, 200, 300}},
      {"at the last frame", 3, 3, true, {100, 200, 0, 300}},
      {"0 on a filled list changes nothing", 2, 0, false, {100, 200}},
      {"negative on a filled list changes nothing", 2, -4, false, {100, 200}},
      {"0 on an empty list appends", 0, 0, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cGIF gif;
    Fill(gif, c.before);
    // A refused insertion must leave frame 1's image object in place, not merely the delays.
    const cDIB* oldFirst = c.before ? gif.FrameDIBXOR(1) : nullptr;
    EXPECT_EQ(gif.FrameInsert(c.at, 4, 3), c.ok);
    EXPECT_EQ(Delays(gif), c.after);
    // No record may linger past the new end of the list.
    EXPECT_FALSE(gif.FrameValid(std::int16_t(c.after.size() + 1)));
    if (!c.ok) {
      EXPECT_EQ(gif.FrameDIBXOR(1), oldFirst);
    }
    for (std::size_t k = 0; k < c.after.size(); ++k) {
      if (c.after[k] != 0) continue;
      const cDIB* img = gif.FrameDIBXOR(std::int16_t(k + 1));
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->Width(), 4);
      EXPECT_EQ(img->BPP(), 8);
    }
  }
}

// A new frame gets a zeroed 8-bit image and a zeroed 1-bit mask of the same size. The mask's
// palette is black then white, and image palette entry 7 is all zero.
TEST(GIFModel, NewFrameIsBlank) {
  cGIF gif;
  ASSERT_TRUE(gif.FrameInsert(1, 5, 3));
  ExpectBlankRecord(gif, 1);
  const cDIB& img = *gif.FrameDIBXOR(1);
  const cDIB& mask = *gif.FrameDIBAND(1);
  EXPECT_EQ(img.BPP(), 8);
  EXPECT_EQ(mask.BPP(), 1);
  EXPECT_EQ(mask.Width(), 5);
  EXPECT_EQ(mask.Height(), 3);
  for (int i = 0; i < img.Size(); ++i) ASSERT_EQ(img.lpBits()[i], 0);
  for (int i = 0; i < mask.Size(); ++i) ASSERT_EQ(mask.lpBits()[i], 0);
  EXPECT_EQ(PaletteEntry(mask, 0), (RGBQUAD{0, 0, 0, 0}));
  EXPECT_EQ(PaletteEntry(mask, 1), (RGBQUAD{255, 255, 255, 0}));
  EXPECT_EQ(PaletteEntry(img, 7), (RGBQUAD{0, 0, 0, 0}));
}

// After Destroy, setters write into blank record 1, and lpLocalPalette(1) points into it. An
// insertion there must start from zero rather than keep those values.
TEST(GIFModel, AppendedRecordCarriesNothingFromTheBlankOne) {
  cGIF gif;
  gif.Destroy();
  gif.FrameDelay(1, 77);
  gif.FrameUseTransparentColor(1, true);
  gif.lpLocalPalette(1)[3].green = 5;
  ASSERT_TRUE(gif.FrameInsert(1, 2, 2));
  EXPECT_EQ(gif.FramesCount(), 1);
  ExpectBlankRecord(gif, 1);
}

// A width or height of 0 or less is refused and leaves the list as it was. On a fresh object the
// refused first insertion does not set the screen size either.
TEST(GIFModel, FrameOfNoPixelsIsRefused) {
  cGIF gif;
  Fill(gif, 1);
  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}}) {
    EXPECT_FALSE(gif.FrameInsert(2, std::int16_t(w), std::int16_t(h)));
    EXPECT_EQ(gif.FramesCount(), 1);
    EXPECT_FALSE(gif.FrameValid(2));
  }
  cGIF fresh;
  EXPECT_FALSE(fresh.FrameInsert(1, 0, 0));
  EXPECT_EQ(fresh.ScreenWidth(), 0);
}

// Only the first insertion sets the screen size; a larger second frame does not grow it. After
// Destroy, the next insertion sets it again.
TEST(GIFModel, FirstInsertionSetsTheScreen) {
  cGIF gif;
  ASSERT_TRUE(gif.FrameInsert(1, 30, 20));
  ASSERT_TRUE(gif.FrameInsert(2, 50, 60));
  EXPECT_EQ(gif.ScreenWidth(), 30);
  EXPECT_EQ(gif.ScreenHeight(), 20);
  gif.Destroy();
  ASSERT_TRUE(gif.FrameInsert(1, 50, 60));
  EXPECT_EQ(gif.ScreenWidth(), 50);
  EXPECT_EQ(gif.ScreenHeight(), 60);
}

// Moving up swaps a frame with the one before it, and moving down swaps it with the one after;
// moves past either end are refused. Removing the only frame leaves blank record 1 without an
// image, and a second removal fails because the count is 0.
TEST(GIFModel, RemoveAndMove) {
  struct Case {
    const char* what;
    int frames;
    std::function<bool(cGIF&)> act;
    bool ok;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"remove the only frame", 1, [](cGIF& g) { return g.FrameRemove(1); }, true, {}},
      {"remove frame 2 of 3", 3, [](cGIF& g) { return g.FrameRemove(2); }, true, {100, 300}},
      {"remove 0", 2, [](cGIF& g) { return g.FrameRemove(0); }, false, {100, 200}},
      {"remove count + 1", 2, [](cGIF& g) { return g.FrameRemove(3); }, false, {100, 200}},
      {"move up 2", 3, [](cGIF& g) { return g.FrameMoveUp(2); }, true, {200, 100, 300}},
      {"move down 2", 3, [](cGIF& g) { return g.FrameMoveDown(2); }, true, {100, 300, 200}},
      {"move up 1", 3, [](cGIF& g) { return g.FrameMoveUp(1); }, false, {100, 200, 300}},
      {"move down the last", 3, [](cGIF& g) { return g.FrameMoveDown(3); }, false, {100, 200, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cGIF gif;
    Fill(gif, c.frames);
    EXPECT_EQ(c.act(gif), c.ok);
    EXPECT_EQ(Delays(gif), c.after);
  }
  cGIF gif;
  Fill(gif, 1);
  ASSERT_TRUE(gif.FrameRemove(1));
  EXPECT_TRUE(gif.FrameValid(1));
  ExpectBlankRecord(gif, 1);
  EXPECT_EQ(gif.FrameDIBXOR(1), nullptr);
  EXPECT_FALSE(gif.FrameRemove(1));
}

// A move swaps entire records: the image pointer, the local table and the offsets all travel. A
// width of 12 is frame 2's 10 + 2.
TEST(GIFModel, MovesTakeTheWholeRecord) {
  cGIF gif;
  Fill(gif, 2);
  cDIB* second = gif.FrameDIBXOR(2);
  gif.lpLocalPalette(2)[0].red = 42;
  gif.FrameTop(2, 9);
  ASSERT_TRUE(gif.FrameMoveUp(2));
  EXPECT_EQ(gif.FrameDIBXOR(1), second);
  EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 0), 42u);
  EXPECT_EQ(gif.FrameTop(1), 9);
  EXPECT_EQ(gif.FrameDIBXOR(1)->Width(), 12);
}

// Numbers 0, negative, past the count and INT16_MIN all give 0 or null from getters and false from
// setters. Afterwards the list is checked to be untouched.
TEST(GIFModel, OutOfRangeFrameNumbers) {
  cGIF gif;
  Fill(gif, 2);
  for (const std::int16_t k : {std::int16_t(0), std::int16_t(-1), std::int16_t(7), std::int16_t(INT16_MIN)}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(gif.FrameValid(k));
    EXPECT_EQ(gif.FrameDelay(k), 0);
    EXPECT_FALSE(gif.FrameDelay(k, 3));
    EXPECT_FALSE(gif.FrameTransparentColorIndex(k, 3));
    EXPECT_FALSE(gif.LocalPaletteEntries(k, 3));
    EXPECT_EQ(gif.FrameDIBAND(k), nullptr);
    EXPECT_EQ(gif.LocalPaletteRGBEntry(k, 0), 0u);
    EXPECT_FALSE(gif.FrameMask(k, 0));
    EXPECT_FALSE(gif.FrameDraw(nullptr, k, 0, 0, 1.0f, false));
  }
  EXPECT_EQ(Delays(gif), (std::vector<int>{100, 200}));
}

// Setters keep raw values with no range check: disposal 9, 300 table entries and a negative left
// offset. Switching the local table on does not adjust its entry count.
TEST(GIFModel, SettersStoreWhatTheyAreGiven) {
  cGIF gif;
  Fill(gif, 1);
  EXPECT_TRUE(gif.FrameTransparentColorIndex(1, 200));
  EXPECT_EQ(gif.FrameTransparentColorIndex(1), 200);
  // Index 200 reads back as 200, not as a negative sign-extended byte.
  EXPECT_EQ(gif.Frame(1)->TransparentColorIndex, 200);  // zero-extended
  EXPECT_TRUE(gif.FrameDisposalMethod(1, 9));
  EXPECT_EQ(gif.FrameDisposalMethod(1), 9);
  EXPECT_TRUE(gif.LocalPaletteEntries(1, 300));
  EXPECT_EQ(gif.LocalPaletteEntries(1), 300);
  EXPECT_TRUE(gif.LocalPaletteUsed(1, true));
  EXPECT_EQ(gif.LocalPaletteEntries(1), 300);  // no consistency kept
  EXPECT_TRUE(gif.FrameLeft(1, -5));
  EXPECT_EQ(gif.FrameLeft(1), -5);
}

// The stored byte is ratio * 64 - 15. So 1.0 gives 49, 4.22 gives 270.08 - 15, kept as 255, and
// 0.234375 gives 0. The ratio 4.3 would give 260.2, and 0.2 would give -2.2; these and -1 are
// refused. A refused ratio leaves the byte at 7, set first from 22 / 64.
TEST(GIFModel, PixelAspectRatio) {
  struct Case {
    float value;
    bool ok;
    int stored;
  };
  for (const Case c : {Case{1.0f, true, 49}, Case{4.22f, true, 255}, Case{0.234375f, true, 0}, Case{4.3f, false, 7},
                       Case{0.2f, false, 7}, Case{-1.0f, false, 7}}) {
    SCOPED_TRACE(c.value);
    cGIF gif;
    ASSERT_TRUE(gif.ScreenPixelAspectRatio((7.0f + 15.0f) / 64.0f));
    EXPECT_EQ(gif.ScreenPixelAspectRatio(c.value), c.ok);
    EXPECT_EQ(gif.ScreenRecord().AspectByte, c.stored);
  }
  cGIF gif;
  EXPECT_FLOAT_EQ(gif.ScreenPixelAspectRatio(), 0.234375f);
  gif.ScreenPixelAspectRatio(1.0f);
  EXPECT_FLOAT_EQ(gif.ScreenPixelAspectRatio(), 1.0f);
}

// An entry reads as first field << 16 | second << 8 | third, ignoring the fourth byte, so {0x30,
// 0x20, 0x10, 0x99} gives 0x302010. Global entries read 0 until the global table is marked
// present, but local entries are read whatever the frame's flags say.
TEST(GIFModel, PaletteEntriesAsColours) {
  cGIF gif;
  gif.lpGlobalPalette()[3] = RGBQUAD{0x30, 0x20, 0x10, 0x99};
  EXPECT_EQ(gif.GlobalPaletteRGBEntry(3), 0u);  // no global table
  gif.GlobalPaletteExists(true);
  EXPECT_EQ(gif.GlobalPaletteRGBEntry(3), 0x302010u);
  Fill(gif, 1);
  gif.lpLocalPalette(1)[255] = RGBQUAD{1, 2, 3, 4};
  EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 255), 0x010203u);  // read whatever the flags say
}

// ---- masks ----

class GIFMask : public testing::Test {
 protected:
  // The frame is 11 pixels wide, so each mask row spans two bytes. Its pixels take indices (x + y)
  // % 7, that is 0 to 6. Entry 5 gets a colour of its own with a fourth byte of 7, so the tests
  // can see what masking does to it.
  void SetUp() override {
    ASSERT_TRUE(gif.FrameInsert(1, 11, 3));
    const auto pal = SpreadPalette(16);
    std::copy(pal.begin(), pal.end(), gif.lpLocalPalette(1));
    gif.lpLocalPalette(1)[5] = RGBQUAD{200, 100, 50, 7};
    cDIB& img = *gif.FrameDIBXOR(1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 11; ++x) img.lpBits()[y * img.BytesPerScanline() + x] = std::uint8_t((x + y) % 7);
  }
  cGIF gif;
};

// Filling the mask with 0xFF first proves that FrameMask clears every bit. With transparency off,
// the image palette is the local table unchanged, entry 5 included.
TEST_F(GIFMask, WithoutTransparencyClearsTheMaskAndGivesTheLocalTable) {
  cDIB& mask = *gif.FrameDIBAND(1);
  std::fill(mask.lpBits(), mask.lpBits() + mask.Size(), 0xFF);
  ASSERT_TRUE(gif.FrameMask(1, 5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_FALSE(MaskBit(mask, x, y));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PaletteEntry(*gif.FrameDIBXOR(1), i), gif.lpLocalPalette(1)[i]) << i;
}

// Bits are set exactly where the pixel equals the index passed to FrameMask (5), not the stored
// index 2. Entry 5 of the image palette turns black but keeps its fourth byte, and the frame's own
// table is left as it was.
TEST_F(GIFMask, WithTransparencyMarksExactlyThatIndex) {
  gif.FrameUseTransparentColor(1, true);
  gif.FrameTransparentColorIndex(1, 2);  // the argument counts, not the field
  ASSERT_TRUE(gif.FrameMask(1, 5));
  const cDIB& img = *gif.FrameDIBXOR(1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(MaskBit(*gif.FrameDIBAND(1), x, y), (x + y) % 7 == 5) << x << "," << y;
  EXPECT_EQ(PaletteEntry(img, 5), (RGBQUAD{0, 0, 0, 7}));  // black, fourth byte kept
  EXPECT_EQ(PaletteEntry(img, 2), gif.lpLocalPalette(1)[2]);
  EXPECT_EQ(gif.lpLocalPalette(1)[5], (RGBQUAD{200, 100, 50, 7}));  // the frame's table stays
}

// ---- drawing ----

class GIFDraw : public testing::Test {
 protected:
  // No column colour can equal this: every column has a first component of at least 1 and a middle
  // component of 50.
  static constexpr raster::Color Background = raster::rgb(1, 2, 3);

  // A 100 x 4 frame whose column x has colour (x + 1, 50, 60); index 99 is the
  // transparent one when transparency is asked for.
  void SetUp() override {
    // Frame 1 is inserted first, so it fixes the screen at 150 x 10; that width is the crop edge.
    // Frame 2 is the one drawn.
    ASSERT_TRUE(gif.FrameInsert(1, 150, 10));
    ASSERT_TRUE(gif.FrameInsert(2, 100, 4));
    for (int i = 0; i < 100; ++i) gif.lpLocalPalette(2)[i] = RGBQUAD{60, 50, std::uint8_t(i + 1), 0};
    cDIB& img = *gif.FrameDIBXOR(2);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 100; ++x) img.lpBits()[y * img.BytesPerScanline() + x] = std::uint8_t(x);
    // At 420 pixels, the canvas is wide enough for the doubled drawing, which reaches x = 304.
    ASSERT_TRUE(canvas.Create(420, 20, 32));
    canvas.Cls(Background);
  }

  // Canvas pixels hold four bytes each, with the last colour component first in memory; p[2], p[1]
  // and p[0] rebuild the colour.
  raster::Color At(int x, int y) const {
    const std::uint8_t* p = canvas.lpBits() + std::size_t(y) * canvas.BytesPerScanline() + 4 * std::size_t(x);
    return raster::rgb(p[2], p[1], p[0]);
  }
  // Palette entry x holds (60, 50, x + 1), which draws as rgb(x + 1, 50, 60).
  static raster::Color Column(int x) { return raster::rgb(std::uint8_t(x + 1), 50, 60); }

  cGIF gif;
  cDIB canvas;
};

// The frame is at left 80 and drawn from origin (5, 3), cropped to the 150-pixel screen. Only
// frame columns 0 to 69 fit, landing on x = 85 to 154. Its 4 rows land on y = 3 to 6, so x = 84, x
// = 155, and rows 2 and 7 stay background.
TEST_F(GIFDraw, ScreenCropDrawsOnlyTheColumnsOnTheScreen) {
  gif.FrameLeft(2, 80);
  ASSERT_TRUE(gif.FrameMask(2, 0));
  ASSERT_TRUE(gif.FrameDraw(canvas.hdc(), 2, 5, 3, 1.0f, true));
  EXPECT_EQ(At(84, 4), Background);
  for (int x = 0; x < 70; ++x) ASSERT_EQ(At(85 + x, 4), Column(x)) << x;
  EXPECT_EQ(At(155, 4), Background);
  EXPECT_EQ(At(100, 2), Background);
  EXPECT_EQ(At(100, 7), Background);
}

// At scale 2 the offset 80 becomes 160, so drawing starts at 5 + 160 = 165. The 70 visible columns
// cover 140 pixels, to x = 304, with column d / 2 at pixel 165 + d. The rows double to y = 1 to 8,
// and x = 200 gives d = 35, which is column 17.
TEST_F(GIFDraw, ScaledCropCoversTwiceTheColumnsFromTwiceTheOffset) {
  gif.FrameLeft(2, 80);
  ASSERT_TRUE(gif.FrameMask(2, 0));
  ASSERT_TRUE(gif.FrameDraw(canvas.hdc(), 2, 5, 1, 2.0f, true));
  EXPECT_EQ(At(164, 4), Background);
  for (int d = 0; d < 140; ++d) ASSERT_EQ(At(165 + d, 4), Column(d / 2)) << d;
  EXPECT_EQ(At(305, 4), Background);
  EXPECT_EQ(At(200, 8), Column(17));  // rows 1 .. 8
  EXPECT_EQ(At(200, 9), Background);
}

// A left offset of 150 (the screen width) or 151 puts the whole frame past the crop. The draw
// still reports success but changes no pixel.
TEST_F(GIFDraw, FrameAtOrBeyondTheScreenEdgeDrawsNothing) {
  for (const std::int16_t left : {std::int16_t(150), std::int16_t(151)}) {
    gif.FrameLeft(2, left);
    ASSERT_TRUE(gif.FrameMask(2, 0));
    EXPECT_TRUE(gif.FrameDraw(canvas.hdc(), 2, 0, 0, 1.0f, true));
    for (int x = 0; x < 420; ++x) ASSERT_EQ(At(x, 1), Background) << x;
  }
}

// Without the crop, all 100 columns are drawn at x = 80 to 179, past the 150-pixel screen edge.
TEST_F(GIFDraw, WithoutCropTheWholeFrameIsDrawn) {
  gif.FrameLeft(2, 80);
  ASSERT_TRUE(gif.FrameMask(2, 0));
  ASSERT_TRUE(gif.FrameDraw(canvas.hdc(), 2, 0, 0, 1.0f, false));
  for (int x = 0; x < 100; ++x) ASSERT_EQ(At(80 + x, 0), Column(x)) << x;
}

// Only column 7, the transparent index, keeps the background; x = 100 lies beyond the frame's 100
// columns.
TEST_F(GIFDraw, TransparentPixelsKeepTheDestination) {
  gif.FrameUseTransparentColor(2, true);
  gif.FrameTransparentColorIndex(2, 7);
  ASSERT_TRUE(gif.FrameMask(2, 7));
  ASSERT_TRUE(gif.FrameDraw(canvas.hdc(), 2, 0, 0, 1.0f, false));
  for (int x = 0; x < 100; ++x) ASSERT_EQ(At(x, 2), x == 7 ? Background : Column(x)) << x;
  EXPECT_EQ(At(100, 2), Background);
}

// A frame reduced by hand from a 32-bit picture, drawn back over a background.
TEST(GIFModelFixture, ReducedFrameDrawsItsColoursAndHolesBack) {
  // A 24 x 12 pattern in 16 indices is reduced into frame 1, then the local table is copied in and
  // index 15 is made transparent. The canvas is the frame's size, so each pixel shows either its
  // palette entry or the background.
  const auto pal = SpreadPalette(16);
  const giftest::IndexImage img = giftest::PatternIndices(24, 12, 16, 3);
  cGIF gif;
  giftest::AddReducedFrame(gif, img, pal, 5);
  std::copy(pal.begin(), pal.end(), gif.lpLocalPalette(1));
  gif.FrameUseTransparentColor(1, true);
  gif.FrameTransparentColorIndex(1, 15);
  ASSERT_TRUE(gif.FrameMask(1, 15));
  cDIB canvas;
  ASSERT_TRUE(canvas.Create(24, 12, 32));
  canvas.Cls(raster::rgb(250, 251, 252));
  ASSERT_TRUE(gif.FrameDraw(canvas.hdc(), 1, 0, 0, 1.0f, true));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 24; ++x) {
      const std::uint8_t* p = canvas.lpBits() + y * canvas.BytesPerScanline() + 4 * x;
      const int i = img.index[std::size_t(y) * 24 + x];
      // In memory, rgb(250, 251, 252) is stored as the bytes 252, 251, 250. Palette entries are
      // compared byte for byte in the same order.
      const RGBQUAD want = i == 15 ? RGBQUAD{252, 251, 250, 0} : pal[std::size_t(i)];
      ASSERT_EQ((RGBQUAD{p[0], p[1], p[2], 0}), want) << x << "," << y;
    }
}

}  // namespace
