// The GIF writer: the byte layout, files read back by giflib and gifsicle, and saves that
// fail without harming the file they were meant to replace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <functional>

#include "imaging/gif/GIFByteSink.h"
#include "imaging/gif/cGIF.h"
#include "writer_test_support.h"

namespace {

using namespace giftest;

// Builds the byte vector of a text without its terminating zero, since the length comes from
// strlen; so "GIF89a" gives six bytes.
std::vector<std::uint8_t> Bytes(const char* text) { return {text, text + std::strlen(text)}; }

void Append(std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& more) {
  v.insert(v.end(), more.begin(), more.end());
}

// One 2 x 2 frame of index 1 over a 16-entry global table.
void MakeWorkedExample(cGIF& gif, const std::vector<RGBQUAD>& pal) {
  // ASSERT_TRUE in a void helper only returns from this helper on failure, so the caller goes on
  // with whatever frames exist.
  ASSERT_TRUE(gif.FrameInsert(1, 2, 2));
  SetGlobalPalette(gif, pal);
  gif.FrameDelay(1, 10);
  // Rows of the frame's image are BytesPerScanline apart, which may exceed the width, so each
  // pixel is placed by row stride plus column rather than by a flat index.
  cDIB* img = gif.FrameDIBXOR(1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) img->lpBits()[y * img->BytesPerScanline() + x] = 1;
}

TEST(GIFWriter, WorkedExampleByteForByte) {
  std::vector<RGBQUAD> pal(16);
  for (int i = 0; i < 16; ++i)
    pal[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - 16 * i), std::uint8_t(16 * i), 0};
  cGIF gif;
  MakeWorkedExample(gif, pal);

  std::vector<std::uint8_t> want = Bytes("GIF89a");
  // Screen 2 x 2; flags 0xB3 are global table present (0x80), colour resolution 3 (0x30) and size
  // field 3, which means 2^(3+1) = 16 entries; background 0, aspect 0.
  Append(want, {0x02, 0x00, 0x02, 0x00, 0xB3, 0x00, 0x00});
  for (const RGBQUAD& c : pal) Append(want, {c.red, c.green, c.blue});
  Append(want, {0x21, 0xFF, 0x0B});
  Append(want, Bytes("NETSCAPE2.0"));
  // Sub-block of 3 bytes: 1, then loop count 0 written little-endian, then the block terminator.
  Append(want, {0x03, 0x01, 0x00, 0x00, 0x00});
  // Control extension with flags 0 and delay 10 as 0x0A 0x00, transparent index 0.
  Append(want, {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00});
  // Descriptor at (0, 0), size 2 x 2; its flags carry no local table bit but still the size field
  // 3 of the global table.
  Append(want, {0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x03});
  // Minimum code size 4; codes clear 16, 1, 18 (the string 1 1), 1, end 17 at 5 bits.
  Append(want, {0x04, 0x04, 0x30, 0xC8, 0x10, 0x01, 0x00, 0x3B});

  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(gif.SaveToStream(stream));
  EXPECT_EQ(stream, want);
  // After the save the model's screen record reports the same flags byte that was written.
  EXPECT_EQ(gif.ScreenRecord().Flags, 0xB3);

  TempDir dir;
  // Saving to a file must give the stream's bytes exactly, and the file must decode back to the
  // model and pass gifsicle.
  ASSERT_TRUE(gif.Save(dir.file("example.gif")));
  EXPECT_EQ(ReadFile(dir.file("example.gif")), want);
  ExpectDecodesAsModel(dir.file("example.gif"), gif);
  ExpectGifsicleAccepts(dir.file("example.gif"));
}

// ---- files read back by giflib: every field equals what was put in ----

struct FrameSpec {
  IndexImage image;
  std::int16_t left = 0, top = 0, delay = 0;
  // A count above 0 also gives the size of the frame's own table, built by SpreadPalette.
  int localEntries = 0;  // 0: the frame uses the global table
  // -1 means no transparent colour; the round trip only sets transparency for values of 0 or more.
  int transparent = -1;
  bool interlaced = false;
  // Only the low three bits reach the file, as ControlExtensionFlagsAndIndex checks.
  std::uint8_t disposal = 0;
  bool userInput = false;
};

