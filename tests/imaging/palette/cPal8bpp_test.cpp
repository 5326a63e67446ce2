/*
 * Tests the 8-bit palette class: the fixed builders (EGA, halftone, greyscale, websafe),
 * nearest-colour look-ups, how the entry count and raw byte arrays behave, and the octree builder
 * of an optimal palette. Helpers turn lists of RGB triples into one-row 32-bit images and read
 * palette entries back as comparable Rgb values. Look-ups answer from the table as it stood at the
 * last BuildLogicalPalette, while returned colours come from the current bytes, so several tests
 * rebuild before searching. The octree cases trace by hand which pixels share a leaf, how averages
 * round, which branch is merged first and in what order leaves become entries.
 */
#include "imaging/palette/cPal8bpp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Plain ints keep comparisons numeric, and operator<< lets gtest print a failing colour as (r, g,
// b).
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

// Reads the stored slot whatever the current count is; the EGA test reads slots 16 to 255 this
// way.
Rgb EntryOf(const cPal8bpp& pal, int i) {
  const RGBQUAD& q = pal.lpPalette()[i];
  return {q.red, q.green, q.blue};
}

// Only the first Entries() slots are returned, so the vectors compare the palette's live size too.
std::vector<Rgb> EntriesOf(const cPal8bpp& pal) {
  std::vector<Rgb> out;
  for (int i = 0; i < pal.Entries(); ++i) out.push_back(EntryOf(pal, i));
  return out;
}

// A one-row 32-bit image of the given pixels.
void MakeRow(cDIB& dib, const std::vector<Rgb>& pixels) {
  // The image is one row with one pixel per triple; Pixel32 takes blue, green, red, then an unused
  // byte.
  ASSERT_TRUE(dib.Create(int(pixels.size()), 1, 32));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  for (std::size_t x = 0; x < pixels.size(); ++x)
    view(std::int32_t(x), 0) = Pixel32{std::uint8_t(pixels[x].b), std::uint8_t(pixels[x].g),
                                       std::uint8_t(pixels[x].r), 0};
}

std::vector<Rgb> Optimal(const std::vector<Rgb>& pixels, int nColors, int nLevels) {
  cDIB dib;
  MakeRow(dib, pixels);
  cPal8bpp pal;
  // All three channel weights are 1, so the child choice uses the raw channel values.
  EXPECT_TRUE(pal.CreateOptimal(dib, nColors, nLevels, 1.0f, 1.0f, 1.0f));
  return EntriesOf(pal);
}

// ---- fixed builders ----

