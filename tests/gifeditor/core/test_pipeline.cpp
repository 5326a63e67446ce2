// The editor's working-image pipeline without a window: adopting a picture by either
// road, the mask and display table, the composed canvas over the checker, the image
// information and the enabled states.
#include <gtest/gtest.h>

#include "gifeditor/core/HeadlessEditorView.h"
#include "gifeditor/core/mGlobal.h"
#include "imaging/dither/mDither8bpp.h"
#include "tests/gifeditor/support/PictureMaking.h"

namespace {

using namespace editortest;

// Silver and white are the two colours of the background checker that Checker below predicts.
constexpr Rgb kSilver{192, 192, 192}, kWhite{255, 255, 255};

// Fixture that resets the editor, fixes reduction to the halftone palette without dithering, loads
// the background tile and hands the pipeline a headless view, so every test starts from the same
// settings.
class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEditor();
    // The dither tables are built before the modes are chosen, and with no dithering the reduced
    // pixels carry no pattern noise, so colours can be compared exactly.
    mDither8bpp::InitDitherTables();
    mDither8bpp::SetPaletteMode(mDither8bpp::PaletteHalftone);
    mDither8bpp::SetDitherMethod(mDither8bpp::DitherNone);
    // The checker drawn behind transparent pixels comes from this tile.
    Editor().BackTile.SetPatternFromStdPicture(mGlobal::BackPicture().get());
    mGlobal::SetView(&view);
  }
  // Global editor state outlives a test, so it is released after each one.
  void TearDown() override { mGlobal::ReleaseAll(); }

  // The palette colour of a pixel of the working image.
  Rgb WorkingColour(int x, int y) const {
    const EditorState& e = Editor();
    // The colour is looked up in WorkingPalette, not in the DIB's own table, because the DIB table
    // shows black at the transparent index while the palette keeps the real colour.
    const std::uint8_t i = *mDither8bpp::GetPixelIndex(e.WorkingDIB, x, y);
    return {e.WorkingPalette.rgbR(i), e.WorkingPalette.rgbG(i), e.WorkingPalette.rgbB(i)};
  }
  // Cells are 8 pixels square with silver at the top left: at (8, 0), 8 < 8 is false and 0 < 8 is
  // true, so it is white; at (8, 8) both are false, so it is silver.
  Rgb Checker(int x, int y) const { return (x % 16 < 8) == (y % 16 < 8) ? kSilver : kWhite; }

  // Receives the canvas, the size texts, the labels and the control states that the pipeline
  // writes.
  HeadlessEditorView view;
};

// Colours of the halftone cube, so that a reduction keeps them exactly.
Rgb CubeColour(int x, int y) { return {51 * (x % 6), 51 * (y % 6), 51 * ((x + y) % 6)}; }

// A 32-bit picture keeps its true-colour copy and gets an 8-bit working image, a 1-bit mask and
// the 216-entry halftone palette. The colour label counts those 216 entries even though the
// picture uses only 36 colours.
TEST_F(Pipeline, ATrueColourPictureIsReducedWithTheHalftonePalette) {
  const auto picture = TrueColorPicture(20, 10, CubeColour);
  ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
  const EditorState& e = Editor();
  EXPECT_EQ(e.TrueColorDIB.BPP(), 32);
  EXPECT_EQ(e.WorkingDIB.BPP(), 8);
  EXPECT_EQ(e.MaskDIB.BPP(), 1);
  EXPECT_EQ(e.WorkingPalette.Entries(), 216);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(WorkingColour(x, y), CubeColour(x, y));
      EXPECT_EQ(PixelOf(view.Canvas, x, y), CubeColour(x, y));  // no transparency: the image itself
    }
  EXPECT_EQ(e.CurrentWidth, 20);
  EXPECT_EQ(e.CurrentHeight, 10);
  EXPECT_EQ(view.TxtW, "20");
  EXPECT_EQ(view.TxtH, "10");
  EXPECT_EQ(view.LabelColors, 216);
  EXPECT_EQ(view.States, mGlobal::StatesFor(true, true, false));
  EXPECT_FALSE(e.UseTransparency);
}