struct AnimationSpec {
  const char* name;
  // When 0, no global table is set on the model, so every frame must carry its own.
  int globalEntries;  // 0: no global table
  std::int16_t loops;
  std::vector<FrameSpec> frames;
};

// gtest prints a failing parameter through this overload, so a failure shows the animation's name.
void PrintTo(const AnimationSpec& spec, std::ostream* os) { *os << spec.name; }

// Ten interlaced frames 7 wide with heights 1 to 10, so every short height that leaves interlace
// passes empty is written; each sits at top = h.
std::vector<FrameSpec> InterlacedHeights() {
  std::vector<FrameSpec> v;
  for (int h = 1; h <= 10; ++h) {
    FrameSpec f{PatternIndices(7, h, 16, h)};
    f.interlaced = true;
    f.top = std::int16_t(h);
    v.push_back(f);
  }
  return v;
}

std::vector<AnimationSpec> Animations() {
  // Aggregate order is image, left, top, delay: this frame sits at (3, 2) with delay 25.
  FrameSpec transparent{PatternIndices(30, 20, 32, 4), 3, 2, 25};
  transparent.transparent = 17;
  transparent.disposal = 2;
  FrameSpec userInput{PatternIndices(30, 20, 32, 9)};
  userInput.disposal = 3;
  userInput.userInput = true;
  userInput.delay = -2;  // written as its 16-bit pattern
  // At (4, 6), delay 7, with a local table of 5 entries.
  FrameSpec local5{PatternIndices(13, 11, 5, 2), 4, 6, 7, 5};
  FrameSpec local256{RandomIndices(40, 30, 256, 4), 0, 0, 3, 256};
  local256.transparent = 255;
  FrameSpec local2{PatternIndices(9, 9, 2, 0), 1, 1, 1, 2};
  local2.interlaced = true;
  return {
      {"one_by_one", 2, 0, {FrameSpec{IndexImage{1, 1, {1}}}}},
      {"two_entries", 2, 3, {FrameSpec{PatternIndices(7, 5, 2, 1)}, FrameSpec{PatternIndices(7, 5, 2, 2), 0, 0, 50}}},
      {"full_table_random", 256, 0, {FrameSpec{RandomIndices(200, 200, 256, 99)}}},
      {"entries_256", 256, 1, {FrameSpec{PatternIndices(33, 17, 256, 5)}}},
      {"odd_entry_count", 37, 7, {FrameSpec{PatternIndices(20, 3, 37, 1)}}},
      {"transparency_and_disposal", 32, 0, {transparent, userInput}},
      {"local_tables", 8, 0, {FrameSpec{PatternIndices(16, 8, 8, 0)}, local5, local256, local2}},
      {"local_tables_only", 0, 2, {local5, local2}},
      {"interlaced_heights_1_to_10", 16, 0, InterlacedHeights()},
  };
}

class GIFWriterRoundTrip : public testing::TestWithParam<AnimationSpec> {};

