/*
 * Tests the module's reduction of 32-bit images to 8-bit indexed images. The palette mode and
 * dither method are module-wide settings that tests change, so the fixture builds the shared
 * tables and resets both settings before each test. The helpers build 32-bit sources and run the
 * reduction in one of two ways: Reduce lets it build the palette for the chosen mode, and
 * ReduceKept installs a caller's table and inverse map and asks for them to be kept. Index grids
 * are then read back and compared with hand-worked values, including a plain reference diffusion
 * pass.
 */
#include "imaging/dither/mDither8bpp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace mDither8bpp;

// A colour given red first; Fill and FromRows store it into Pixel32 as blue, green, red with the
// fourth byte 0.
struct Rgb {
  int r, g, b;
};

using Grid = std::vector<std::vector<int>>;

class Dither : public testing::Test {
 protected:
  // Runs before every test so that settings an earlier test left do not carry over. Tests that
  // call DitherTo8bpp directly, without Reduce, rely on this halftone, no-dither baseline.
  void SetUp() override {
    InitDitherTables();
    SetPaletteMode(PaletteHalftone);
    SetDitherMethod(DitherNone);
  }

  // A failed Create stops only this helper, not the calling test, because ASSERT_* returns from
  // the function it sits in.
  static void Fill(cDIB& dib, int w, int h, Rgb c) {
    ASSERT_TRUE(dib.Create(w, h, 32));
    BitsView2D32 v;
    MapBits32bpp(v, dib);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) v(x, y) = Pixel32{std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 0};
  }

  // Rows of pixels, top row first.
  static void FromRows(cDIB& dib, const std::vector<std::vector<Rgb>>& rows) {
    // The width is taken from the first row, so there must be at least one row and every row must
    // be as long.
    const int h = int(rows.size()), w = int(rows[0].size());
    ASSERT_TRUE(dib.Create(w, h, 32));
    BitsView2D32 v;
    MapBits32bpp(v, dib);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb& c = rows[std::size_t(y)][std::size_t(x)];
        v(x, y) = Pixel32{std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 0};
      }
  }

  // Dereferences the optional from GetPixelIndex, so dib8 must be an 8-bit image; the optional is
  // filled for every in-range pixel, as GetPixelIndexInsideTheImageOnly checks.
  static Grid Indices(const cDIB& dib8) {
    Grid g(std::size_t(dib8.Height()), std::vector<int>(std::size_t(dib8.Width())));
    for (int y = 0; y < dib8.Height(); ++y)
      for (int x = 0; x < dib8.Width(); ++x) g[std::size_t(y)][std::size_t(x)] = *GetPixelIndex(dib8, x, y);
    return g;
  }

  // Passing keep = false makes the reduction build the palette for `mode` into `pal`, which stays
  // in the fixture so tests can read its entry count afterwards.
  Grid Reduce(const cDIB& src, std::int32_t mode, std::int32_t method) {
    SetPaletteMode(mode);
    SetDitherMethod(method);
    cDIB out;
    EXPECT_TRUE(DitherTo8bpp(src, out, pal, false));
    return Indices(out);
  }

  // Reduces through a palette of the caller's making: `table` and the inverse map built
  // from it, kept as they stand.
  Grid ReduceKept(const cDIB& src, const std::vector<Rgb>& table, std::int32_t method) {
    std::vector<std::uint8_t> bytes;
    // Four bytes per entry in blue, green, red, 0 order, the RGBQUAD layout.
    for (const Rgb& e : table) bytes.insert(bytes.end(), {std::uint8_t(e.b), std::uint8_t(e.g), std::uint8_t(e.r), 0});
    pal.SetPalette(bytes);
    pal.BuildLogicalPalette();
    // The inverse map must be built after SetPalette so that it reflects this table; with keep =
    // true the reduction uses it as it stands and does not rebuild it (see
    // KeepPaletteReusesTheStaleInverseMap).
    BuildInverseColorMap(pal);
    // Optimal mode sends the lookup through the inverse map rather than the halftone cube.
    SetPaletteMode(PaletteOptimal);
    SetDitherMethod(method);
    cDIB out;
    EXPECT_TRUE(DitherTo8bpp(src, out, pal, true));
    return Indices(out);
  }

  // Shared by every reduction in a test; each Reduce call rebuilds it and ReduceKept replaces it.
  cPal8bpp pal;
};

