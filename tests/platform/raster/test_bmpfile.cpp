// The bitmap-file loader on small files written here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/raster/raster.h"
#include "tests/platform/raster/raster_fixture.h"
#include "tests/support/BmpBytes.h"

using namespace raster;
using rastertest::quad;

namespace {

using testbmp::BmpSpec;
using testbmp::makeBmp;

// Each test gets its own file under the test temp directory. load() rewrites that file and keeps
// the newest bitmap, so TearDown has one object to free.
class BmpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir(KESTRAVA_TEST_TMP);
    std::filesystem::create_directories(dir);
    // The name joins the test name and the process id, so separate tests, and separate processes
    // running the same test, never share a file.
    path_ = (dir / (std::string("bmp_") + info->name() + "_" + std::to_string(::getpid()) + ".bmp")).string();
  }
  void TearDown() override {
    // The error_code overload reports a failed removal instead of throwing, so cleanup cannot fail
    // the test.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    deleteObject(loaded_);
  }

  Bitmap* load(const std::vector<std::uint8_t>& bytes) {
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The previous bitmap is freed first, so a test that loads several times owns only the newest
    // one. A failed load leaves loaded_ null.
    deleteObject(loaded_);
    loaded_ = loadBitmapFile(path_);
    return loaded_;
  }
  Bitmap* load(const BmpSpec& s) { return load(makeBmp(s)); }

  // Stored row `i` (the i-th row in the file) as bytes.
  static std::vector<std::uint8_t> stored(const Bitmap& b, int i, std::size_t n) {
    // stride separates stored rows, so this reads rows in file order whatever topDown says. row()
    // is the picture-order view.
    const std::uint8_t* p = b.bits() + std::size_t(i) * b.stride();
    return {p, p + n};
  }

  std::string path_;
  Bitmap* loaded_ = nullptr;
};

using Bytes = std::vector<std::uint8_t>;

TEST_F(BmpFile, BottomUpEightBitKeepsTheStoredRowOrder) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.table = {quad(10, 20, 30), quad(40, 50, 60), quad(70, 80, 90)};
  // Three 8-bit pixels need 3 bytes, padded to 4. Stored row 0 is {1,2,0} and stored row 1 is
  // {2,1,1}.
  s.pixels = {1, 2, 0, 0, 2, 1, 1, 0};  // first stored row is the bottom one
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bpp(), 8);
  EXPECT_FALSE(b->topDown());
  EXPECT_EQ(stored(*b, 0, 3), (Bytes{1, 2, 0}));
  // In a bottom-up file the last stored row, {2,1,1}, is the top of the picture.
  EXPECT_EQ(Bytes(b->row(0), b->row(0) + 3), (Bytes{2, 1, 1})) << "picture row 0 is the top";
  // The three-entry table is widened to the full 256 entries for 8 bpp, and the entries not in the
  // file read as zero.
  ASSERT_EQ(b->colorTable().size(), 256u);
  EXPECT_EQ(b->colorTable()[2], quad(70, 80, 90));
  EXPECT_EQ(b->colorTable()[3], RGBQuad{});
}

TEST_F(BmpFile, TopDownTwentyFourBit) {
  BmpSpec s;
  s.width = 2;
  // A negative height marks the file top-down, and the loaded bitmap reports the positive height.
  s.height = -2;
  s.bpp = 24;
  // Two 24-bit pixels take 6 bytes, padded to 8 per row.
  s.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->topDown());
  EXPECT_EQ(b->height(), 2);
  EXPECT_EQ(Bytes(b->row(0), b->row(0) + 6), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Bytes(b->row(1), b->row(1) + 6), (Bytes{7, 8, 9, 10, 11, 12}));
}

TEST_F(BmpFile, ThirtyTwoBitRaw) {
  BmpSpec s;
  s.width = 2;
  s.bpp = 32;
  s.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  // 32-bit pixels are kept byte for byte and get no colour table.
  EXPECT_EQ(stored(*b, 0, 8), s.pixels);
  EXPECT_FALSE(b->hasColorTable());
}

TEST_F(BmpFile, OneAndFourBit) {
  BmpSpec mono;
  mono.width = 10;
  mono.height = 2;
  mono.bpp = 1;
  mono.table = {quad(0, 0, 0), quad(255, 255, 255)};
  // Ten 1-bit pixels need 2 bytes, and each row is padded to 4. Stored row 1 begins 0x5A 0x40.
  mono.pixels = {0xA5, 0xC0, 0, 0, 0x5A, 0x40, 0, 0};
  const Bitmap* b = load(mono);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bpp(), 1);
  EXPECT_EQ(stored(*b, 1, 2), (Bytes{0x5A, 0x40}));
  EXPECT_EQ(b->colorTable()[1], quad(255, 255, 255));

  BmpSpec four;
  four.width = 3;
  four.bpp = 4;
  // Three 4-bit pixels fill 2 bytes with a spare low nibble. The file gives no table, yet a
  // 16-entry one is expected.
  four.pixels = {0x12, 0x30, 0, 0};
  b = load(four);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->colorTable().size(), 16u);
  EXPECT_EQ(stored(*b, 0, 2), (Bytes{0x12, 0x30}));
}

