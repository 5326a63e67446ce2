/*
 * Tests cDIB, an image held as a pixel buffer with an optional colour table and a drawing context.
 * The tests cover creation and row padding, palettes, row views, best-fit sizes, cloning,
 * resizing, clearing, blits, pictures and .bmp loading. Several tests Stretch onto a second 32-bpp
 * cDIB used as a screen, to see how the picture stands when drawn. Failure paths are checked for
 * one of two outcomes, as each test states: the previous image stays, or every field is cleared.
 */
#include "imaging/dib/cDIB.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// RGBQUAD stores blue, green, red, reserved, so the arguments are reordered.
RGBQUAD quad(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {b, g, r, 0}; }

// Four bytes per entry in blue, green, red, reserved order, the byte layout GetPalette returns.
Bytes paletteOf(std::initializer_list<RGBQUAD> entries) {
  Bytes p;
  for (const RGBQUAD& q : entries) p.insert(p.end(), {q.blue, q.green, q.red, q.reserved});
  return p;
}

void expectEmpty(const cDIB& d) {
  EXPECT_EQ(d.hdc(), nullptr);
  EXPECT_EQ(d.hDIB(), nullptr);
  EXPECT_EQ(d.lpBits(), nullptr);
  EXPECT_EQ(d.Width(), 0);
  EXPECT_EQ(d.Height(), 0);
  EXPECT_EQ(d.BPP(), 0);
  EXPECT_EQ(d.BytesPerScanline(), 0);
  EXPECT_EQ(d.Size(), 0);
}

// On a little-endian host, the blue, green, red, 0 bytes read as 0x00RRGGBB, so 0xFF0000 is pure
// red.
std::uint32_t pixel32(const cDIB& d, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, d.lpBits() + std::size_t(y) * d.BytesPerScanline() + 4 * std::size_t(x), 4);
  return v;
}

struct SizeCase {
  int w, h, bpp, stride, size;
};

class Create : public ::testing::TestWithParam<SizeCase> {};

// Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bpp are 30 bytes, stored as 32; 5
// pixels at 4 bpp are 20 bits, 3 bytes, stored as 4. New images are zero-filled and top-down.
TEST_P(Create, StrideAndSize) {
  const SizeCase c = GetParam();
  cDIB d;
  ASSERT_TRUE(d.Create(c.w, c.h, c.bpp));
  EXPECT_EQ(d.Width(), c.w);
  EXPECT_EQ(d.Height(), c.h);
  EXPECT_EQ(d.BPP(), c.bpp);
  EXPECT_EQ(d.BytesPerScanline(), c.stride);
  EXPECT_EQ(d.Size(), c.size);
  EXPECT_TRUE(std::all_of(d.lpBits(), d.lpBits() + d.Size(), [](std::uint8_t v) { return v == 0; }));
  EXPECT_TRUE(d.hDIB()->topDown());
}

INSTANTIATE_TEST_SUITE_P(Table, Create,
                         ::testing::Values(SizeCase{3, 2, 8, 4, 8}, SizeCase{3, 2, 1, 4, 8}, SizeCase{10, 1, 24, 32, 32},
                                           SizeCase{5, 1, 32, 20, 20}, SizeCase{5, 3, 4, 4, 12},
                                           SizeCase{3, 1, 16, 8, 8}));

TEST(CreateFails, LeavesEveryFieldZero) {
  // 65536 x 8193 x 4 bytes is 2,147,745,792, just above the largest int, while 100000 x 100000 at
  // 32 bpp is far beyond it.
  const int cases[][3] = {{0, 5, 8}, {5, 0, 8}, {-5, 5, 8}, {5, -1, 8}, {5, 5, 7}, {5, 5, 65537},
                          {100000, 100000, 32}, {65536, 8193, 32}};
  for (const auto& c : cases) {
    cDIB d;
    // Each case starts from a valid image, so a failed Create must clear it, not keep it.
    ASSERT_TRUE(d.Create(4, 4, 8));
    EXPECT_FALSE(d.Create(c[0], c[1], c[2])) << c[0] << "x" << c[1] << "x" << c[2];
    expectEmpty(d);
  }
}