// Entry i is grey 17 * i (0, 17, ..., 255), one entry per level of the 16-level lookup, so level i
// lands on index i.
std::vector<Rgb> Greys16() {
  std::vector<Rgb> t;
  for (int i = 0; i < 16; ++i) t.push_back({17 * i, 17 * i, 17 * i});
  return t;
}

// The expected index of (x, y) from a 4 x 4 tile, rows by y.
void ExpectTiled(const Grid& got, const int (&tile)[4][4]) {
  // The ordered matrix repeats every 4 pixels, so the tile is indexed by y % 4, then x % 4.
  for (std::size_t y = 0; y < got.size(); ++y)
    for (std::size_t x = 0; x < got[y].size(); ++x) EXPECT_EQ(got[y][x], tile[y % 4][x % 4]) << "(" << x << ", " << y << ")";
}

TEST_F(Dither, TablesHoldTheirRoundedValues) {
  const DitherTables& t = *Tables();
  // Indexed [y][x]: the first subscript is the row.
  const int cube[4][4] = {{3, 29, 10, 35}, {41, 16, 48, 22}, {13, 38, 6, 32}, {51, 26, 45, 19}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.BayerCube[y][x], cube[y][x]);
  // Each table is read at the value plus its offset (51, 8 or 255) so that negative inputs fit.
  // Clamp51 rounds to levels of 51 (127 gives 2, 128 gives 3, 280 clamps to 5) and Clamp17 to
  // levels of 17. The error tables hold round(e * k / 16) with halves going to even: 8/16 = 0.5
  // gives 0 while 24/16 = 1.5 gives 2.
  const struct {
    const char* table;
    int at, expected, got;
  } cases[] = {
      {"Clamp51", 25, 0, t.Clamp51[25 + 51]},         {"Clamp51", 26, 1, t.Clamp51[26 + 51]},
      {"Clamp51", 280, 5, t.Clamp51[280 + 51]},       {"Clamp51", -51, 0, t.Clamp51[0]},
      {"Clamp51", 127, 2, t.Clamp51[127 + 51]},       {"Clamp51", 128, 3, t.Clamp51[128 + 51]},
      {"Clamp17", 8, 0, t.Clamp17[8 + 8]},            {"Clamp17", 9, 1, t.Clamp17[9 + 8]},
      {"Clamp17", 262, 15, t.Clamp17[262 + 8]},       {"Clamp17", -8, 0, t.Clamp17[0]},
      {"ErrorTable1", 8, 0, t.ErrorTable1[8 + 255]},  {"ErrorTable1", 24, 2, t.ErrorTable1[24 + 255]},
      {"ErrorTable1", -8, 0, t.ErrorTable1[-8 + 255]}, {"ErrorTable3", 255, 48, t.ErrorTable3[255 + 255]},
      {"ErrorTable5", -255, -80, t.ErrorTable5[0]},    {"ErrorTable7", 2, 1, t.ErrorTable7[2 + 255]},
      {"ErrorTable7", -3, -1, t.ErrorTable7[-3 + 255]},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.table << "(" << c.at << ")";
  // Cube index is r + 6 * g + 36 * b over levels 0..5.
  EXPECT_EQ(t.CubeIndex[5][0][5], 185);  // [b][g][r]: r 5 + 36 * 5
}

TEST_F(Dither, HalftoneNearest) {
  // (26, 26, 26) rounds to level 1 in every channel, so 1 + 6 + 36 = 43. In (127, 128, 0) red and
  // green round apart, to levels 2 and 3, giving 2 + 6 * 3.
  const struct {
    Rgb colour;
    int index;
  } cases[] = {{{25, 25, 25}, 0},   {{26, 26, 26}, 43}, {{255, 0, 0}, 5},  {{0, 0, 255}, 180},
               {{0, 255, 0}, 30},   {{255, 255, 255}, 215}, {{127, 128, 0}, 2 + 18}};
  for (const auto& c : cases) {
    cDIB src;
    Fill(src, 3, 2, c.colour);
    const Grid got = Reduce(src, PaletteHalftone, DitherNone);
    EXPECT_EQ(got, Grid(2, std::vector<int>(3, c.index))) << c.colour.r << "," << c.colour.g << "," << c.colour.b;
  }
  // A 6 x 6 x 6 cube gives 216 entries.
  EXPECT_EQ(pal.Entries(), 216);
}

// On an all-25 image, (3, 1) and (1, 3) would swap under a transposed matrix.
TEST_F(Dither, HalftoneOrderedFollowsTheMatrixRowsByY) {
  cDIB src;
  Fill(src, 7, 6, {25, 25, 25});
  // The 43s sit exactly where BayerCube holds less than 25. In row 3 (51, 26, 45, 19), only x % 4
  // == 3 goes up.
  const int tile[4][4] = {{43, 0, 43, 0}, {0, 43, 0, 43}, {43, 0, 43, 0}, {0, 0, 0, 43}};
  const Grid got = Reduce(src, PaletteHalftone, DitherOrdered);
  ExpectTiled(got, tile);
  EXPECT_EQ(got[1][3], 43);
  EXPECT_EQ(got[3][1], 0);
}

// At the ends of the range, and for a pure cube corner, ordered dithering must not move any pixel
// off its exact entry.
TEST_F(Dither, OrderedKeepsBlackAndWhite) {
  const struct {
    std::int32_t mode;
    Rgb colour;
    int index;
  } cases[] = {{PaletteHalftone, {0, 0, 0}, 0}, {PaletteHalftone, {255, 255, 255}, 215}, {PaletteHalftone, {255, 0, 0}, 5}};
  for (const auto& c : cases) {
    cDIB src;
    Fill(src, 5, 5, c.colour);
    EXPECT_EQ(Reduce(src, c.mode, DitherOrdered), Grid(5, std::vector<int>(5, c.index)));
  }
  cDIB white;
  Fill(white, 5, 5, {255, 255, 255});
  // The same holds on the kept-palette road: white maps to the last grey, entry 15.
  EXPECT_EQ(ReduceKept(white, Greys16(), DitherOrdered), Grid(5, std::vector<int>(5, 15)));
}

TEST_F(Dither, OptimalOrderedOnAnAllEightImage) {
  cDIB src;
  // 8 is below the 8.5 boundary of Clamp17, so with no dithering the whole image would be index 0;
  // the matrix lifts some cells to index 1.
  Fill(src, 6, 5, {8, 8, 8});
  // Greys 0, 17, ...: the map's index of (17, 17, 17) is 1 and of (0, 0, 0) is 0; 1 where
  // the threshold is 1..7.
  const int tile[4][4] = {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 1}};
  ExpectTiled(ReduceKept(src, Greys16(), DitherOrdered), tile);
}