TEST(cPal8bppBuilders, EgaIsTheSixteenClassicColoursInOrder) {
  const std::array<Rgb, 16> expected = {{{0, 0, 0},
                                         {128, 0, 0},
                                         {0, 128, 0},
                                         {128, 128, 0},
                                         {0, 0, 128},
                                         {128, 0, 128},
                                         {0, 128, 128},
                                         {192, 192, 192},
                                         {128, 128, 128},
                                         {255, 0, 0},
                                         {0, 255, 0},
                                         {255, 255, 0},
                                         {0, 0, 255},
                                         {255, 0, 255},
                                         {0, 255, 255},
                                         {255, 255, 255}}};
  cPal8bpp pal;
  pal.CreateEGA();
  ASSERT_EQ(pal.Entries(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(EntryOf(pal, i), expected[std::size_t(i)]) << "entry " << i;
  for (int i = 16; i < 256; ++i) EXPECT_EQ(EntryOf(pal, i), (Rgb{0, 0, 0}));
  // A successful build also creates the palette handle.
  ASSERT_NE(pal.hPal(), nullptr);
}

struct EntryCase {
  int level;
  int entries;
  int index;
  Rgb colour;
};

// Level L has L + 2 steps per channel of 255 / (L + 1), rounded: 51 at level 4, 64 at level 3, 85
// at level 2 and 128 at level 1. The index is r + n·g + n²·b with n = L + 2, so level-4 entry 43 =
// 1 + 6 + 36 is (51, 51, 51).
TEST(cPal8bppBuilders, HalftoneRunsRedInnerGreenMiddleBlueOuter) {
  const EntryCase cases[] = {
      {4, 216, 0, {0, 0, 0}},       {4, 216, 1, {51, 0, 0}},       {4, 216, 6, {0, 51, 0}},
      {4, 216, 36, {0, 0, 51}},     {4, 216, 43, {51, 51, 51}},    {4, 216, 5, {255, 0, 0}},
      {4, 216, 180, {0, 0, 255}},   {4, 216, 215, {255, 255, 255}}, {3, 125, 1, {64, 0, 0}},
      {3, 125, 4, {255, 0, 0}},     {3, 125, 124, {255, 255, 255}}, {2, 64, 1, {85, 0, 0}},
      {2, 64, 3, {255, 0, 0}},      {2, 64, 16, {0, 0, 85}},        {1, 27, 2, {255, 0, 0}},
      {1, 27, 4, {128, 128, 0}},    {1, 27, 26, {255, 255, 255}},   {0, 8, 1, {255, 0, 0}},
      {0, 8, 6, {0, 255, 255}},     {0, 8, 7, {255, 255, 255}},
  };
  for (const EntryCase& c : cases) {
    cPal8bpp pal;
    ASSERT_TRUE(pal.CreateHalftone(c.level));
    EXPECT_EQ(pal.Entries(), c.entries) << "level " << c.level;
    EXPECT_EQ(EntryOf(pal, c.index), c.colour) << "level " << c.level << " entry " << c.index;
  }
}

// Level 0 holds black and white, level 1 has 16 steps of 17, and level 2 has all 256 greys.
TEST(cPal8bppBuilders, GreyScaleLevels) {
  const EntryCase cases[] = {
      {0, 2, 0, {0, 0, 0}},     {0, 2, 1, {255, 255, 255}}, {1, 16, 1, {17, 17, 17}},
      {1, 16, 15, {255, 255, 255}}, {2, 256, 100, {100, 100, 100}}, {2, 256, 255, {255, 255, 255}},
  };
  for (const EntryCase& c : cases) {
    cPal8bpp pal;
    ASSERT_TRUE(pal.CreateGreyScale(c.level));
    EXPECT_EQ(pal.Entries(), c.entries);
    EXPECT_EQ(EntryOf(pal, c.index), c.colour) << "level " << c.level << " entry " << c.index;
  }
}

TEST(cPal8bppBuilders, WebsafeLayout) {
  // Entries 216 to 247 form a grey ramp of step 8, so entry 217 is 8 and entry 247 is (247 − 216)
  // · 8 = 248.
  const EntryCase cases[] = {
      {0, 256, 0, {0, 0, 0}},        {0, 256, 7, {192, 192, 192}},   {0, 256, 8, {51, 0, 0}},
      {0, 256, 11, {204, 0, 0}},     {0, 256, 12, {0, 51, 0}},       {0, 256, 215, {204, 255, 255}},
      {0, 256, 216, {0, 0, 0}},      {0, 256, 217, {8, 8, 8}},       {0, 256, 247, {248, 248, 248}},
      {0, 256, 248, {128, 128, 128}}, {0, 256, 249, {255, 0, 0}},     {0, 256, 255, {255, 255, 255}},
  };
  cPal8bpp pal;
  pal.CreateWebsafe();
  ASSERT_EQ(pal.Entries(), 256);
  for (const EntryCase& c : cases) EXPECT_EQ(EntryOf(pal, c.index), c.colour) << "entry " << c.index;

  // Every colour of the 6 x 6 x 6 cube is there exactly once outside entry 216.
  std::set<std::tuple<int, int, int>> cube;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = EntryOf(pal, i);
    // Entry 216 is black, which the cube also contains, so it is skipped. A failed insert
    // elsewhere would mean a cube colour appears twice.
    if (i != 216 && c.r % 51 == 0 && c.g % 51 == 0 && c.b % 51 == 0) {
      EXPECT_TRUE(cube.insert({c.r, c.g, c.b}).second) << "entry " << i;
    }
  }
  EXPECT_EQ(cube.size(), 216u);
}

TEST(cPal8bppBuilders, LevelsOutsideTheirRangeChangeNothing) {
  cPal8bpp pal;
  pal.CreateEGA();
  // Greyscale levels stop at 2 and halftone levels run 0 to 4; a refused call returns false and
  // leaves the EGA table untouched.
  EXPECT_FALSE(pal.CreateGreyScale(3));
  EXPECT_FALSE(pal.CreateHalftone(5));
  EXPECT_FALSE(pal.CreateHalftone(-1));
  EXPECT_EQ(pal.Entries(), 16);
  EXPECT_EQ(EntryOf(pal, 15), (Rgb{255, 255, 255}));
}

TEST(cPal8bppBuilders, IsGreyscale) {
  // An empty or uninitialised palette does not count as greyscale. Three zeroed entries do,
  // because every entry has equal channels.
  const std::pair<std::function<void(cPal8bpp&)>, bool> cases[] = {
      {[](cPal8bpp& p) { p.CreateGreyScale(1); }, true},
      {[](cPal8bpp& p) { p.CreateEGA(); }, false},
      {[](cPal8bpp& p) { p.Initialize(0); }, false},
      {[](cPal8bpp&) {}, false},
      {[](cPal8bpp& p) { p.Initialize(3); }, true},  // three black entries
  };
  for (const auto& [build, expected] : cases) {
    cPal8bpp pal;
    build(pal);
    EXPECT_EQ(pal.isGreyscale(), expected);
  }
}

// ---- look-ups ----

TEST(cPal8bppLookup, NearestEntryLowestIndexOnTies) {
  struct Case {
    std::vector<Rgb> table;
    Rgb query;
    int index;
  };
  // Distances are squared sums, and a tie keeps the lower index.
  const Case cases[] = {
      {{{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, 0},               // equally near: the lower index
      {{{9, 9, 9}, {9, 9, 9}, {0, 0, 0}}, {10, 10, 10}, 0},  // the same colour twice
      {{{0, 0, 0}, {255, 0, 0}, {0, 0, 255}}, {10, 0, 200}, 2},
      {{{0, 0, 0}, {255, 255, 255}}, {128, 128, 128}, 1},  // 3 * 128^2 > 3 * 127^2
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    for (const Rgb& e : c.table)
      bytes.insert(bytes.end(), {std::uint8_t(e.b), std::uint8_t(e.g), std::uint8_t(e.r), 0});
    cPal8bpp pal;
    pal.SetPalette(bytes);
    // The search table is built here; without this call, ClosestIndex would search the table from
    // an earlier build.
    pal.BuildLogicalPalette();
    // 99 is outside every table, so a call that never wrote the index would show.
    std::uint8_t index = 99;
    pal.ClosestIndex(std::uint8_t(c.query.r), std::uint8_t(c.query.g), std::uint8_t(c.query.b), index);
    EXPECT_EQ(index, c.index) << c.query;
  }
}

TEST(cPal8bppLookup, HalftoneLookups) {
  cPal8bpp pal;
  pal.CreateHalftone(4);
  // (250, 3, 3) is nearest to (255, 0, 0), which at level 4 is entry 5.
  const std::pair<Rgb, int> cases[] = {{{51, 0, 0}, 1}, {{0, 0, 51}, 36}, {{250, 3, 3}, 5}, {{255, 255, 255}, 215}};
  for (const auto& [colour, expected] : cases) {
    std::uint8_t index = 0;
    pal.ClosestIndex(std::uint8_t(colour.r), std::uint8_t(colour.g), std::uint8_t(colour.b), index);
    EXPECT_EQ(index, expected) << colour;
    std::uint8_t r = 0, g = 0, b = 0;
    pal.ClosestColor(std::uint8_t(colour.r), std::uint8_t(colour.g), std::uint8_t(colour.b), r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), EntryOf(pal, expected));
  }
}

TEST(cPal8bppLookup, LookupsSeeTheTableAsAtTheLastBuild) {
  cPal8bpp pal;
  pal.CreateHalftone(4);
  // The count drops to 1 and entry 215's red becomes 7, both after the build.
  pal.Entries(1);
  pal.rgbR(215, 7);
  std::uint8_t index = 0;
  pal.ClosestIndex(255, 255, 255, index);
  EXPECT_EQ(index, 215);  // the count written after the build is not searched yet
  std::uint8_t r = 0, g = 0, b = 0;
  pal.ClosestColor(255, 255, 255, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{7, 255, 255}));  // but the bytes are the current ones

  // After the rebuild, only entry 0 is searched, so black answers even for white.
  pal.BuildLogicalPalette();
  pal.ClosestIndex(255, 255, 255, index);
  EXPECT_EQ(index, 0);
}

TEST(cPal8bppLookup, EmptyPaletteAnswersIndexZero) {
  cPal8bpp pal;
  std::uint8_t index = 7, r = 1, g = 1, b = 1;
  pal.ClosestIndex(10, 20, 30, index);
  pal.ClosestColor(10, 20, 30, r, g, b);
  // A palette that was never filled answers index 0 and black.
  EXPECT_EQ(index, 0);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 0}));
}

