// The editor's picture loader on files written here: bitmap files keep their depth and
// table, GIF files give their first frame at 8 bits, JPEG files and in-memory images
// give 32 bits, and anything else is no picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "gifeditor/loader/PictureLoader.h"
#include "tests/gifeditor/support/PictureFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace editortest;

// The colour a bitmap of any depth shows at (x, y).
Rgb Shown(const raster::Bitmap& b, int x, int y) {
  // Paletted depths index colorTable. A 1-bit row keeps its leftmost pixel in the high bit and a
  // 4-bit row in the high nibble, so x = 5 at 4 bits reads the low nibble of byte 2.
  const std::uint8_t* row = b.row(y);
  auto entry = [&b](int i) {
    const raster::RGBQuad q = b.colorTable()[std::size_t(i)];
    return Rgb{q.red, q.green, q.blue};
  };
  switch (b.bpp()) {
    case 1: return entry(row[x / 8] >> (7 - x % 8) & 1);
    case 4: return entry(row[x / 2] >> (x % 2 ? 0 : 4) & 15);
    case 8: return entry(row[x]);
    // Direct pixels are stored blue, green, red; the default case covers 32 bits, whose fourth
    // byte is skipped.
    case 24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
  }
}

// A shared four-colour table for the 8-bit, run-length and GIF files.
const std::vector<Rgb> kFour = {{0, 0, 0}, {255, 0, 0}, {20, 200, 40}, {250, 250, 250}};

// Each test writes its files into its own scratch folder, named through Path.
class Loader : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.path / name).string(); }
  Scratch dir{"loader"};
};

// Four paletted files, two with other extensions and one run-length coded, must load at their
// written depth with a table of exactly 2^bpp entries. Only the written entries are compared,
// since the 8-bit files fill four of 256.
TEST_F(Loader, BitmapFilesKeepTheirDepthAndTable) {
  const std::vector<Rgb> two = {{10, 20, 30}, {200, 100, 50}};
  std::vector<Rgb> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back({16 * i, 255 - 16 * i, 7 * i});
  // Ten pixels make each 1-bit row spill into a second byte, so the bits of a partly used byte are
  // read as well.
  const std::vector<std::vector<int>> rows1 = {{0, 1, 1, 0, 1, 1, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1, 1, 1, 0}};
  const std::vector<std::vector<int>> rows4 = {{15, 0, 9}, {3, 7, 1}, {14, 13, 12}};
  const std::vector<std::vector<int>> rows8 = {{3, 2, 1, 0, 2}, {0, 3, 3, 1, 1}};
  const std::vector<std::vector<int>> rle = {{2, 2, 2, 1}, {3, 3, 3, 0}, {1, 1, 1, 2}};
  ASSERT_TRUE(WritePalettedBmp(Path("one.bmp"), 1, two, rows1));
  ASSERT_TRUE(WritePalettedBmp(Path("four.dib"), 4, sixteen, rows4));
  ASSERT_TRUE(WritePalettedBmp(Path("eight.bmp"), 8, kFour, rows8));
  ASSERT_TRUE(WriteRle8Bmp(Path("runs.rle"), kFour, rle));
  const struct {
    const char* file;
    int bpp;
    const std::vector<Rgb>& table;
    const std::vector<std::vector<int>>& rows;
  } cases[] = {{"one.bmp", 1, two, rows1}, {"four.dib", 4, sixteen, rows4}, {"eight.bmp", 8, kFour, rows8},
               {"runs.rle", 8, kFour, rle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const raster::PicturePtr picture = PictureLoader::LoadPicture(Path(c.file));
    ASSERT_TRUE(picture);
    const raster::Bitmap& b = *picture->handle();
    EXPECT_EQ(b.bpp(), c.bpp);
    ASSERT_EQ(b.colorTable().size(), std::size_t(1) << c.bpp);
    for (std::size_t i = 0; i < c.table.size(); ++i) EXPECT_EQ(b.colorTable()[i], Quad(c.table[i])) << i;
    for (std::size_t y = 0; y < c.rows.size(); ++y)
      for (std::size_t x = 0; x < c.rows[y].size(); ++x)
        EXPECT_EQ(Shown(b, int(x), int(y)), c.table[std::size_t(c.rows[y][x])]) << x << "," << y;
  }
}

// A 24-bit file is not widened to 32 bits, and every pixel matches the colour written.
TEST_F(Loader, ATrueColourBitmapStaysTrueColour) {
  auto colour = [](int x, int y) { return Rgb{x * 20, y * 30, 255 - x * y}; };
  ASSERT_TRUE(WriteTrueColorBmp(Path("deep.bmp"), 7, 5, colour));
  const raster::PicturePtr picture = PictureLoader::LoadPicture(Path("deep.bmp"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->handle()->bpp(), 24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Shown(*picture->handle(), x, y), colour(x, y));
}

// The two-frame file's second frame is all index 3, so returning it in place of the first would
// fail the index check. The other file gives its frame a table of its own, which must win over the
// global one.
TEST_F(Loader, AGifGivesItsFirstFrameWithThatFramesTable) {
  const std::vector<Rgb> local = {{9, 9, 9}, {90, 80, 70}, {1, 2, 3}, {4, 5, 6}};
  const std::vector<std::vector<int>> first = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 0, 0}};
  const std::vector<std::vector<int>> second = {{3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}};
  ASSERT_TRUE(WriteGif(Path("global.gif"), kFour, {{first, {}, 1}, {second, {}, -1}}));
  ASSERT_TRUE(WriteGif(Path("local.gif"), kFour, {{first, local, -1}}));
  const struct {
    const char* file;
    const std::vector<Rgb>& table;
  } cases[] = {{"global.gif", kFour}, {"local.gif", local}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const raster::PicturePtr picture = PictureLoader::LoadPicture(Path(c.file));
    ASSERT_TRUE(picture);
    const raster::Bitmap& b = *picture->handle();
    EXPECT_EQ(b.bpp(), 8);
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.height(), 3);
    // The real colours, the transparent entry's included.
    for (std::size_t i = 0; i < c.table.size(); ++i) EXPECT_EQ(b.colorTable()[i], Quad(c.table[i])) << i;
    // At 8 bits a row holds raw indices, so they compare directly with the written ones.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(b.row(y)[x], first[std::size_t(y)][std::size_t(x)]);
  }
}