// The colour is first cut to 16 levels, then looked up: (8, 8, 8) counts as black even
// though (12, 12, 12) is nearer.
TEST_F(Dither, OptimalNearestQuantisesToSixteenLevelsFirst) {
  // (9, 9, 9) reaches level 1 (grey 17) and (30, 30, 30) level 2 (grey 34); the map gives entry 1
  // (12) for both. (8, 8, 8) drops to level 0 and so to black.
  const struct {
    Rgb colour;
    int index;
  } cases[] = {{{8, 8, 8}, 0}, {{9, 9, 9}, 1}, {{0, 0, 0}, 0}, {{30, 30, 30}, 1}};
  for (const auto& c : cases) {
    cDIB src;
    Fill(src, 2, 2, c.colour);
    EXPECT_EQ(ReduceKept(src, {{0, 0, 0}, {12, 12, 12}}, DitherNone), Grid(2, std::vector<int>(2, c.index)))
        << c.colour.r;
  }
}

// Hand-worked halftone diffusions (red only; indices 0 = black, 1 = (51, 0, 0)).
TEST_F(Dither, FloydSteinbergWorkedExamples) {
  const struct {
    const char* what;
    std::vector<std::vector<Rgb>> image;
    Grid expected;
  } cases[] = {
      // Error (2, 1, 1): 7/16 of 2 rounds to 1 for the right neighbour, 25 -> 26.
      {"right share", {{{2, 1, 1}, {25, 0, 0}}}, {{0, 1}}},
      // Error (2, 1, 0) sums to 3: nothing is passed on.
      {"three or less", {{{2, 1, 0}, {25, 0, 0}}}, {{0, 0}}},
      {"below share", {{{2, 1, 1}}, {{25, 0, 0}}}, {{0}, {1}}},
      // (2, 1, 1) gives 3/16 and 1/16 of 2, both 0: the 25 below left or below right stays.
      {"below left rounds to 0", {{{0, 0, 0}, {2, 1, 1}}, {{25, 0, 0}, {0, 0, 0}}}, {{0, 0}, {0, 0}}},
      {"below right rounds to 0", {{{2, 1, 1}, {0, 0, 0}}, {{0, 0, 0}, {25, 0, 0}}}, {{0, 0}, {0, 0}}},
      // 40 -> 51 (error -11): right 30 - 5 = 25, below 0 - 3 clamps to 0, below right
      // 17 - 1 = 16; 25 -> 0 (error 25): below right 16 + 8 = 24, below left 0 + 5 = 5;
      // 5 -> 0 (error 5): right 24 + 2 = 26 -> 51. Without the clamp at 0 the 5 would be
      // 2 and pass nothing on.
      {"every share, clamped one by one", {{{40, 0, 0}, {30, 0, 0}}, {{0, 0, 0}, {17, 0, 0}}}, {{1, 0}, {0, 1}}},
      // The last pixel of a row passes nothing to the first of the next: 21 + 2 stays 0.
      {"no wrap", {{{0, 0, 0}, {12, 0, 0}}, {{21, 0, 0}, {0, 0, 0}}}, {{0, 0}, {0, 0}}},
      // Every row runs left to right: 20 passes 9 on, 9 passes 4, 22 + 4 = 26.
      {"no serpentine", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{20, 0, 0}, {0, 0, 0}, {22, 0, 0}}},
       {{0, 0, 0}, {0, 0, 1}}},
  };
  for (const auto& c : cases) {
    cDIB src;
    FromRows(src, c.image);
    // Snapshot of the source bits. The diffusion adds error to pixels it has not reached yet, and
    // the check below requires that this happens outside `src`.
    std::vector<std::uint8_t> before(src.lpBits(), src.lpBits() + src.Size());
    EXPECT_EQ(Reduce(src, PaletteHalftone, DitherFloydSteinberg), c.expected) << c.what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), src.lpBits())) << c.what << ": source written";
  }
}