// ---- the count and the editor's byte arrays ----

TEST(cPal8bppEntries, CountIsKeptWithinOneTo256) {
  // Counts are clamped to the range 1 to 256: 300 becomes 256, and 0 or −4 become 1.
  const std::pair<int, int> cases[] = {{300, 256}, {256, 256}, {17, 17}, {1, 1}, {0, 1}, {-4, 1}};
  for (const auto& [written, kept] : cases) {
    cPal8bpp pal;
    pal.CreateEGA();
    pal.Entries(std::int16_t(written));
    EXPECT_EQ(pal.Entries(), kept) << written;
    pal.BuildLogicalPalette();
    std::uint8_t index = 0;
    pal.ClosestIndex(255, 255, 255, index);
    // After a rebuild, the search never returns an index beyond the clamped count.
    EXPECT_LT(index, kept);
  }
}

TEST(cPal8bppEntries, SetPaletteTakesAtMost256Entries) {
  // One entry per four bytes, with leftovers dropped and at most 256 kept: 10 bytes give 2
  // entries, 3 give none and 1100 give 256.
  const std::pair<std::size_t, int> cases[] = {{0, 0}, {3, 0}, {10, 2}, {1024, 256}, {1100, 256}, {4096, 256}};
  for (const auto& [bytes, entries] : cases) {
    std::vector<std::uint8_t> in(bytes);
    for (std::size_t i = 0; i < bytes; ++i) in[i] = std::uint8_t(i * 7);
    cPal8bpp pal;
    pal.SetPalette(in);
    EXPECT_EQ(pal.Entries(), entries) << bytes;
    EXPECT_EQ(pal.hPal(), nullptr);
    std::vector<std::uint8_t> out{1, 2, 3};
    // GetPalette replaces the vector's contents with entries × 4 bytes, discarding the 1, 2, 3
    // placed there.
    pal.GetPalette(out);
    ASSERT_EQ(out.size(), std::size_t(entries) * 4);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
  }
}

