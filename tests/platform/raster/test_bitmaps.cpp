// Sections, contexts, colour tables, colour translation and object queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/raster/raster.h"
#include "tests/platform/raster/raster_fixture.h"

using namespace raster;
using rastertest::quad;
using rastertest::Surface;

namespace {

// Keeps the sign of h as given, so each test chooses the orientation itself.
BitmapInfoHeader headerOf(int w, int h, int bpp) {
  BitmapInfoHeader header;
  header.width = w;
  header.height = h;
  header.bitCount = std::uint16_t(bpp);
  return header;
}

struct StrideCase {
  int width, bpp, stride;
};

class SectionStride : public ::testing::TestWithParam<StrideCase> {};

// Each row is rounded up to whole 4-byte words. For example, 10 px at 24 bpp is 30 bytes, giving
// 32, and 33 px at 1 bpp is 5 bytes, giving 8. The bits start zeroed. Depths up to 8 get 2^bpp
// table entries, all zero, and deeper ones get no table. The out-pointer receives the same address
// as bits().
TEST_P(SectionStride, RowsArePaddedToWholeWords) {
  const StrideCase c = GetParam();
  std::uint8_t* bits = nullptr;
  Bitmap* b = createDIBSection(headerOf(c.width, -3, c.bpp), {}, &bits);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->stride(), c.stride);
  EXPECT_EQ(b->byteSize(), std::size_t(c.stride) * 3);
  EXPECT_EQ(bits, b->bits());
  EXPECT_TRUE(std::all_of(b->bits(), b->bits() + b->byteSize(), [](std::uint8_t v) { return v == 0; }));
  if (c.bpp <= 8) {
    ASSERT_EQ(b->colorTable().size(), std::size_t(1) << c.bpp);
    for (const RGBQuad& q : b->colorTable()) EXPECT_EQ(q, RGBQuad{});
  } else {
    EXPECT_FALSE(b->hasColorTable());
  }
  deleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(Depths, SectionStride,
                         ::testing::Values(StrideCase{3, 8, 4}, StrideCase{3, 1, 4}, StrideCase{10, 24, 32},
                                           StrideCase{5, 32, 20}, StrideCase{33, 1, 8}, StrideCase{7, 4, 4},
                                           StrideCase{9, 4, 8}, StrideCase{3, 16, 8}, StrideCase{1, 24, 4},
                                           StrideCase{2, 24, 8}));

TEST(Section, RefusesWhatCannotBeMade) {
  BitmapInfoHeader compressed = headerOf(4, 4, 8);
  compressed.compression = 1;
  // Refused: a zero or negative width, a zero height, depths 0, 2 and 64, any compression, and
  // sections too large. 65536 px at 32 bpp is 2^18 bytes a row, and 8192 rows already make 2^31
  // bytes. INT32_MIN has no positive counterpart.
  const BitmapInfoHeader cases[] = {
      headerOf(0, 4, 8),      headerOf(4, 0, 8),          headerOf(-4, 4, 8),
      headerOf(4, 4, 2),      headerOf(4, 4, 0),          headerOf(4, 4, 64),
      compressed,             headerOf(100000, 100000, 32),  // 40 GB
      headerOf(INT32_MAX, 1, 32), headerOf(4, INT32_MIN, 8),
      headerOf(65536, 8193, 32),  // one row more than 2 GiB - 1
  };
  for (const BitmapInfoHeader& h : cases) {
    // bits starts non-null, so the test can see that a failure resets it to nullptr.
    std::uint8_t* bits = reinterpret_cast<std::uint8_t*>(1);
    EXPECT_EQ(createDIBSection(h, {}, &bits), nullptr) << h.width << "x" << h.height << "x" << h.bitCount;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(Section, NegativeHeightIsTopDown) {
  Bitmap* top = createDIBSection(headerOf(2, -3, 8), {}, nullptr);
  Bitmap* bottom = createDIBSection(headerOf(2, 3, 8), {}, nullptr);
  ASSERT_TRUE(top && bottom);
  EXPECT_TRUE(top->topDown());
  EXPECT_EQ(top->row(0), top->bits());
  EXPECT_FALSE(bottom->topDown());
  // Bottom-up sections store the last row first, so with three rows, row 0 lies two strides into
  // the bits.
  EXPECT_EQ(bottom->row(0), bottom->bits() + 2 * bottom->stride());
  EXPECT_EQ(bottom->row(2), bottom->bits());
  deleteObject(top);
  deleteObject(bottom);
}

TEST(Section, TableIsCopiedAndPaddedWithZeros) {
  const RGBQuad given[] = {quad(1, 2, 3), quad(4, 5, 6)};
  // Two entries are given for a 4-bpp table of 16; entries 2 to 15 are zero.
  Bitmap* b = createDIBSection(headerOf(1, 1, 4), given, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->colorTable().size(), 16u);
  EXPECT_EQ(b->colorTable()[1], quad(4, 5, 6));
  EXPECT_EQ(b->colorTable()[2], RGBQuad{});
  deleteObject(b);
}

TEST(Section, CompatibleBitmapIsTopDownBgrx) {
  Bitmap* b = createCompatibleBitmap(3, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->bpp(), 32);
  EXPECT_TRUE(b->topDown());
  EXPECT_FALSE(b->hasColorTable());
  // A zero width is refused here too.
  EXPECT_EQ(createCompatibleBitmap(0, 2), nullptr);
  deleteObject(b);
}

TEST(Context, StartsWithClassicState) {
  // A new memory context has black text, a white opaque background, brush origin 0,0, a 1 x 1
  // monochrome bitmap of its own and a white solid brush. Each setter returns the value it
  // replaces.
  DC* dc = createMemoryDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->textColor(), 0x000000u);
  EXPECT_EQ(dc->bkColor(), 0xFFFFFFu);
  EXPECT_EQ(dc->bkMode(), BkMode::Opaque);
  EXPECT_EQ(dc->brushOrigin(), (Point{0, 0}));
  ASSERT_NE(dc->bitmap(), nullptr);
  EXPECT_EQ(dc->bitmap()->width(), 1);
  EXPECT_EQ(dc->bitmap()->bpp(), 1);
  ASSERT_NE(dc->brush(), nullptr);
  EXPECT_EQ(dc->brush()->kind(), Brush::Kind::Solid);
  EXPECT_EQ(dc->brush()->color(), 0xFFFFFFu);
  EXPECT_EQ(dc->setTextColor(0x123456), 0x000000u);
  EXPECT_EQ(dc->setBrushOrigin({3, 4}), (Point{0, 0}));
  EXPECT_EQ(dc->setStretchMode(StretchMode::ColorOnColor), StretchMode::BlackOnWhite);
  EXPECT_EQ(dc->stretchMode(), StretchMode::ColorOnColor);
  deleteObject(dc);
}

// A bitmap can be selected into one context at a time. Selecting it into a second one returns null
// and changes nothing there, and selecting null fails and keeps the current bitmap. deleteObject
// refuses a selected bitmap and a context's own bitmap. Deleting a context deselects its bitmap,
// which can then be deleted. A null object gives false.
TEST(Context, SelectionReturnsPreviousAndGuardsOwnership) {
  DC* a = createMemoryDC();
  DC* b = createMemoryDC();
  Bitmap* bmp = createCompatibleBitmap(2, 2);
  Bitmap* stock = a->selectBitmap(bmp);
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(bmp->selected());
  EXPECT_EQ(b->selectBitmap(bmp), nullptr) << "held by another context";
  EXPECT_NE(b->bitmap(), bmp);
  EXPECT_EQ(a->selectBitmap(nullptr), nullptr);
  EXPECT_EQ(a->bitmap(), bmp);
  EXPECT_FALSE(deleteObject(bmp)) << "a selected bitmap is not deleted";
  EXPECT_EQ(a->selectBitmap(stock), bmp);
  EXPECT_FALSE(bmp->selected());
  EXPECT_FALSE(deleteObject(stock)) << "a context's own bitmap is not deleted";

  b->selectBitmap(bmp);
  EXPECT_TRUE(deleteObject(b));  // deselects
  EXPECT_FALSE(bmp->selected());
  EXPECT_TRUE(deleteObject(bmp));
  EXPECT_TRUE(deleteObject(a));
  EXPECT_FALSE(deleteObject(nullptr));
}

TEST(Context, SelectedBrushIsKeptUntilDeselected) {
  DC* dc = createMemoryDC();
  Brush* red = createSolidBrush(rgb(255, 0, 0));
  Brush* stock = dc->selectBrush(red);
  EXPECT_EQ(dc->brush(), red);
  // A selected brush survives deletion until another brush replaces it.
  EXPECT_FALSE(deleteObject(red));
  EXPECT_EQ(dc->selectBrush(stock), red);
  EXPECT_TRUE(deleteObject(red));
  deleteObject(dc);
}

TEST(ColorTable, CountIsClampedAndEntriesAreRaw) {
  Surface mono(8, 1, 1);
  std::vector<RGBQuad> many(256, RGBQuad{9, 8, 7, 6});
  // The count is clamped to the entries from start to the end of the table: 2 for a 1-bpp table,
  // 16 − 14 = 2 for the second call. A start at 16 or below 0 gives 0.
  EXPECT_EQ(setDIBColorTable(mono.dc, 0, 256, many.data()), 2);
  EXPECT_EQ(mono.bitmap->colorTable()[1], (RGBQuad{9, 8, 7, 6})) << "the reserved byte is stored as given";

  Surface four(2, 1, 4);
  EXPECT_EQ(setDIBColorTable(four.dc, 14, 5, many.data()), 2);
  EXPECT_EQ(setDIBColorTable(four.dc, 16, 1, many.data()), 0);
  EXPECT_EQ(setDIBColorTable(four.dc, -1, 1, many.data()), 0);
  RGBQuad out[16] = {};
  EXPECT_EQ(getDIBColorTable(four.dc, 0, 100, out), 16);
  EXPECT_EQ(out[13], RGBQuad{});
  EXPECT_EQ(out[15], (RGBQuad{9, 8, 7, 6}));

  Surface deep(2, 1, 32);
  // A 32-bpp section has no table, so both calls copy nothing.
  EXPECT_EQ(getDIBColorTable(deep.dc, 0, 4, out), 0);
  EXPECT_EQ(setDIBColorTable(deep.dc, 0, 4, many.data()), 0);
}

TEST(Colors, TranslateTakesPlainAndSystemColours) {
  struct Case {
    Color in;
    bool ok;
    Color out;
  };
  // Plain colours have a zero high byte and pass unchanged. A high byte of 0x80 with indices 0 to
  // 0x1E names a system colour. Anything else is refused, and out is checked only when the call
  // succeeds.
  const Case cases[] = {
      {0x00123456, true, 0x00123456},
      {0x80000000, true, rgb(192, 192, 192)},  // scroll bar
      {0x80000005, true, rgb(255, 255, 255)},  // window
      {0x80000008, true, rgb(0, 0, 0)},        // window text
      {0x8000000C, true, rgb(171, 171, 171)},  // application workspace
      {0x8000000F, true, rgb(192, 192, 192)},  // button face
      {0x80000010, true, rgb(128, 128, 128)},  // button shadow
      {0x8000001E, true, rgb(192, 192, 192)},  // menu bar, the last one
      {0x8000001F, false, 0},
      {0x80000100, false, 0},
      {0x01000000, false, 0},
      {0xFFFFFFFF, false, 0},
  };
  for (const Case& c : cases) {
    Color out = 0xDEAD;
    EXPECT_EQ(translateColor(c.in, out), c.ok) << std::hex << c.in;
    if (c.ok) {
      EXPECT_EQ(out, c.out) << std::hex << c.in;
    }
  }
}

TEST(Objects, InfoGivesTypeAndBitmapSize) {
  Surface s(7, 3, 4);
  ObjectInfo info;
  // A bitmap reports its size and depth; a context reports width 0, and null fails.
  ASSERT_TRUE(getObjectInfo(s.bitmap, info));
  EXPECT_EQ(info.type, ObjectType::Bitmap);
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bpp, 4);
  ASSERT_TRUE(getObjectInfo(s.dc, info));
  EXPECT_EQ(info.type, ObjectType::DC);
  EXPECT_EQ(info.width, 0);
  Brush* brush = createHatchBrush(HatchStyle::Cross, 0);
  ASSERT_TRUE(getObjectInfo(brush, info));
  EXPECT_EQ(info.type, ObjectType::Brush);
  deleteObject(brush);
  EXPECT_FALSE(getObjectInfo(nullptr, info));
}

TEST(Objects, PictureOwnsItsBitmap) {
  // The bitmap is released with the picture (the leak checker of the sanitizer build
  // sees it otherwise).
  auto picture = std::make_shared<Picture>(createCompatibleBitmap(4, 4));
  // A picture with a bitmap reports type 1, and one built from null reports type 0.
  EXPECT_EQ(picture->type(), 1);
  ASSERT_NE(picture->handle(), nullptr);
  EXPECT_EQ(Picture(nullptr).type(), 0);
}

}  // namespace