// Pictures of 1, 4 and 8 bits are adopted as they are. No true-colour copy is kept, the palette
// has 2^bpp entries even when the table is shorter (four colours at 8 bits give 256), and every
// index stays below 2^bpp.
TEST_F(Pipeline, APalettedPictureKeepsItsOwnTableAndColours) {
  const std::vector<Rgb> ega16 = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  const struct {
    int bpp;
    std::vector<Rgb> table;
    std::vector<std::vector<int>> rows;
    int entries;
  } cases[] = {
      {1, {{10, 20, 30}, {200, 100, 50}}, {{0, 1, 1, 0, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 0, 1, 1, 1, 0}}, 2},
      {4, ega16, {{15, 0, 9, 3, 7}, {1, 2, 3, 4, 5}, {14, 13, 12, 11, 10}}, 16},
      {8, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 0, 7}}, {{3, 2, 1, 0}, {0, 0, 3, 3}}, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    const auto picture = PalettedPicture(c.bpp, c.table, c.rows);
    ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
    const EditorState& e = Editor();
    EXPECT_EQ(e.TrueColorDIB.hDIB(), nullptr);
    EXPECT_EQ(e.WorkingPalette.Entries(), c.entries);
    for (std::size_t y = 0; y < c.rows.size(); ++y)
      for (std::size_t x = 0; x < c.rows[y].size(); ++x) {
        EXPECT_EQ(WorkingColour(int(x), int(y)), c.table[std::size_t(c.rows[y][x])]);
        EXPECT_LT(*mDither8bpp::GetPixelIndex(e.WorkingDIB, int(x), int(y)), 1 << c.bpp);
      }
    // Transparent and Save stay, the lists, the labels and the resize panel grey.
    EXPECT_EQ(view.States, mGlobal::StatesFor(true, false, false));
    EXPECT_FALSE(view.States.TrueColor);
    EXPECT_TRUE(view.States.Transparent && view.States.Save);
  }
}

// A null pointer and a picture with no handle are both refused, and the 4-wide image adopted
// before stays in all three buffers checked.
TEST_F(Pipeline, NoPictureChangesNothing) {
  const auto picture = TrueColorPicture(4, 3, CubeColour);
  ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
  EXPECT_FALSE(mGlobal::AdoptPicture(nullptr));
  const raster::Picture empty(nullptr);
  EXPECT_FALSE(mGlobal::AdoptPicture(&empty));
  EXPECT_EQ(Editor().TrueColorDIB.Width(), 4);
  EXPECT_EQ(Editor().WorkingDIB.Width(), 4);
  EXPECT_EQ(view.Canvas.Width(), 4);
}

// For each chosen index k, the canvas shows the checker exactly where the working index is k and
// shows the image elsewhere. The mask bit is set at those pixels only.
TEST_F(Pipeline, TransparencyShowsTheCheckerExactlyAtTheChosenIndex) {
  const auto picture = TrueColorPicture(24, 20, CubeColour);
  ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
  EditorState& e = Editor();
  // Each k is the index of the pixel named beside it, so at least one pixel is transparent, which
  // the count below checks.
  for (const std::uint8_t k : {std::uint8_t(0), std::uint8_t(121), std::uint8_t(179)}) {  // at (0, 0), (1, 2), (5, 5)
    SCOPED_TRACE(int(k));
    const Rgb real{e.WorkingPalette.rgbR(k), e.WorkingPalette.rgbG(k), e.WorkingPalette.rgbB(k)};
    mGlobal::BuildMask(e.WorkingDIB, e.MaskDIB, e.WorkingPalette, true, k);
    mGlobal::ComposeDisplay();
    int transparent = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        const bool isK = *mDither8bpp::GetPixelIndex(e.WorkingDIB, x, y) == k;
        transparent += isK;
        EXPECT_EQ(PixelOf(view.Canvas, x, y), isK ? Checker(x, y) : CubeColour(x, y)) << x << "," << y;
        // Mask rows are BytesPerScanline apart with the leftmost pixel in the high bit: x = 10
        // reads byte 1 shifted right by 5.
        const std::uint8_t bit = e.MaskDIB.lpBits()[y * e.MaskDIB.BytesPerScanline() + x / 8] >> (7 - x % 8) & 1;
        EXPECT_EQ(bit, isK ? 1 : 0);
      }
    EXPECT_GT(transparent, 0);
    // The palette keeps the real colour; only the image's display table shows black.
    EXPECT_EQ((Rgb{e.WorkingPalette.rgbR(k), e.WorkingPalette.rgbG(k), e.WorkingPalette.rgbB(k)}), real);
    std::vector<std::uint8_t> table;
    // GetPalette gives blue, green, red and a reserved byte per entry, so the red of entry k sits
    // at 4k + 2.
    e.WorkingDIB.GetPalette(table);
    EXPECT_EQ((Rgb{table[4 * k + 2], table[4 * k + 1], table[4 * k]}), (Rgb{0, 0, 0}));
  }
  // With transparency off, index 43 is ignored and the canvas is the image everywhere.
  mGlobal::BuildMask(e.WorkingDIB, e.MaskDIB, e.WorkingPalette, false, 43);
  mGlobal::ComposeDisplay();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_EQ(PixelOf(view.Canvas, x, y), CubeColour(x, y));
}