TEST_P(GIFWriterRoundTrip, GiflibReadsBackWhatWasPutIn) {
  const AnimationSpec& spec = GetParam();
  cGIF gif;
  // SpreadPalette gets at least 1 entry, so the fallback table exists even for a spec with no
  // global table.
  const auto globalPal = SpreadPalette(spec.globalEntries > 0 ? spec.globalEntries : 1);
  unsigned seed = 1;
  for (const FrameSpec& f : spec.frames) {
    const auto pal = f.localEntries > 0 ? SpreadPalette(f.localEntries) : globalPal;
    AddReducedFrame(gif, f.image, pal, seed++);
    const std::int16_t k = gif.FramesCount();
    // AddReducedFrame reduces colours by hand; the test stops if any pixel's index differs from
    // what the spec put in.
    ASSERT_EQ(FramePixels(gif, k), f.image.index) << "the hand reduction lost a colour";
    gif.FrameLeft(k, f.left);
    gif.FrameTop(k, f.top);
    gif.FrameDelay(k, f.delay);
    gif.FrameInterlaced(k, f.interlaced);
    gif.FrameDisposalMethod(k, f.disposal);
    gif.FrameUserInput(k, f.userInput);
    if (f.localEntries > 0) SetLocalPalette(gif, k, pal);
    if (f.transparent >= 0) {
      gif.FrameUseTransparentColor(k, true);
      gif.FrameTransparentColorIndex(k, std::uint8_t(f.transparent));
    }
    // The frame's own table buffer receives the colours in every case, before the mask is made
    // from the frame's transparent index.
    std::copy(pal.begin(), pal.end(), gif.lpLocalPalette(k));
    ASSERT_TRUE(gif.FrameMask(k, gif.FrameTransparentColorIndex(k)));
  }
  // The global table is set after the frames are added.
  if (spec.globalEntries > 0) SetGlobalPalette(gif, globalPal);
  gif.AnimationLoops(spec.loops);
  // The screen is grown past what the frames left it at, so its size is a field of its own and not
  // one copied from a frame.
  gif.ScreenWidth(std::int16_t(gif.ScreenWidth() + 10));
  gif.ScreenHeight(std::int16_t(gif.ScreenHeight() + 20));
  gif.ScreenBackgroundColorIndex(1);

  TempDir dir;
  const std::string file = dir.file(std::string(spec.name) + ".gif");
  ASSERT_TRUE(gif.Save(file));
  ExpectDecodesAsModel(file, gif);
  ExpectGifsicleAccepts(file);
  // Writing to memory and to a file must give identical bytes.
  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(gif.SaveToStream(stream));
  EXPECT_EQ(stream, ReadFile(file));
}