// JPEG is lossy, so each channel may be off by up to 12. The samples at 2 and 13 lie inside the
// four uniform quarters, away from the colour change at 8.
TEST_F(Loader, AJpegGivesThirtyTwoBits) {
  auto colour = [](int x, int y) { return Rgb{x < 8 ? 230 : 20, y < 8 ? 40 : 200, 120}; };
  ASSERT_TRUE(WriteJpeg(Path("photo.jpg"), 16, 16, colour));
  const raster::PicturePtr picture = PictureLoader::LoadPicture(Path("photo.jpg"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->handle()->bpp(), 32);
  EXPECT_EQ(picture->handle()->width(), 16);
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{13, 2}, std::pair{2, 13}, std::pair{13, 13}}) {
    const Rgb got = Shown(*picture->handle(), x, y), want = colour(x, y);
    EXPECT_NEAR(got.r, want.r, 12);
    EXPECT_NEAR(got.g, want.g, 12);
    EXPECT_NEAR(got.b, want.b, 12);
    EXPECT_EQ(picture->handle()->row(y)[4 * x + 3], 0);  // no alpha in the fourth byte
  }
}

// Known by their content, not their names: a bitmap named .jpg still loads, a metafile
// or a text named .bmp does not.
TEST_F(Loader, WhatIsNoPictureGivesNone) {
  // Each file is refused for its content: two metafiles, plain text under a bitmap name, an empty
  // file, a GIF header with nothing after it, a JPEG cut short, and a file that was never written.
  ASSERT_TRUE(WriteWmf(Path("drawing.wmf")));
  ASSERT_TRUE(WriteEmf(Path("drawing.emf")));
  ASSERT_TRUE(WriteBytes(Path("text.bmp"), {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd'}));
  ASSERT_TRUE(WriteBytes(Path("empty.gif"), {}));
  ASSERT_TRUE(WriteBytes(Path("cut.gif"), {'G', 'I', 'F', '8', '9', 'a', 4, 0}));
  ASSERT_TRUE(WriteBytes(Path("cut.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}));
  for (const char* file : {"drawing.wmf", "drawing.emf", "text.bmp", "empty.gif", "cut.gif", "cut.jpg", "missing.bmp"})
    EXPECT_FALSE(PictureLoader::LoadPicture(Path(file))) << file;
  ASSERT_TRUE(WritePalettedBmp(Path("named.jpg"), 8, kFour, {{1, 2}}));
  EXPECT_TRUE(PictureLoader::LoadPicture(Path("named.jpg")));
}

// Qt images become pictures. 1-bit images in either bit order and 8-bit indexed images keep their
// depth, while 24-bit, greyscale and ARGB images become 32 bits. Row 1 is checked across its whole
// width.
TEST(PictureFromImage, IndexedImagesKeepTheirDepthAndOthersBecomeThirtyTwoBits) {
  QImage rgb(3, 2, QImage::Format_RGB888);
  rgb.fill(QColor(10, 20, 30));
  QImage mono(9, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(1);
  mono.setPixel(8, 1, 0);  // the last pixel of a row: bit order and row length
  // The LSB-first copy must come out in the same MSB-first layout that Shown reads.
  const QImage monoLsb = mono.convertToFormat(QImage::Format_MonoLSB);
  QImage indexed(2, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 0)});
  indexed.fill(1);
  QImage alpha(2, 2, QImage::Format_ARGB32);
  alpha.fill(qRgba(40, 50, 60, 255));
  QImage grey(2, 2, QImage::Format_Grayscale8);
  grey.fill(QColor(77, 77, 77));
  const struct {
    const char* what;
    const QImage& image;
    int bpp;
    Rgb colour;
  } cases[] = {{"rgb888", rgb, 32, {10, 20, 30}},
               {"mono", mono, 1, {255, 255, 255}},
               {"mono lsb", monoLsb, 1, {255, 255, 255}},
               {"indexed", indexed, 8, {200, 100, 0}},
               {"grey", grey, 32, {77, 77, 77}},
               {"argb", alpha, 32, {40, 50, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const raster::PicturePtr picture = PictureLoader::PictureFromImage(c.image);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->handle()->bpp(), c.bpp);
    EXPECT_EQ(picture->handle()->width(), c.image.width());
    for (int x = 0; x < c.image.width(); ++x) {
      // Only the 9-wide 1-bit images have the black pixel at x = 8; the others are 2 or 3 wide.
      const bool black = c.bpp == 1 && x == 8;
      EXPECT_EQ(Shown(*picture->handle(), x, 1), black ? (Rgb{0, 0, 0}) : c.colour) << x;
    }
  }
  // A null QImage gives no picture.
  EXPECT_FALSE(PictureLoader::PictureFromImage(QImage()));
}

}  // namespace
