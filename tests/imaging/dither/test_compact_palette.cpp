// Palette compaction: the entries no pixel uses go, the kept ones keep their order, every
// pixel keeps its colour.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/dither/mDither8bpp.h"

namespace {

using mDither8bpp::CompactPalette;

// Compared as a whole through the defaulted ==, so the tests can compare colours directly.
struct Colour {
  int r, g, b;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// The halftone cube: 216 different colours.
void Halftone(cPal8bpp& pal) { ASSERT_TRUE(pal.CreateHalftone(4)); }

// An 8-bit image of the rows given, with the palette's table as its colour table.
void Image(cDIB& dib, const cPal8bpp& pal, const std::vector<std::vector<int>>& rows) {
  // No rows gives a 0 x 0 image, and rows[0] is not read.
  const int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
  ASSERT_TRUE(dib.Create(w, h, 8));
  std::vector<std::uint8_t> table;
  pal.GetPalette(table);
  // The image's colour table starts as a copy of the palette's, so the pixel values below are
  // palette indices.
  dib.SetPalette(table);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.lpBits()[y * dib.BytesPerScanline() + x] = std::uint8_t(rows[y][x]);
}

Colour PaletteColour(const cPal8bpp& pal, int i) { return {pal.rgbR(std::uint8_t(i)), pal.rgbG(std::uint8_t(i)), pal.rgbB(std::uint8_t(i))}; }

// What each pixel shows through the image's colour table.
std::vector<std::vector<Colour>> Shown(const cDIB& dib) {
  std::vector<std::uint8_t> table;
  dib.GetPalette(table);
  std::vector<std::vector<Colour>> shown(std::size_t(dib.Height()));
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      const std::uint8_t v = dib.lpBits()[y * dib.BytesPerScanline() + x];
      // Table entries are 4 bytes in blue, green, red order, so entry v starts at 4 * v.
      shown[y].push_back({table[4 * v + 2], table[4 * v + 1], table[4 * v]});
    }
  return shown;
}

std::vector<std::vector<int>> Pixels(const cDIB& dib) {
  std::vector<std::vector<int>> rows(std::size_t(dib.Height()));
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) rows[y].push_back(dib.lpBits()[y * dib.BytesPerScanline() + x]);
  return rows;
}

TEST(CompactPalette, KeepsTheUsedEntriesInTheirOrderAndEveryColour) {
  cPal8bpp pal;
  Halftone(pal);
  // A copy taken before compaction so that kept entries can be checked against their old colours.
  const cPal8bpp before = pal;
  cDIB dib;
  Image(dib, pal, {{200, 7, 3}, {50, 7, 215}, {3, 3, 200}});
  const auto shownBefore = Shown(dib);
  // The return value is the count of entries removed: 216 less the 5 used.
  EXPECT_EQ(CompactPalette(dib, pal), 216 - 5);
  ASSERT_EQ(pal.Entries(), 5);
  const int kept[5] = {3, 7, 50, 200, 215};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(PaletteColour(pal, k), PaletteColour(before, kept[k])) << k;
  // Old indices map to their rank among the kept ones: 3 to 0, 7 to 1, 50 to 2, 200 to 3 and 215
  // to 4.
  EXPECT_EQ(Pixels(dib), (std::vector<std::vector<int>>{{3, 1, 0}, {2, 1, 4}, {0, 0, 3}}));
  EXPECT_EQ(Shown(dib), shownBefore);
}

TEST(CompactPalette, OneColourKeepsTwoEntries) {
  for (int k : {0, 9, 215}) {
    SCOPED_TRACE(k);
    cPal8bpp pal;
    Halftone(pal);
    const cPal8bpp before = pal;
    cDIB dib;
    Image(dib, pal, {{k, k}, {k, k}});
    // 214 removed, because two entries remain even though one colour is used. The second is the
    // old entry 0.
    EXPECT_EQ(CompactPalette(dib, pal), 214);
    ASSERT_EQ(pal.Entries(), 2);
    EXPECT_EQ(PaletteColour(pal, 0), PaletteColour(before, k));
    EXPECT_EQ(PaletteColour(pal, 1), PaletteColour(before, 0));  // the same colour again when k is 0
    EXPECT_EQ(Pixels(dib), (std::vector<std::vector<int>>{{0, 0}, {0, 0}}));
  }
}

TEST(CompactPalette, AFullyUsedPaletteStaysAsItWas) {
  cPal8bpp pal;
  ASSERT_TRUE(pal.CreateGreyScale(1));  // 16 entries
  cDIB dib;
  Image(dib, pal, {{0, 1, 2, 3, 4, 5, 6, 7}, {15, 14, 13, 12, 11, 10, 9, 8}});
  const auto pixels = Pixels(dib);
  // Every entry is used, so nothing is removed and no pixel is rewritten.
  EXPECT_EQ(CompactPalette(dib, pal), 0);
  EXPECT_EQ(pal.Entries(), 16);
  EXPECT_EQ(Pixels(dib), pixels);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PaletteColour(pal, i), (Colour{17 * i, 17 * i, 17 * i}));
}

TEST(CompactPalette, AnImageWithoutPixelsLeavesOneEntry) {
  cPal8bpp pal;
  Halftone(pal);
  cDIB none;
  // No pixels: all but the old entry 0 (black) go.
  EXPECT_EQ(CompactPalette(none, pal), 215);
  EXPECT_EQ(pal.Entries(), 1);
  EXPECT_EQ(PaletteColour(pal, 0), (Colour{0, 0, 0}));
}

// A row of 3 pixels has one byte of padding; what it holds is no pixel.
TEST(CompactPalette, RowPaddingIsNotAPixel) {
  cPal8bpp pal;
  Halftone(pal);
  cDIB dib;
  Image(dib, pal, {{1, 2, 1}, {2, 2, 1}});
  // The padding byte after each 3-pixel row is set to indices that would add entries 100 and 101
  // if padding were scanned.
  dib.lpBits()[3] = 100;
  dib.lpBits()[dib.BytesPerScanline() + 3] = 101;
  EXPECT_EQ(CompactPalette(dib, pal), 214);
  EXPECT_EQ(pal.Entries(), 2);
  // Only indices 1 and 2 count, and they become 0 and 1.
  EXPECT_EQ(Pixels(dib), (std::vector<std::vector<int>>{{0, 1, 0}, {1, 1, 0}}));
}

}  // namespace