// The all-black picture is wholly transparent, so each sampled pixel shows the checker: (39, 19)
// has 7 < 8 and 3 < 8, so it is silver, while (24, 19) has 8 against 3, so it is white.
TEST_F(Pipeline, TheCheckerStartsAtTheTopLeftWithSilver) {
  const auto picture = TrueColorPicture(40, 20, [](int, int) { return Rgb{0, 0, 0}; });
  ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
  EditorState& e = Editor();
  mGlobal::BuildMask(e.WorkingDIB, e.MaskDIB, e.WorkingPalette, true, 0);  // every pixel transparent
  mGlobal::ComposeDisplay();
  const struct {
    int x, y;
    Rgb colour;
  } cases[] = {{0, 0, kSilver}, {7, 7, kSilver}, {8, 0, kWhite}, {0, 8, kWhite}, {8, 8, kSilver},
               {15, 15, kSilver}, {16, 0, kSilver}, {16, 8, kWhite}, {24, 19, kWhite}, {39, 19, kSilver}};
  for (const auto& c : cases) EXPECT_EQ(PixelOf(view.Canvas, c.x, c.y), c.colour) << c.x << "," << c.y;
}

// With nothing adopted, a reduction and a composition still run and report a 1 by 1 image, while
// the width and height labels stay at 0.
TEST_F(Pipeline, WithoutAPictureTheSizeIsOneByOne) {
  mGlobal::ReduceTrueColor();
  mGlobal::ComposeDisplay();
  EXPECT_EQ(Editor().WorkingPalette.Entries(), 216);  // the palette still follows the mode
  EXPECT_EQ(view.TxtW, "1");
  EXPECT_EQ(view.TxtH, "1");
  EXPECT_EQ(view.LabelWidth, 0);
  EXPECT_EQ(view.LabelHeight, 0);
  EXPECT_EQ(Editor().CurrentWidth, 1);
  EXPECT_EQ(Editor().CurrentHeight, 1);
  // After the palette is compacted, the single-pixel image reports one colour.
  mDither8bpp::CompactPalette(Editor().WorkingDIB, Editor().WorkingPalette);
  mGlobal::ShowImageInfo();
  EXPECT_EQ(view.LabelColors, 1);
  // With no picture, the controls take the all-off states.
  mGlobal::UpdateControls();
  EXPECT_EQ(view.States, mGlobal::StatesFor(false, false, false));
}

// Each row pins the five states for one combination. The transparency check only turns on the
// second member, and only a true-colour picture turns on the fourth.
TEST(ControlStates, FollowTheEditorsThreeStates) {
  const struct {
    const char* state;
    bool w, o, checked;
    ControlStates expected;
  } cases[] = {
      {"empty", false, false, false, {false, false, false, false, false}},
      {"true colour", true, true, false, {true, false, true, true, true}},
      {"true colour, transparent", true, true, true, {true, true, true, true, true}},
      {"paletted", true, false, false, {true, false, true, false, true}},
      {"paletted, transparent", true, false, true, {true, true, true, false, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(mGlobal::StatesFor(c.w, c.o, c.checked), c.expected) << c.state;
}

// Reducing again, here with the optimal palette, clears transparency in both the editor and the
// view and resets the index to 0. The canvas then shows the working image's own colours.
TEST_F(Pipeline, AReductionTurnsTransparencyOff) {
  const auto picture = TrueColorPicture(6, 6, CubeColour);
  ASSERT_TRUE(mGlobal::AdoptPicture(picture.get()));
  EditorState& e = Editor();
  e.UseTransparency = true;
  e.TransparencyIndex = 12;
  view.Transparent = true;
  mDither8bpp::SetPaletteMode(mDither8bpp::PaletteOptimal);
  mGlobal::ReduceTrueColor();
  EXPECT_FALSE(e.UseTransparency);
  EXPECT_EQ(e.TransparencyIndex, 0);
  EXPECT_FALSE(view.Transparent);
  EXPECT_EQ(e.WorkingPalette.Entries(), 36);  // one entry for each of the picture's 36 colours
  mGlobal::ComposeDisplay();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelOf(view.Canvas, x, y), WorkingColour(x, y));
}

}  // namespace