// The diffusion written the plain way, over a full working copy, straight from the
// tables: the reduction must give the same indices for every shape of image.
Grid PlainFloydSteinberg(const cDIB& src, const cPal8bpp& pal, bool halftone) {
  const DitherTables& t = *Tables();
  const int w = src.Width(), h = src.Height();
  // Errors are added into this int copy, so `src` itself is never written.
  std::vector<std::array<int, 3>> work(std::size_t(w) * h);  // blue, green, red
  BitsView2D32 v;
  MapBits32bpp(v, src);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) work[std::size_t(y) * w + x] = {v(x, y).blue, v(x, y).green, v(x, y).red};
  // Skips targets outside the image (left of column 0, right of the last column, or below the last
  // row). It adds the table's share of each channel's error and clamps to 0..255 after every
  // single addition. The "every share, clamped one by one" case depends on that order. The table
  // index e + 255 stays in 0..510 because p and q are both bytes.
  auto share = [&](int x, int y, const std::array<std::int16_t, 511>& table, const std::array<int, 3>& e) {
    if (x < 0 || x >= w || y >= h) return;
    for (int c = 0; c < 3; ++c) {
      int& value = work[std::size_t(y) * w + x][std::size_t(c)];
      value = std::clamp(value + table[std::size_t(e[std::size_t(c)] + 255)], 0, 255);
    }
  };
  Grid out(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<int, 3> p = work[std::size_t(y) * w + x];
      int index;
      // Halftone: each channel is rounded to 6 levels, then the cube is read as
      // [blue][green][red].
      if (halftone) {
        auto level = [&](int c) { return t.Clamp51[std::size_t(c + 51)]; };
        index = t.CubeIndex[level(p[0])][level(p[1])][level(p[2])];
      } else {
        auto level = [&](int c) { return t.Clamp17[std::size_t(c + 8)]; };
        // Optimal: each channel is cut to 16 levels, and the 4096-entry inverse map is indexed by
        // red + 16 * green + 256 * blue.
        index = InverseColorMap()[std::size_t(level(p[2]) + 16 * level(p[1]) + 256 * level(p[0]))];
      }
      out[std::size_t(y)][std::size_t(x)] = index;
      const RGBQUAD& q = pal.lpPalette()[index];
      // The error is taken against the chosen palette entry's colour, not against the level.
      const std::array<int, 3> e = {p[0] - q.blue, p[1] - q.green, p[2] - q.red};
      // A total absolute error of 3 or less passes nothing on, as the "three or less" case shows.
      if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3) continue;
      share(x + 1, y, t.ErrorTable7, e);
      share(x, y + 1, t.ErrorTable5, e);
      share(x + 1, y + 1, t.ErrorTable1, e);
      share(x - 1, y + 1, t.ErrorTable3, e);
    }
  return out;
}