TEST(cPal8bppEntries, DestroyEmptiesEverything) {
  cPal8bpp pal;
  pal.CreateWebsafe();
  pal.Destroy();
  EXPECT_EQ(pal.Entries(), 0);
  EXPECT_EQ(pal.lpPalette(), nullptr);
  EXPECT_EQ(pal.hPal(), nullptr);
  std::vector<std::uint8_t> out{1};
  // After Destroy, GetPalette yields no bytes.
  pal.GetPalette(out);
  EXPECT_TRUE(out.empty());
}

// ---- octree ----

TEST(cPal8bppOptimal, WorkedResults) {
  struct Case {
    std::vector<Rgb> pixels;
    int nColors, nLevels;
    std::vector<Rgb> expected;
  };
  // Each expected entry is the rounded average of the pixels that end in one leaf. (0,0,0) and
  // (2,2,2) share a leaf at depth 6 and give (1,1,1), while depth 8 keeps them apart. A budget of
  // 1 still leaves two entries because the root is not merged.
  const Case cases[] = {
      {{{10, 200, 30}, {10, 200, 30}, {10, 200, 30}}, 256, 6, {{10, 200, 30}}},
      {{{0, 0, 0}, {2, 2, 2}}, 256, 6, {{1, 1, 1}}},
      {{{0, 0, 0}, {2, 2, 2}}, 256, 8, {{0, 0, 0}, {2, 2, 2}}},
      {{{0, 0, 0}, {1, 1, 1}}, 256, 6, {{0, 0, 0}}},  // 0.5 rounds to 0
      {{{0, 0, 0}, {1, 1, 1}}, 256, 8, {{0, 0, 0}}},
      {{{0, 0, 0}, {255, 255, 255}}, 1, 6, {{0, 0, 0}, {255, 255, 255}}},  // the root is never merged
      // Ranges at depth 6: 0..4 and 5..8 part, 253..255 share one leaf.
      {{{0, 0, 0}, {4, 4, 4}}, 256, 6, {{2, 2, 2}}},
      {{{4, 4, 4}, {5, 5, 5}}, 256, 6, {{4, 4, 4}, {5, 5, 5}}},
      {{{253, 253, 253}, {255, 255, 255}}, 256, 6, {{254, 254, 254}}},
      {{{252, 252, 252}, {253, 253, 253}}, 256, 6, {{252, 252, 252}, {253, 253, 253}}},
      // Midpoints are halves rounded to even: 127.5 -> 128 splits 128 | 129 at the root,
      // 191.5 -> 192 splits 192 | 193 one level down.
      {{{128, 128, 128}, {129, 129, 129}}, 256, 1, {{128, 128, 128}, {129, 129, 129}}},
      {{{191, 191, 191}, {192, 192, 192}}, 256, 2, {{192, 192, 192}}},  // 191.5 -> 192
      {{{192, 192, 192}, {193, 193, 193}}, 256, 2, {{192, 192, 192}, {193, 193, 193}}},
      // Leaves are read in node order: first seen first.
      {{{255, 255, 255}, {0, 0, 0}}, 256, 1, {{255, 255, 255}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first pixel " << c.pixels[0] << ", depth " << c.nLevels);
    EXPECT_EQ(Optimal(c.pixels, c.nColors, c.nLevels), c.expected);
  }
}

// Two leaves under one branch are merged, then a branch of its own; the freed node
// numbers are handed out again, so the colour seen last takes a lower node number and
// comes before the white leaf.
TEST(cPal8bppOptimal, FreedNodesAreReusedAndOrderTheEntries) {
  const std::vector<Rgb> pixels = {{0, 0, 0}, {100, 0, 0}, {255, 255, 255}, {0, 0, 255}};
  // The budget is 2 colours at depth 2, yet three entries result, since merging stops at the
  // root's children.
  EXPECT_EQ(Optimal(pixels, 2, 2), (std::vector<Rgb>{{50, 0, 0}, {0, 0, 255}, {255, 255, 255}}));
}

TEST(cPal8bppOptimal, DeepestLevelFirstMostRecentBranchFirst) {
  struct Case {
    const char* what;
    std::vector<Rgb> pixels;
    int nColors, nLevels;
    std::vector<Rgb> expected;
  };
  const Case cases[] = {
      // Two branches at level 1 ((0 | 100) and (150 | 255)); the one listed last goes.
      {"most recent", {{0, 0, 0}, {100, 0, 0}, {150, 0, 0}, {255, 0, 0}}, 3, 2,
       {{0, 0, 0}, {100, 0, 0}, {202, 0, 0}}},
      // Level-2 branches go before any level-1 branch: (0 | 40) merge, 100 and 255 stay.
      {"deepest", {{0, 0, 0}, {40, 0, 0}, {100, 0, 0}, {255, 0, 0}}, 3, 3,
       {{20, 0, 0}, {100, 0, 0}, {255, 0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Optimal(c.pixels, c.nColors, c.nLevels), c.expected) << c.what;
}

// The child index sets bit 1 for red, bit 2 for green and bit 4 for blue on the high side of 128.
// (100, 200, 150) goes to 2 + 4 = 6. Weights scale a channel before the comparison: red 100 × 2 =
// 200 goes to child 1, and red 200 × 0.5 = 100 goes to child 0.
TEST(cPal8bppOptimal, ChildIndexAndWeights) {
  const struct {
    Rgb pixel;
    float rWeight;
    int child;
  } cases[] = {{{200, 100, 50}, 1.0f, 1}, {{100, 200, 150}, 1.0f, 6}, {{100, 0, 0}, 2.0f, 1}, {{200, 0, 0}, 0.5f, 0}};
  for (const auto& c : cases) {
    cDIB dib;
    MakeRow(dib, {c.pixel});
    cPal8bpp pal;
    ASSERT_TRUE(pal.CreateOptimal(dib, 256, 6, c.rWeight, 1.0f, 1.0f));
    // Node 1 is the root, and a child slot of 0 means no child, so node 0 is never a real node.
    const OctreeNode& root = pal.Nodes()[1];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(root.Child[std::size_t(i)] != 0, i == c.child) << c.pixel << " child " << i;
    EXPECT_EQ(EntriesOf(pal), std::vector<Rgb>{c.pixel});  // sums stay unweighted
  }
}

// Walks the tree from the root and counts the nodes reached.
int ReachableNodes(const cPal8bpp& pal, std::int32_t n) {
  int count = 1;
  for (std::int32_t c : pal.Nodes()[std::size_t(n)].Child)
    if (c) count += ReachableNodes(pal, c);
  return count;
}

TEST(cPal8bppOptimal, ManyColoursStayWithinTheBudgetAndNodesAreRecycled) {
  cDIB dib;
  ASSERT_TRUE(dib.Create(97, 61, 32));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  std::uint32_t seed = 12345;
  for (std::int32_t y = 0; y < view.rows; ++y)
    for (std::int32_t x = 0; x < view.columns; ++x) {
      // A fixed linear congruential sequence, so the noise image is the same on every run.
      seed = seed * 1664525u + 1013904223u;
      view(x, y) = Pixel32{std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8), 0};
    }
  for (int levels : {3, 6, 8})
    for (int nColors : {8, 16, 100, 256}) {
      cPal8bpp pal;
      ASSERT_TRUE(pal.CreateOptimal(dib, nColors, levels, 1.0f, 1.0f, 1.0f));
      EXPECT_LE(pal.Entries(), nColors) << levels << "/" << nColors;
      // Merging may overshoot the budget downwards, but at least min(nColors / 2, 8) entries must
      // remain.
      EXPECT_GE(pal.Entries(), std::min(nColors / 2, 8)) << levels << "/" << nColors;
      // Every node the palette counts as live must still hang in the tree, so merged children are
      // no longer counted.
      EXPECT_EQ(ReachableNodes(pal, 1), pal.NodeCount());
      // Slots grow by a tenth from 50 and never far beyond what is in use at the peak.
      EXPECT_LT(pal.Nodes().size(), std::size_t(4 * nColors * levels + 100));
    }
}

TEST(cPal8bppOptimal, RefusedInputsLeaveThePaletteAsItWas) {
  cDIB dib32, dib8;
  MakeRow(dib32, {{1, 2, 3}});
  ASSERT_TRUE(dib8.Create(2, 2, 8));
  cDIB empty;
  const struct {
    const cDIB* image;
    int nLevels;
  } cases[] = {{&dib32, 0}, {&dib32, 9}, {&dib32, -1}, {&dib8, 6}, {&empty, 6}};
  for (const auto& c : cases) {
    cPal8bpp pal;
    pal.CreateEGA();
    EXPECT_FALSE(pal.CreateOptimal(*c.image, 256, c.nLevels, 1.0f, 1.0f, 1.0f)) << c.nLevels;
    EXPECT_EQ(pal.Entries(), 16);
    // Entry 9 of EGA is red, so an unchanged value shows the old table survived the refusal.
    EXPECT_EQ(EntryOf(pal, 9), (Rgb{255, 0, 0}));
  }
}

TEST(cPal8bppOptimal, BudgetAbove256IsHeldTo256) {
  cDIB dib;
  ASSERT_TRUE(dib.Create(64, 64, 32));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  for (std::int32_t y = 0; y < 64; ++y)
    for (std::int32_t x = 0; x < 64; ++x) view(x, y) = Pixel32{std::uint8_t(4 * x), std::uint8_t(4 * y), 0, 0};
  cPal8bpp pal;
  ASSERT_TRUE(pal.CreateOptimal(dib, 5000, 8, 1.0f, 1.0f, 1.0f));
  EXPECT_LE(pal.Entries(), 256);
  // Close to 256 entries remain, so the request of 5000 was held to 256 instead of collapsing the
  // tree.
  EXPECT_GT(pal.Entries(), 200);
}

// 8.6 million white pixels: the sums pass 2^31, in a leaf and again when the last pixel,
// (150, 150, 150), makes a second leaf under the same branch and the two are merged.
TEST(cPal8bppOptimal, LargeSumsDoNotOverflow) {
  cDIB dib;
  ASSERT_TRUE(dib.Create(4100, 2100, 32));
  // Every byte is 255, so every pixel starts white.
  std::fill(dib.lpBits(), dib.lpBits() + dib.Size(), std::uint8_t(255));
  BitsView2D32 view;
  MapBits32bpp(view, dib);
  // At depth 2, 150 and 255 both fall on the high side of 128 at the root, then split at 192 one
  // level down: two leaves under one branch. 8,610,000 white pixels sum to 2,195,550,000 per
  // channel, above 2^31.
  view(4099, 2099) = Pixel32{150, 150, 150, 0};
  for (int nColors : {256, 1}) {
    cPal8bpp pal;
    ASSERT_TRUE(pal.CreateOptimal(dib, nColors, 2, 1.0f, 1.0f, 1.0f));
    const std::vector<Rgb> expected =
        nColors == 1 ? std::vector<Rgb>{{255, 255, 255}} : std::vector<Rgb>{{255, 255, 255}, {150, 150, 150}};
    EXPECT_EQ(EntriesOf(pal), expected) << nColors;
  }
}

}  // namespace