// Each instance is named after its spec, giving names such as
// Animations/GIFWriterRoundTrip.GiflibReadsBackWhatWasPutIn/one_by_one.
INSTANTIATE_TEST_SUITE_P(Animations, GIFWriterRoundTrip, testing::ValuesIn(Animations()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the layout's rules, read off the bytes ----

// Offsets of a one-frame file without a local table.
struct Layout {
  std::size_t control, descriptor;
  explicit Layout(int globalBits) {
    // 13 bytes of header and screen, 3 bytes per entry of a table of 2^globalBits entries, then 19
    // bytes of the looping extension (3 + 11 + 5). For a 4-entry table, globalBits 2 gives 13 + 12
    // + 19 = 44.
    control = 13 + (globalBits ? 3u << globalBits : 0u) + 19;
    // The control extension is 8 bytes, so for globalBits 2 the descriptor starts at 52.
    descriptor = control + 8;
  }
};

// The frame is 3 x 2 with a 4-entry global table, matching Layout(2). EXPECT is used here because
// ASSERT cannot return from a function with a value.
std::vector<std::uint8_t> SaveOneFrame(const std::function<void(cGIF&)>& setUp) {
  cGIF gif;
  EXPECT_TRUE(gif.FrameInsert(1, 3, 2));
  SetGlobalPalette(gif, SpreadPalette(4));
  setUp(gif);
  std::vector<std::uint8_t> stream;
  EXPECT_TRUE(gif.SaveToStream(stream));
  return stream;
}

TEST(GIFWriter, ControlExtensionFlagsAndIndex) {
  struct Case {
    const char* what;
    bool transparent;
    std::uint8_t index, disposal;
    bool userInput;
    std::uint8_t wantFlags, wantIndex;
  };
  // Flags byte: bit 0 transparent, bit 1 user input, bits 2 to 4 disposal. Disposal 3 with input
  // is (3 << 2) | 2 = 0x0E, and 9 keeps 9 & 7 = 1, giving 0x04.
  const Case cases[] = {
      {"transparent index 17", true, 17, 0, false, 0x01, 17},
      {"not transparent writes index 0", false, 17, 0, false, 0x00, 0},
      {"disposal 3 with user input", false, 0, 3, true, 0x0E, 0},
      {"and transparent", true, 2, 3, true, 0x0F, 2},
      {"disposal keeps to its 3 bits", false, 0, 9, false, 0x04, 0},
      {"disposal 7", false, 0, 7, false, 0x1C, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = SaveOneFrame([&](cGIF& gif) {
      gif.FrameUseTransparentColor(1, c.transparent);
      gif.FrameTransparentColorIndex(1, c.index);
      gif.FrameDisposalMethod(1, c.disposal);
      gif.FrameUserInput(1, c.userInput);
      // 0x1234 must appear little-endian as 0x34 0x12.
      gif.FrameDelay(1, 0x1234);
    });
    const std::size_t at = Layout(2).control;
    ASSERT_GT(s.size(), at + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(s.begin() + at, s.begin() + at + 8),
              (std::vector<std::uint8_t>{0x21, 0xF9, 0x04, c.wantFlags, 0x34, 0x12, c.wantIndex, 0x00}));
  }
}

TEST(GIFWriter, ScreenAndDescriptorFlags) {
  struct Case {
    const char* what;
    int globalEntries;
    bool globalSorted, localSorted, interlaced;
    std::uint8_t screenFlags, descriptorFlags, minCodeSize;
  };
  // Colour resolution repeats the size field. 3 entries gives 0x80 | 0x10 | 0x08 sorted | 1 =
  // 0x99; 129 entries need size 7, so 0xFF. The descriptor takes interlace 0x40, sorted 0x20 and
  // the global size field, so the last case gives 0x67. Code size is the table's bits, at least 2.
  const Case cases[] = {
      {"0 entries: a 2-entry table of zeros", 0, false, false, false, 0x80, 0x00, 2},
      {"2 entries", 2, false, false, false, 0x80, 0x00, 2},
      {"3 entries", 3, true, false, false, 0x99, 0x01, 2},
      {"16 entries", 16, false, false, false, 0xB3, 0x03, 4},
      {"256 entries", 256, false, false, false, 0xF7, 0x07, 8},
      {"sorted bits without a local table", 129, true, true, true, 0xFF, 0x67, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cGIF gif;
    ASSERT_TRUE(gif.FrameInsert(1, 1, 1));
    SetGlobalPalette(gif, SpreadPalette(c.globalEntries));
    gif.GlobalPaletteSorted(c.globalSorted);
    gif.LocalPaletteSorted(1, c.localSorted);
    gif.FrameInterlaced(1, c.interlaced);
    std::vector<std::uint8_t> s;
    ASSERT_TRUE(gif.SaveToStream(s));
    // The low three bits plus one give the table's bits; 0x80 gives 1, a 2-entry table.
    const int bits = (c.screenFlags & 7) + 1;
    const Layout at(bits);
    ASSERT_GT(s.size(), at.descriptor + 11);
    EXPECT_EQ(s[10], c.screenFlags);
    EXPECT_EQ(gif.ScreenRecord().Flags, c.screenFlags);
    EXPECT_EQ(s[at.descriptor + 9], c.descriptorFlags);
    EXPECT_EQ(s[at.descriptor + 10], c.minCodeSize);
    // Table entries past the count are zero bytes.
    for (std::size_t i = 13 + 3 * std::size_t(c.globalEntries); i < 13 + (3u << bits); ++i) EXPECT_EQ(s[i], 0) << i;
  }
}

// Pixels above the colour table (a file may hold them, and readers take them) still fit
// the code size: it grows to hold the largest pixel while the table stays as it is.
TEST(GIFWriter, CodeSizeHoldsTheLargestPixel) {
  struct Case {
    const char* what;
    int entries;
    bool local;
    std::uint8_t largest;
    std::uint8_t tableFlags, codeSize;
  };
  // The code size is the bits needed for the largest pixel, at least 2, while the table flags keep
  // the table's own size: 2 entries with pixel 4 need 3 bits, and 16 entries with pixel 16 need 5.
  const Case cases[] = {
      {"2 entries, pixels up to 3", 2, false, 3, 0x00, 2},
      {"2 entries, pixel 4", 2, false, 4, 0x00, 3},
      {"2 entries, pixel 255", 2, false, 255, 0x00, 8},
      {"4 entries, pixel 127", 4, false, 127, 0x01, 7},
      {"16 entries, pixel 16", 16, false, 16, 0x03, 5},
      {"16 entries, pixel 15", 16, false, 15, 0x03, 4},
      {"local table of 5, pixel 200", 5, true, 200, 0x82, 8},
      {"256 entries, pixel 255", 256, false, 255, 0x07, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cGIF gif;
    ASSERT_TRUE(gif.FrameInsert(1, 3, 2));
    if (c.local) {
      SetLocalPalette(gif, 1, SpreadPalette(c.entries));
    } else {
      SetGlobalPalette(gif, SpreadPalette(c.entries));
    }
    cDIB& image = *gif.FrameDIBXOR(1);
    const std::uint8_t pixels[6] = {0, c.largest, 1, std::uint8_t(c.largest / 2), 1, 0};
    // The six pixels fill the 3 x 2 image row by row: i / 3 picks the row, i % 3 the column.
    for (int i = 0; i < 6; ++i) image.lpBits()[(i / 3) * image.BytesPerScanline() + i % 3] = pixels[i];
    TempDir dir;
    const std::string file = dir.file("above.gif");
    ASSERT_TRUE(gif.Save(file));
    const auto s = ReadFile(file);
    const std::size_t table = 3 * std::size_t(TableSize(c.entries));
    // No local table means 16 global entries add 48 bytes, so the descriptor is at 13 + 48 + 19 +
    // 8 = 88 and the code size byte at 98. A local table instead sits between the descriptor and
    // the code size.
    const std::size_t descriptor = 13 + (c.local ? 0 : table) + 19 + 8;
    const std::size_t codeSize = descriptor + 10 + (c.local ? table : 0);
    ASSERT_GT(s.size(), codeSize);
    EXPECT_EQ(s[descriptor + 9], c.tableFlags);
    EXPECT_EQ(s[codeSize], c.codeSize);
    ExpectDecodesAsModel(file, gif);
  }
}

TEST(GIFWriter, LocalTableOfFiveEntries) {
  cGIF gif;
  ASSERT_TRUE(gif.FrameInsert(1, 2, 1));
  SetLocalPalette(gif, 1, SpreadPalette(5));
  gif.LocalPaletteSorted(1, true);
  std::vector<std::uint8_t> s;
  ASSERT_TRUE(gif.SaveToStream(s));
  EXPECT_EQ(s[10], 0x00);  // no global table
  // No global table lies before the extensions, so the descriptor is at 13 + 19 + 8 = 40.
  const std::size_t descriptor = 13 + 19 + 8;
  // Local table present, sorted, and size field 2: five entries are written as a table of 8.
  EXPECT_EQ(s[descriptor + 9], 0x80 | 0x20 | 0x02);
  const std::size_t table = descriptor + 10;
  // Entries 5 to 7 (bytes 15 to 23 of the 24-byte table) are zero, and the minimum code size 3
  // follows.
  for (std::size_t i = table + 15; i < table + 24; ++i) EXPECT_EQ(s[i], 0) << i;
  EXPECT_EQ(s[table + 24], 3);  // minimum code size
}

TEST(GIFWriter, FieldsFromSignedMembersAsTheir16BitPattern) {
  const auto s = SaveOneFrame([](cGIF& gif) {
    gif.FrameLeft(1, -1);
    gif.FrameTop(1, 300);
    gif.AnimationLoops(-2);
  });
  // The loop count sits 16 bytes into the looping extension, which begins after the 12-byte table;
  // -2 is written as 0xFFFE.
  EXPECT_EQ(s[13 + 12 + 16], 0xFE);
  EXPECT_EQ(s[13 + 12 + 17], 0xFF);
  const std::size_t d = Layout(2).descriptor;
  // Left -1 becomes 0xFF 0xFF and top 300 (0x012C) becomes 0x2C 0x01, followed by width 3 and
  // height 2.
  EXPECT_EQ(std::vector<std::uint8_t>(s.begin() + d, s.begin() + d + 9),
            (std::vector<std::uint8_t>{0x2C, 0xFF, 0xFF, 0x2C, 0x01, 0x03, 0x00, 0x02, 0x00}));
}

TEST(GIFWriter, EmptiedObjectSavesHeaderScreenTableAndTrailer) {
  for (const bool transparent : {false, true}) {
    cGIF gif;
    ASSERT_TRUE(gif.FrameInsert(1, 4, 4));
    // Destroy leaves no frames, yet the later setters still run before saving.
    gif.Destroy();
    SetGlobalPalette(gif, SpreadPalette(2));
    gif.FrameUseTransparentColor(1, transparent);
    std::vector<std::uint8_t> s;
    ASSERT_TRUE(gif.SaveToStream(s));
    // The header reads GIF89a when transparency was set on frame 1 and GIF87a otherwise. A 0 x 0
    // screen, the 2-entry table and the trailer follow, with no extension or image block.
    std::vector<std::uint8_t> want = Bytes(transparent ? "GIF89a" : "GIF87a");
    Append(want, {0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 36, 0, 0, 0x3B});
    EXPECT_EQ(s, want);
  }
}

TEST(GIFWriter, RefusesWhatItCannotStore) {
  struct Case {
    const char* what;
    std::function<void(cGIF&)> setUp;
  };
  const Case cases[] = {
      {"never had frames", [](cGIF&) {}},
      {"no table at all", [](cGIF& g) { g.FrameInsert(1, 2, 2); }},
      {"second frame without a table",
       [](cGIF& g) {
         g.FrameInsert(1, 2, 2);
         SetLocalPalette(g, 1, SpreadPalette(2));
         g.FrameInsert(2, 2, 2);
       }},
      {"frame image not 8 bpp",
       [](cGIF& g) {
         g.FrameInsert(1, 2, 2);
         SetGlobalPalette(g, SpreadPalette(2));
         g.FrameDIBXOR(1)->Create(2, 2, 32);
       }},
      {"frame image released",
       [](cGIF& g) {
         g.FrameInsert(1, 2, 2);
         SetGlobalPalette(g, SpreadPalette(2));
         g.FrameDIBXOR(1)->Destroy();
       }},
      {"global entries above 256",
       [](cGIF& g) {
         g.FrameInsert(1, 2, 2);
         SetGlobalPalette(g, SpreadPalette(2));
         g.GlobalPaletteEntries(257);
       }},
      {"local entries above 256",
       [](cGIF& g) {
         g.FrameInsert(1, 2, 2);
         SetLocalPalette(g, 1, SpreadPalette(2));
         g.LocalPaletteEntries(1, 300);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cGIF gif;
    c.setUp(gif);
    // The stream starts with bytes of its own: a refused save must leave them as they were rather
    // than truncate or append.
    std::vector<std::uint8_t> stream{1, 2, 3};
    EXPECT_FALSE(gif.SaveToStream(stream));
    EXPECT_EQ(stream, (std::vector<std::uint8_t>{1, 2, 3}));
    TempDir dir;
    EXPECT_FALSE(gif.Save(dir.file("refused.gif")));
    // A refused file save must leave the folder without even a partial file.
    EXPECT_TRUE(dir.entries().empty());
  }
}

// ---- saving over a file ----

void MakeGoodAnimation(cGIF& gif) {
  const auto pal = SpreadPalette(16);
  SetGlobalPalette(gif, pal);
  AddReducedFrame(gif, PatternIndices(40, 30, 16, 0), pal, 1);
  AddReducedFrame(gif, PatternIndices(40, 30, 16, 5), pal, 2);
}

TEST(GIFWriterSave, FailingPartWayLeavesTheOldFileIntact) {
  struct Case {
    const char* what;
    std::function<void(cGIF&)> breakIt;
  };
  const Case cases[] = {
      {"second frame not 8 bpp", [](cGIF& g) { g.FrameDIBXOR(2)->Create(40, 30, 24); }},
      {"second frame without a table",
       [](cGIF& g) {
         g.GlobalPaletteExists(false);
         SetLocalPalette(g, 1, SpreadPalette(16));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.file("animation.gif");
    const std::vector<std::uint8_t> old = {'o', 'l', 'd', 0, 1, 2, 3};
    WriteFile(file, old);
    cGIF gif;
    MakeGoodAnimation(gif);
    c.breakIt(gif);
    EXPECT_FALSE(gif.Save(file));
    // The old contents survive, and the folder holds no other entry, so no temporary file is left
    // behind.
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"animation.gif"});
  }
}

// A real write failure in the middle of the file: the process may not write files past
// a few kilobytes.
TEST(GIFWriterSave, WriteErrorPartWayLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string file = dir.file("animation.gif");
  // The 3000-byte old file is under the 4096-byte limit set below.
  const std::vector<std::uint8_t> old(3000, 0x5A);
  WriteFile(file, old);
  cGIF gif;
  const auto pal = SpreadPalette(256);
  SetGlobalPalette(gif, pal);
  // Three 64 x 64 frames of random indices over 256 colours compress poorly, so the new file
  // passes 4096 bytes part way.
  for (unsigned k = 0; k < 3; ++k) AddReducedFrame(gif, RandomIndices(64, 64, 256, k), pal, k);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the file size limit sends SIGXFSZ, which ends the process by default; while it is
  // ignored, the write fails with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = gif.Save(file);
  // The limit and the handler are restored before any check, so later output and tests run without
  // the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"animation.gif"});
}

TEST(GIFWriterSave, ReplacesAnOldFileWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string file = dir.file("animation.gif");
  // The old file is longer than the new one, so any stale tail left after the save would make the
  // bytes differ.
  WriteFile(file, std::vector<std::uint8_t>(100000, 0xAB));  // longer than the new file
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  cGIF gif;
  MakeGoodAnimation(gif);
  ASSERT_TRUE(gif.Save(file));
  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(gif.SaveToStream(stream));
  EXPECT_EQ(ReadFile(file), stream);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"animation.gif"});
  // The old file's permission bits must survive the replacement.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ExpectDecodesAsModel(file, gif);
}

TEST(GIFWriterSave, MissingFolderFails) {
  TempDir dir;
  cGIF gif;
  MakeGoodAnimation(gif);
  EXPECT_FALSE(gif.Save(dir.file("no-such-folder/animation.gif")));
  // Both an empty path and a path into a missing folder fail without creating anything.
  EXPECT_FALSE(gif.Save(""));
  EXPECT_TRUE(dir.entries().empty());
}

class SinkFailingAfter final : public GIFByteSink {
 public:
  explicit SinkFailingAfter(std::size_t limit) : limit_(limit) {}
  // A write that would pass the limit is refused whole, and only accepted bytes are counted; with
  // limit 0 the first write fails.
  bool Write(const std::uint8_t*, std::size_t n) override {
    if (written_ + n > limit_) return false;
    written_ += n;
    return true;
  }
  using GIFByteSink::Write;

 private:
  std::size_t limit_, written_ = 0;
};

TEST(GIFWriterSave, ASinkThatFailsAnywhereFailsTheSave) {
  cGIF gif;
  MakeGoodAnimation(gif);
  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(gif.SaveToStream(stream));
  for (const std::size_t limit :
       {std::size_t(0), std::size_t(5), std::size_t(60), stream.size() / 2, stream.size() - 1}) {
    SinkFailingAfter sink(limit);
    EXPECT_FALSE(gif.SaveToSink(sink)) << limit;
  }
  // A limit of exactly the stream's size succeeds, so SaveToSink writes the same number of bytes
  // as SaveToStream.
  SinkFailingAfter enough(stream.size());
  EXPECT_TRUE(gif.SaveToSink(enough));
}

}  // namespace