// Covers single rows and single columns, where some neighbours never exist, in both palette modes.
TEST_F(Dither, FloydSteinbergMatchesThePlainPassOnEveryShape) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 2}, {2, 5}, {3, 3}, {4, 7}, {5, 2}, {17, 9}, {64, 33}};
  // A fixed seed makes every run build the same images.
  std::uint32_t seed = 99;
  for (const auto& [w, h] : sizes)
    for (std::int32_t mode : {PaletteHalftone, PaletteOptimal}) {
      cDIB src, out;
      ASSERT_TRUE(src.Create(w, h, 32));
      BitsView2D32 v;
      MapBits32bpp(v, src);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          seed = seed * 1664525u + 1013904223u;
          // Mostly smooth with noise, some saturated pixels to exercise the clamps.
          const int noise = int(seed >> 27) - 16;
          auto channel = [&](int base) { return std::uint8_t(std::clamp(base + noise, 0, 255)); };
          // Three seed bits are zero about one time in eight, giving a saturated blue-and-red
          // pixel that drives the clamps.
          v(x, y) = (seed & 0x700) == 0 ? Pixel32{255, 0, 255, 0}
                                        : Pixel32{channel(9 * x), channel(13 * y), channel(4 * (x + y)), 0};
        }
      SetPaletteMode(mode);
      SetDitherMethod(DitherFloydSteinberg);
      // keep = false builds the palette from this image. The reference then reads the same `pal`
      // and, in optimal mode, the inverse map the reduction left behind.
      ASSERT_TRUE(DitherTo8bpp(src, out, pal, false));
      EXPECT_EQ(Indices(out), PlainFloydSteinberg(src, pal, mode == PaletteHalftone)) << w << " x " << h << " mode " << mode;
    }
}

TEST_F(Dither, FloydSteinbergOnTheOptimalRoadUsesThePaletteCopy) {
  // Greys: 12 -> level 1 of 16 -> grey 17 (error -5 each channel, 15 in all):
  // right 7/16 of -5 = -2 each: 26 - 2 = 24 -> level 1 (17) instead of 26 -> level 2 (34).
  cDIB src;
  FromRows(src, {{{12, 12, 12}, {26, 26, 26}}});
  EXPECT_EQ(ReduceKept(src, Greys16(), DitherFloydSteinberg), (Grid{{1, 1}}));
  // On its own, 26 receives no error and maps to level 2; so the 1 above comes from the diffused
  // -2.
  cDIB one;
  FromRows(one, {{{26, 26, 26}}});
  EXPECT_EQ(ReduceKept(one, Greys16(), DitherFloydSteinberg), (Grid{{2}}));
}