TEST(Create, NewPalettedImageIsBlack) {
  cDIB d;
  d.Create(4, 4, 8);
  Bytes palette;
  d.GetPalette(palette);
  // 256 entries of 4 bytes, all zero.
  ASSERT_EQ(palette.size(), 1024u);
  EXPECT_TRUE(std::all_of(palette.begin(), palette.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(Views, AddressPixelsFromTheTopRow) {
  cDIB d32, d8;
  d32.Create(5, 3, 32);
  d8.Create(5, 3, 8);
  BitsView2D32 v32;
  BitsView2D8 v8;
  MapBits32bpp(v32, d32);
  MapBits8bpp(v8, d8);
  EXPECT_EQ(v32.columns, 5);
  EXPECT_EQ(v32.rows, 3);
  // Five bytes are padded to a stride of 8, and the 8-bpp view counts the padding as columns.
  EXPECT_EQ(v8.columns, 8) << "padding included";
  v32(2, 1) = Pixel32{1, 2, 3, 0};
  v8(4, 2) = 9;
  EXPECT_EQ(d32.lpBits()[(1 * 5 + 2) * 4], 1);
  EXPECT_EQ(d32.lpBits()[(1 * 5 + 2) * 4 + 2], 3);
  EXPECT_EQ(d8.lpBits()[2 * 8 + 4], 9);

  // Row 0 is the top row of the picture.
  cDIB screen;
  screen.Create(5, 3, 32);
  // Zero source width and height mean the whole image, as the Stretch test shows. Pixel (2, 1) of
  // the copy holds the value written at row 1, so row 0 is the top.
  d32.Stretch(screen.hdc(), 0, 0, 5, 3, 0, 0, 0, 0, raster::rop::SrcCopy);
  EXPECT_EQ(pixel32(screen, 2, 1), 0x030201u);

  cDIB empty;
  MapBits32bpp(v32, empty);
  EXPECT_TRUE(v32.empty());
}

struct FitCase {
  int w, h, boxW, boxH;
  bool stretch;
  int x, y, fitW, fitH;
};

class BestFit : public ::testing::TestWithParam<FitCase> {};

// Example 30x100 in 50x50: the ratio 0.5 gives 15x50, centred at x = (50 - 15) / 2 = 17. With
// stretch, a small image is enlarged: 20x10 becomes 50x25 at y = (50 - 25) / 2 = 12.
TEST_P(BestFit, CentresTheFit) {
  const FitCase c = GetParam();
  cDIB d;
  ASSERT_TRUE(d.Create(c.w, c.h, 8));
  int x = -1, y = -1, w = -1, h = -1;
  d.GetBestFitInfo(c.boxW, c.boxH, x, y, w, h, c.stretch);
  EXPECT_EQ(w, c.fitW);
  EXPECT_EQ(h, c.fitH);
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BestFit,
    ::testing::Values(FitCase{640, 480, 50, 50, false, 0, 6, 50, 38},     // 37.5 rounds to 38
                      FitCase{640, 480, 150, 150, false, 0, 19, 150, 112},  // 112.5 rounds to 112
                      FitCase{52, 39, 50, 50, false, 0, 6, 50, 37},       // single-precision ratio
                      FitCase{20, 10, 50, 50, false, 15, 20, 20, 10},     // fits: never enlarged
                      FitCase{20, 10, 50, 50, true, 0, 12, 50, 25},
                      FitCase{10, 10, 30, 30, true, 0, 0, 30, 30},        // equal ratios: the height branch
                      FitCase{800, 600, 400, 400, false, 0, 50, 400, 300},
                      FitCase{30, 100, 50, 50, false, 17, 0, 15, 50}));

TEST(BestFit, WithoutImageLeavesOutputs) {
  cDIB d;
  int x = 7, y = 7, w = 7, h = 7;
  // With no image, none of the four outputs is written: they stay 7 each, 28 in all.
  d.GetBestFitInfo(50, 50, x, y, w, h, true);
  EXPECT_EQ(x + y + w + h, 28);
}

TEST(Palette, SetOnlyExistingEntriesAndNothingAbove8Bpp) {
  cDIB mono;
  mono.Create(8, 1, 1);
  Bytes big(1024, 0x55);
  // A 1-bpp table has 2 entries, so only the first 8 of the 1024 bytes are taken.
  mono.SetPalette(big);
  Bytes got;
  mono.GetPalette(got);
  EXPECT_EQ(got, Bytes(8, 0x55));

  cDIB deep;
  deep.Create(2, 2, 32);
  deep.lpBits()[5] = 0x77;
  Bytes untouched = {1, 2, 3};
  // An image above 8 bpp has no table: GetPalette leaves the vector as it was, and SetPalette
  // changes neither the depth nor the pixels.
  deep.GetPalette(untouched);
  EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
  deep.SetPalette(big);
  EXPECT_EQ(deep.BPP(), 32);
  EXPECT_FALSE(deep.hDIB()->hasColorTable());
  Bytes pixels(deep.lpBits(), deep.lpBits() + deep.Size()), want(pixels.size(), 0);
  want[5] = 0x77;
  EXPECT_EQ(pixels, want);
}

TEST(CloneTo, CopiesSizeTableAndPixels) {
  cDIB a, b;
  a.Create(3, 2, 8);
  a.SetPalette(paletteOf({quad(1, 2, 3), quad(4, 5, 6)}));
  a.lpBits()[5] = 1;
  b.Create(9, 9, 32);
  // The target's 9x9 32-bpp image is replaced by the source's size, depth, table and pixels.
  a.CloneTo(b);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.BPP(), 8);
  Bytes pa, pb;
  a.GetPalette(pa);
  b.GetPalette(pb);
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(std::memcmp(a.lpBits(), b.lpBits(), std::size_t(a.Size())), 0);
}

TEST(CloneTo, OntoItselfChangesNothing) {
  cDIB a;
  a.Create(3, 2, 8);
  a.SetPalette(paletteOf({quad(9, 8, 7)}));
  a.lpBits()[1] = 42;
  std::uint8_t* bits = a.lpBits();
  // Cloning onto itself keeps the same pixel buffer and contents. p[2] is the red byte of entry 0.
  a.CloneTo(a);
  EXPECT_EQ(a.lpBits(), bits);
  EXPECT_EQ(a.lpBits()[1], 42);
  Bytes p;
  a.GetPalette(p);
  EXPECT_EQ(p[2], 9);
}

TEST(CloneTo, FromEmptyCopiesNothing) {
  cDIB empty, b;
  b.Create(4, 4, 8);
  // Cloning an empty image clears the target.
  empty.CloneTo(b);
  expectEmpty(b);
}

TEST(Resize, KeepsTableAndIndices) {
  cDIB d;
  d.Create(4, 2, 8);
  // Two entries of one colour: a colour match would turn index 7 into 3.
  d.SetPalette(paletteOf({quad(0, 0, 0), quad(1, 1, 1), quad(2, 2, 2), quad(255, 0, 0), quad(4, 4, 4),
                          quad(5, 5, 5), quad(6, 6, 6), quad(255, 0, 0)}));
  for (int x = 0; x < 4; ++x) d.lpBits()[x] = 7;
  d.lpBits()[4] = 3;
  Bytes before, after;
  d.GetPalette(before);

  // Doubling the size stretches the indices: source row 1, index 3 at x 0, lands on row 2. The
  // table is kept as it was.
  d.Resize(8, 4, true);
  d.GetPalette(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(d.Width(), 8);
  EXPECT_EQ(d.lpBits()[0], 7);
  EXPECT_EQ(d.lpBits()[7], 7);
  EXPECT_EQ(d.lpBits()[2 * d.BytesPerScanline()], 3);

  d.Resize(10, 5, false);  // the new area is index 0
  EXPECT_EQ(d.lpBits()[7], 7);
  EXPECT_EQ(d.lpBits()[8], 0);
  EXPECT_EQ(d.lpBits()[4 * d.BytesPerScanline()], 0);

  d.Resize(2, 1, false);  // crops the right and bottom
  EXPECT_EQ(d.Width(), 2);
  EXPECT_EQ(d.lpBits()[1], 7);

  // Zero width is refused and leaves the image as it was.
  d.Resize(0, 3, true);  // refused: the image stays
  EXPECT_EQ(d.Width(), 2);
}

TEST(Resize, MonochromeMaskStaysAligned) {
  cDIB mask;
  mask.Create(3, 1, 1);
  mask.SetPalette(paletteOf({quad(0, 0, 0), quad(255, 255, 255)}));
  // Bits run from the high end: pixel 0 is 0x80, so 0x40 is pixel 1. Doubled, it covers pixels 2
  // and 3, 0x20 | 0x10.
  mask.lpBits()[0] = 0x40;  // pixel 1 set
  mask.Resize(6, 1, true);
  EXPECT_EQ(mask.lpBits()[0], 0x30);  // pixels 2 and 3
}

TEST(Cls, FillsWithTheTranslatedColour) {
  cDIB d32, d8;
  d32.Create(2, 2, 32);
  // In 32 bpp the value is translated to 0xABABAB before filling.
  d32.Cls(0x8000000C);
  EXPECT_EQ(pixel32(d32, 1, 1), 0xABABABu);
  d8.Create(2, 2, 8);
  d8.SetPalette(paletteOf({quad(0, 0, 0), quad(255, 0, 0), quad(0, 0, 250)}));
  // In 8 bpp the closest entry is chosen: rgb(0, 0, 255) is nearest to entry 2, rgb(0, 0, 250).
  d8.Cls(raster::rgb(0, 0, 255));
  EXPECT_EQ(d8.lpBits()[d8.BytesPerScanline() + 1], 2);
  cDIB empty;
  empty.Cls(raster::rgb(255, 255, 255));
  expectEmpty(empty);
}

// How a GIF frame's mask is made: the image with a table white at the transparent entry
// copied onto the black-and-white mask.
TEST(LoadBlt, PalettedImageOntoMask) {
  cDIB image, mask;
  image.Create(9, 2, 8);
  mask.Create(9, 2, 1);
  mask.SetPalette(paletteOf({quad(0, 0, 0), quad(255, 255, 255)}));
  Bytes table(1024, 0);
  // Only entry 5 is white. Index 5 is placed at pixels 0 and 8 of row 1, so the mask gets bit 0x80
  // of byte 0 and of byte 1 in that row, and nothing in the all-black row 0.
  std::fill_n(table.begin() + 5 * 4, 3, 255);
  image.SetPalette(table);
  for (int x = 0; x < 9; ++x) image.lpBits()[image.BytesPerScanline() + x] = x == 0 || x == 8 ? 5 : 1;
  EXPECT_EQ(mask.LoadBlt(image.hdc(), 0, 0, 0, 0), 1);
  EXPECT_EQ(mask.lpBits()[0], 0);
  EXPECT_EQ(mask.lpBits()[mask.BytesPerScanline()], 0x80);
  EXPECT_EQ(mask.lpBits()[mask.BytesPerScanline() + 1], 0x80);
  cDIB empty;
  // LoadBlt returns 1 on success and 0 when the target has no image.
  EXPECT_EQ(empty.LoadBlt(image.hdc(), 0, 0, 0, 0), 0);
}

TEST(Stretch, DefaultsToTheWholeImageAndRestoresTheMode) {
  cDIB src, dst;
  src.Create(2, 1, 32);
  src.Cls(raster::rgb(255, 0, 0));
  dst.Create(4, 2, 32);
  dst.hdc()->setStretchMode(raster::StretchMode::Halftone);
  // The 2x1 red image fills all 4x2, and the Halftone mode set before the call is back afterwards.
  EXPECT_EQ(src.Stretch(dst.hdc(), 0, 0, 4, 2, 0, 0, 0, 0, raster::rop::SrcCopy), 1);
  EXPECT_EQ(pixel32(dst, 3, 1), 0xFF0000u);
  EXPECT_EQ(dst.hdc()->stretchMode(), raster::StretchMode::Halftone);
  cDIB empty;
  EXPECT_EQ(empty.Stretch(dst.hdc(), 0, 0, 4, 2, 0, 0, 0, 0, raster::rop::SrcCopy), 0);
}

// Image() gives a 32-bpp copy. Loaded back without forcing colour, it stays at 32 bpp, and entry 1
// reads as 0x0A141E, red 10, green 20, blue 30.
TEST(Pictures, ImageIsAScreenFormatCopy) {
  cDIB d;
  d.Create(3, 2, 8);
  d.SetPalette(paletteOf({quad(0, 0, 0), quad(10, 20, 30)}));
  d.lpBits()[d.BytesPerScanline() + 2] = 1;
  raster::PicturePtr picture = d.Image();
  ASSERT_TRUE(picture);
  raster::ObjectInfo info;
  ASSERT_TRUE(raster::getObjectInfo(picture->handle(), info));
  EXPECT_EQ(info.bpp, 32);
  EXPECT_EQ(info.width, 3);

  cDIB colour;
  EXPECT_EQ(colour.CreateFromStdPicture(picture.get(), false), 32);
  EXPECT_EQ(pixel32(colour, 2, 1), 0x0A141Eu);
  EXPECT_FALSE(cDIB().Image());
}

TEST(Pictures, PalettedPictureKeepsOrForcesColour) {
  // A picture that holds the paletted section itself.
  raster::BitmapInfoHeader header;
  header.width = 2;
  // A negative height makes the section top-down, one row.
  header.height = -1;
  header.bitCount = 8;
  std::vector<RGBQUAD> table(256);
  // Entries 1 and 2 are both red, so matching by colour would turn index 2 into 1.
  table[1] = table[2] = quad(255, 0, 0);
  std::uint8_t* bits = nullptr;
  raster::Picture picture(raster::createDIBSection(header, table, &bits));
  bits[1] = 2;

  cDIB kept, forced;
  EXPECT_EQ(kept.CreateFromStdPicture(&picture, false), 8);
  EXPECT_EQ(kept.BPP(), 8);
  EXPECT_EQ(kept.lpBits()[1], 2) << "same table: the index stays";
  // The return is the picture's depth, 8, while the forced image is stored at 32 bpp.
  EXPECT_EQ(forced.CreateFromStdPicture(&picture, true), 8);
  EXPECT_EQ(forced.BPP(), 32);
  EXPECT_EQ(pixel32(forced, 1, 0), 0xFF0000u);

  cDIB untouched;
  untouched.Create(1, 1, 8);
  raster::Picture none(nullptr);
  // A picture without a handle, or a null pointer, returns 0 and keeps the previous image.
  EXPECT_EQ(untouched.CreateFromStdPicture(&none, false), 0);
  EXPECT_EQ(untouched.CreateFromStdPicture(nullptr, false), 0);
  EXPECT_EQ(untouched.Width(), 1) << "the previous image stays";
}

class BitmapFile : public ::testing::Test {
 protected:
  // The file name holds the test name and the process id, so tests and concurrent runs do not
  // share a file. TearDown removes it and ignores errors.
  void SetUp() override {
    std::filesystem::path dir(KESTRAVA_TEST_TMP);
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = (dir / (std::string("cdib_") + info->name() + "_" + std::to_string(::getpid()) + ".bmp")).string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  void write(const Bytes& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string path_;
};

// A 2 x 2 8-bpp bottom-up file: first stored row 1 2, second 3 4.
Bytes smallBottomUpFile() {
  // Standard BMP layout: the 14-byte file header, then the 40-byte info header with width at 18,
  // height at 22 (positive means bottom-up), planes at 26, bit count at 28 and colours used at 46.
  // Then come the 4 table entries, with byte 54 + 12 + 2 the red of entry 3. The pixel offset at
  // 10 is the size before the 8 pixel bytes are added, 70. Each 2-pixel row is padded to 4 bytes.
  Bytes f(14 + 40 + 4 * 4, 0);
  f[0] = 'B';
  f[1] = 'M';
  f[10] = std::uint8_t(f.size());
  f[14] = 40;
  f[18] = 2;
  f[22] = 2;
  f[26] = 1;
  f[28] = 8;
  f[46] = 4;  // four table entries
  f[54 + 4 * 3 + 2] = 200;
  f.insert(f.end(), {1, 2, 0, 0, 3, 4, 0, 0});
  return f;
}

TEST_F(BitmapFile, KeepsTheFileRowOrder) {
  write(smallBottomUpFile());
  cDIB d;
  EXPECT_EQ(d.CreateFromBitmapFile(path_), 8);
  EXPECT_EQ(d.Width(), 2);
  EXPECT_EQ(d.BytesPerScanline(), 4);
  EXPECT_EQ(d.Size(), 8);
  // The rows are not flipped on load; the bottom-up order is kept.
  EXPECT_EQ(d.lpBits()[0], 1) << "the first row in memory is the file's first (bottom) row";
  EXPECT_EQ(d.lpBits()[4], 3);
  Bytes palette;
  d.GetPalette(palette);
  EXPECT_EQ(palette[3 * 4 + 2], 200);

  // Drawn, the picture stands upright: the top row is the file's last row.
  cDIB screen;
  screen.Create(2, 2, 32);
  d.Stretch(screen.hdc(), 0, 0, 2, 2, 0, 0, 0, 0, raster::rop::SrcCopy);
  // 0xC80000 is entry 3's red 200.
  EXPECT_EQ(pixel32(screen, 0, 0), 0xC80000u) << "index 3, from the file's last row, is on top";
  EXPECT_EQ(pixel32(screen, 0, 1), 0u);
}

// A file that is empty or missing leaves the image alone, but a file that starts with "BM" and is
// too short clears it.
TEST_F(BitmapFile, EmptyOrMissingFileKeepsThePreviousImage) {
  cDIB d;
  d.Create(3, 3, 8);
  write({});
  EXPECT_EQ(d.CreateFromBitmapFile(path_), 0);
  EXPECT_EQ(d.Width(), 3);
  EXPECT_EQ(d.CreateFromBitmapFile(path_ + ".missing"), 0);
  EXPECT_EQ(d.Width(), 3);
  write({'B', 'M', 0, 0});
  EXPECT_EQ(d.CreateFromBitmapFile(path_), 0);
  expectEmpty(d);
}

}  // namespace