TEST_F(BmpFile, RunLengthEightBit) {
  BmpSpec s;
  s.width = 4;
  s.height = 3;
  s.compression = 1;
  // Stored rows are compared, so row 0 here is the bottom one. Pixels that no code reaches stay 0,
  // as after the move in row 2.
  s.pixels = {
      2, 7, 2, 9, 0, 0,        // row 0: two 7s, two 9s, end of row
      0, 3, 1, 2, 3, 0, 0, 0,  // row 1: three literal pixels (padded), end of row
      0, 2, 2, 0, 1, 5,        // row 2: move right by 2, one 5
      0, 1,                    // end of bitmap
  };
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bpp(), 8);
  EXPECT_FALSE(b->topDown());
  EXPECT_EQ(stored(*b, 0, 4), (Bytes{7, 7, 9, 9}));
  EXPECT_EQ(stored(*b, 1, 4), (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(stored(*b, 2, 4), (Bytes{0, 0, 5, 0}));
}

TEST_F(BmpFile, RunLengthFourBit) {
  BmpSpec s;
  s.width = 5;
  s.height = 2;
  s.bpp = 4;
  // A 4-bit run repeats the two nibbles of its byte in turn, so 5 and 0x12 give 1 2 1 2 1. The run
  // after the literal continues row 1 at x = 3, giving 3 4 5 6 7, which packs to 0x34 0x56 0x70.
  s.compression = 2;
  s.pixels = {
      5, 0x12, 0, 0,        // row 0: 1 2 1 2 1
      0, 3, 0x34, 0x50,     // row 1: literal 3 4 5 (two bytes, no padding)
      2, 0x67, 0, 1,        // then 6 7, end of bitmap
  };
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(stored(*b, 0, 3), (Bytes{0x12, 0x12, 0x10}));
  EXPECT_EQ(stored(*b, 1, 3), (Bytes{0x34, 0x56, 0x70}));
}

TEST_F(BmpFile, SixteenBitFields) {
  BmpSpec s;
  s.width = 2;
  s.bpp = 16;
  s.compression = 3;
  // Pixel 0 is 0xF800, full 5-6-5 red, and becomes 0x7C00, stored 00 7C. Pixel 1 is 0x07E0, full
  // green, and becomes 0x03E0, stored E0 03.
  s.masks = {0xF800, 0x07E0, 0x001F};  // 5-6-5 becomes X1R5G5B5
  s.pixels = {0x00, 0xF8, 0xE0, 0x07};
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bpp(), 16);
  EXPECT_EQ(stored(*b, 0, 4), (Bytes{0x00, 0x7C, 0xE0, 0x03}));

  // Masks that already match 5-5-5 leave the pixels unchanged.
  s.masks = {0x7C00, 0x03E0, 0x001F};
  s.pixels = {0x21, 0x04, 0xFF, 0x7F};
  b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(stored(*b, 0, 4), s.pixels);
}

TEST_F(BmpFile, ThirtyTwoBitFieldsInsideALargerHeader) {
  BmpSpec s;
  s.bpp = 32;
  s.compression = 3;
  // With the larger header, the masks are still read. The pixel 0x44332211 gives red 0x11, green
  // 0x22 and blue 0x33, stored as 33 22 11. The 0x44 byte lies outside every mask and becomes 00.
  s.headerSize = 108;
  s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the first byte
  s.pixels = {0x11, 0x22, 0x33, 0x44};
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(stored(*b, 0, 4), (Bytes{0x33, 0x22, 0x11, 0x00}));
}

TEST_F(BmpFile, CoreHeaderWithThreeByteTable) {
  BmpSpec s;
  s.width = 2;
  // The 12-byte header stores table entries in 3 bytes each. Byte 0x40 sets only the second pixel.
  s.headerSize = 12;
  s.bpp = 1;
  s.table = {quad(1, 2, 3), quad(4, 5, 6)};
  s.pixels = {0x40, 0, 0, 0};
  const Bitmap* b = load(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(b->colorTable()[1], quad(4, 5, 6));
  EXPECT_EQ(stored(*b, 0, 1), (Bytes{0x40}));
}

TEST_F(BmpFile, RefusesWhatItCannotRead) {
  // A missing file and an empty file both give null.
  EXPECT_EQ(loadBitmapFile(path_ + ".missing"), nullptr);
  EXPECT_EQ(load(Bytes{}), nullptr);

  BmpSpec good;
  good.width = 4;
  good.height = 2;
  good.pixels = Bytes(8, 0);
  Bytes wrongMagic = makeBmp(good);
  wrongMagic[0] = 'X';
  EXPECT_EQ(load(wrongMagic), nullptr);

  BmpSpec truncated = good;
  // Two rows need 8 bytes, and only 5 are left.
  truncated.pixels.resize(5);
  EXPECT_EQ(load(truncated), nullptr);

  BmpSpec topDownRle = good;
  // Run-length data in a top-down file is refused.
  topDownRle.height = -2;
  topDownRle.compression = 1;
  EXPECT_EQ(load(topDownRle), nullptr);

  BmpSpec twoBit = good;
  twoBit.bpp = 2;
  EXPECT_EQ(load(twoBit), nullptr);

  BmpSpec fieldsOn8 = good;
  // Bitfields are refused on an 8-bit file.
  fieldsOn8.compression = 3;
  fieldsOn8.masks = {1, 2, 4};
  EXPECT_EQ(load(fieldsOn8), nullptr);
}

}  // namespace