TEST_F(Dither, OneByOneImageDiffusesNothing) {
  for (std::int32_t method : {DitherNone, DitherOrdered, DitherFloydSteinberg}) {
    cDIB src;
    Fill(src, 1, 1, {100, 150, 200});
    // The one pixel's four bytes, compared afterwards to show the source was not written.
    const std::uint32_t before = *reinterpret_cast<const std::uint32_t*>(src.lpBits());
    EXPECT_EQ(Reduce(src, PaletteHalftone, method).size(), 1u);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(src.lpBits()), before);
  }
}

// Runs under the fixture's halftone, no-dither settings.
TEST_F(Dither, TargetCarriesAll256EntriesOfThePaletteTable) {
  cDIB src, out;
  Fill(src, 5, 3, {255, 0, 0});
  ASSERT_TRUE(DitherTo8bpp(src, out, pal, false));
  EXPECT_EQ(out.BPP(), 8);
  EXPECT_EQ(out.Width(), 5);
  EXPECT_EQ(out.Height(), 3);
  std::vector<std::uint8_t> table;
  out.GetPalette(table);
  // 256 entries of 4 bytes, although halftone fills only 216.
  ASSERT_EQ(table.size(), 1024u);
  EXPECT_EQ(std::memcmp(table.data(), pal.lpPalette(), 1024), 0);
  EXPECT_EQ(table[5 * 4 + 2], 255);  // entry 5 is red
  for (std::size_t i = 216 * 4; i < 1024; ++i) EXPECT_EQ(table[i], 0) << i;
  // Row padding of the 5-pixel rows stays 0.
  for (int y = 0; y < 3; ++y)
    for (int x = 5; x < out.BytesPerScanline(); ++x) EXPECT_EQ(out.lpBits()[y * out.BytesPerScanline() + x], 0);
}

TEST_F(Dither, EveryRoadWritesIndicesOfThePalette) {
  cDIB src;
  ASSERT_TRUE(src.Create(37, 23, 32));
  BitsView2D32 v;
  MapBits32bpp(v, src);
  for (std::int32_t y = 0; y < 23; ++y)
    for (std::int32_t x = 0; x < 37; ++x) v(x, y) = Pixel32{std::uint8_t(7 * x), std::uint8_t(11 * y), std::uint8_t(x * y), 0};
  for (std::int32_t mode : {PaletteHalftone, PaletteOptimal})
    for (std::int32_t method : {DitherNone, DitherOrdered, DitherFloydSteinberg}) {
      const Grid got = Reduce(src, mode, method);
      for (const auto& row : got)
        for (int i : row) ASSERT_LT(i, pal.Entries()) << mode << "/" << method;
    }
}

TEST_F(Dither, SettingsOutsideTheirRangesMapNothing) {
  cDIB src;
  Fill(src, 3, 3, {255, 255, 255});
  // Method 3 is not one of the three methods and leaves every index at 0.
  EXPECT_EQ(Reduce(src, PaletteHalftone, 3), Grid(3, std::vector<int>(3, 0)));
  // Gives the palette 16 entries first, so the check below can show that mode 2 built nothing.
  pal.CreateEGA();
  EXPECT_EQ(Reduce(src, 2, DitherNone), Grid(3, std::vector<int>(3, 0)));
  EXPECT_EQ(pal.Entries(), 16);  // no palette built for an unknown mode
}

TEST_F(Dither, KeepPaletteReusesTheStaleInverseMap) {
  SetPaletteMode(PaletteOptimal);
  SetDitherMethod(DitherNone);
  cDIB first, second, out;
  FromRows(first, {{{0, 0, 0}, {255, 0, 0}}});
  ASSERT_TRUE(DitherTo8bpp(first, out, pal, false));
  ASSERT_EQ(pal.Entries(), 2);
  // A copy of the map built for the black-and-red palette.
  const std::array<std::uint8_t, 4096> map = InverseColorMap();

  // The table changes behind the module's back; the kept road still looks up the old map.
  pal.CreateGreyScale(2);
  FromRows(second, {{{0, 0, 255}, {250, 10, 10}, {0, 0, 0}}});
  ASSERT_TRUE(DitherTo8bpp(second, out, pal, true));
  EXPECT_EQ(InverseColorMap(), map);
  // Looked up in the old map: blue is nearer black (0), (250, 10, 10) is nearer red (1), and black
  // is 0.
  EXPECT_EQ(Indices(out), (Grid{{0, 1, 0}}));
  std::vector<std::uint8_t> table;
  out.GetPalette(table);
  EXPECT_EQ(table[1 * 4], 1);  // colour table from the current palette: grey 1
}

// A 640 x 480 frame is sampled at 50 x 38 (converter) or 150 x 112 (editor); a colour in
// a pixel that the sample skips does not reach the palette.
TEST_F(Dither, OptimalPaletteIsBuiltFromTheFittedSample) {
  const struct {
    int x, y;
    OptimalSampling sampling;
    int entries;
  } cases[] = {{1, 1, ConverterSampling, 1}, {13, 13, ConverterSampling, 2}, {4, 4, ConverterSampling, 1},
               {4, 4, EditorSampling, 2},    {1, 1, EditorSampling, 1}};
  // The second entry appears only when the white pixel lies on a sampled position of the chosen
  // sampling.
  SetPaletteMode(PaletteOptimal);
  for (const auto& c : cases) {
    cDIB src, out;
    Fill(src, 640, 480, {0, 0, 0});
    BitsView2D32 v;
    MapBits32bpp(v, src);
    v(c.x, c.y) = Pixel32{255, 255, 255, 0};
    ASSERT_TRUE(DitherTo8bpp(src, out, pal, false, c.sampling));
    EXPECT_EQ(pal.Entries(), c.entries) << c.x << "," << c.y << " box " << c.sampling.FitBox;
  }
}

TEST_F(Dither, EditorSamplingUsesTheDeeperTree) {
  SetPaletteMode(PaletteOptimal);
  cDIB src, out;
  FromRows(src, {{{0, 0, 0}, {2, 2, 2}}});
  // Under converter sampling (0, 0, 0) and (2, 2, 2) fall into one entry; editor sampling keeps
  // them apart.
  ASSERT_TRUE(DitherTo8bpp(src, out, pal, false, ConverterSampling));
  EXPECT_EQ(pal.Entries(), 1);
  ASSERT_TRUE(DitherTo8bpp(src, out, pal, false, EditorSampling));
  EXPECT_EQ(pal.Entries(), 2);
  // A sampling of {150, 9} is refused, and the palette keeps the two entries of the previous call.
  EXPECT_FALSE(DitherTo8bpp(src, out, pal, false, OptimalSampling{150, 9}));
  EXPECT_EQ(pal.Entries(), 2);
}

TEST_F(Dither, SourceMustBe32Bits) {
  cDIB src, out;
  ASSERT_TRUE(src.Create(4, 4, 8));
  ASSERT_TRUE(out.Create(2, 2, 8));
  // A source that is not 32-bit is refused and `out` is left as it was, still 2 wide.
  EXPECT_FALSE(DitherTo8bpp(src, out, pal, false));
  EXPECT_EQ(out.Width(), 2);
  cDIB empty;
  EXPECT_FALSE(DitherTo8bpp(empty, out, pal, false));
}

TEST_F(Dither, GetPixelIndexInsideTheImageOnly) {
  cDIB src, out;
  // (51, 51, 51) is level 1 in every channel, index 43; the other colours are cube corners.
  FromRows(src, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 0, 0}, {255, 255, 255}, {51, 51, 51}}});
  ASSERT_TRUE(DitherTo8bpp(src, out, pal, false));
  // 3 index bytes per row are padded to 4, so x = 3 is padding.
  ASSERT_EQ(out.BytesPerScanline(), 4);
  const struct {
    int x, y;
    std::optional<std::uint8_t> index;
  } cases[] = {{0, 0, 5}, {2, 0, 180}, {1, 1, 215}, {2, 1, 43}, {3, 0, std::nullopt},  // row padding
               {-1, 0, std::nullopt}, {0, 2, std::nullopt}, {0, -1, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(GetPixelIndex(out, c.x, c.y), c.index) << c.x << "," << c.y;
  // A 32-bit image gives no index even at a valid position.
  EXPECT_EQ(GetPixelIndex(src, 0, 0), std::nullopt);  // not an 8-bit image
  EXPECT_EQ(GetPixelIndex(cDIB{}, 0, 0), std::nullopt);
}

}  // namespace
