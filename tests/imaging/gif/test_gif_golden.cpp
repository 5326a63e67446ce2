// The writer's bytes, pinned: each animation below, built from fixed numbers, must save
// to exactly the bytes of its file under fixtures/golden. The files were written once by
// this encoder and are the contract: its hash and probe rules, its code widths, where it
// restarts a full string table, its sub-blocks. giflib reads each file back as the model
// it came from; the reader reads it into a model that saves the same bytes again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "imaging/gif/cGIF.h"
#include "lzw_test_decoder.h"
#include "writer_test_support.h"

namespace {

using namespace giftest;
using Bytes = std::vector<std::uint8_t>;

// A fixed random sequence (xorshift32): the fixtures must not follow a library's choice
// of generator.
class Random {
 public:
  explicit Random(std::uint32_t seed) : s_(seed * 2654435761u | 1) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int Below(int n) { return int(Next() % std::uint32_t(n)); }

 private:
  std::uint32_t s_;
};

RGBQUAD Colour(int i) {
  return RGBQUAD{std::uint8_t(i * 37 + 11), std::uint8_t(255 - i), std::uint8_t((i * i) & 0xFF), 0};
}

std::vector<RGBQUAD> Colours(int entries) {
  std::vector<RGBQUAD> pal;
  for (int i = 0; i < entries; ++i) pal.push_back(Colour(i));
  return pal;
}

// Appends a w x h frame whose pixel (x, y) is pixel(x, y); its local palette table holds
// the global colours, the way the frame import leaves it.
void AddFrame(cGIF& gif, int w, int h, const std::function<std::uint8_t(int, int)>& pixel) {
  const auto n = std::int16_t(gif.FramesCount() + 1);
  ASSERT_TRUE(gif.FrameInsert(n, std::int16_t(w), std::int16_t(h)));
  std::memcpy(gif.lpLocalPalette(n), gif.lpGlobalPalette(), 256 * sizeof(RGBQUAD));
  gif.LocalPaletteEntries(n, gif.GlobalPaletteEntries());
  cDIB& image = *gif.FrameDIBXOR(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.lpBits()[std::size_t(y) * std::size_t(image.BytesPerScanline()) + x] = pixel(x, y);
  ASSERT_TRUE(gif.FrameMask(n, 0));
}

void GiveOwnTable(cGIF& gif, std::int16_t n, int entries) {
  gif.LocalPaletteUsed(n, true);
  gif.LocalPaletteEntries(n, std::int16_t(entries));
  for (int i = 0; i < 256; ++i) gif.lpLocalPalette(n)[i] = i < entries ? Colour(255 - i) : RGBQUAD{};
}

void MakeTransparent(cGIF& gif, std::int16_t n, std::uint8_t index) {
  gif.FrameUseTransparentColor(n, true);
  gif.FrameTransparentColorIndex(n, index);
  ASSERT_TRUE(gif.FrameMask(n, index));
}

std::function<std::uint8_t(int, int)> Noise(int colours, std::uint32_t seed) {
  auto random = std::make_shared<Random>(seed);
  return [=](int, int) { return std::uint8_t(random->Below(colours)); };
}

// Noise at every table size, 2 to 256 entries (minimum code sizes 2 to 8), each frame
// long enough to fill the string table and restart it. The seeds of the frames of 4 to
// 64 entries make the probe meet a slot that holds the string (0, 0) away from its own
// slot, so that the probe's stopping rule shows in their bytes.
void NoiseAtEveryCodeSize(cGIF& gif) {
  SetGlobalPalette(gif, Colours(2));
  const int sizes[][4] = {{2, 240, 300, 2},  {4, 200, 180, 3},  {8, 160, 150, 1},   {16, 150, 110, 2},
                          {32, 120, 100, 3}, {64, 110, 90, 5}, {128, 100, 90, 128}, {256, 100, 100, 256}};
  for (const auto& [entries, w, h, seed] : sizes) {
    AddFrame(gif, w, h, Noise(entries, std::uint32_t(seed)));
    const auto n = gif.FramesCount();
    if (entries > 2) GiveOwnTable(gif, n, entries);
    gif.FrameDelay(n, std::int16_t(entries));
  }
}

// Runs of one colour of every length from 1 to 400, a flat frame whose strings grow long,
// stripes and a two-colour checker; 16 colours.
void LongRuns(cGIF& gif) {
  SetGlobalPalette(gif, Colours(16));
  gif.AnimationLoops(3);
  {
    Random random(5);
    std::uint8_t value = 0;
    int left = 0;
    AddFrame(gif, 320, 240, [&](int, int) {
      if (left == 0) {
        value = std::uint8_t(random.Below(16));
        left = 1 + random.Below(400);
      }
      --left;
      return value;
    });
  }
  AddFrame(gif, 300, 200, [](int, int) { return std::uint8_t(9); });
  AddFrame(gif, 257, 61, [](int, int y) { return std::uint8_t(y / 3 % 16); });
  AddFrame(gif, 199, 101, [](int x, int y) { return std::uint8_t((x / 4 + y / 4) % 2 ? 15 : 0); });
  for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) gif.FrameDisposalMethod(n, 1);
}

// 256 colours the way a reduced video frame holds them: smooth gradients, a moving
// block, a little noise; transparency, offsets, disposal methods, user input, delays.
void ManyColours(cGIF& gif) {
  SetGlobalPalette(gif, Colours(256));
  gif.AnimationLoops(0);
  gif.ScreenBackgroundColorIndex(7);
  for (int k = 0; k < 5; ++k) {
    Random random(std::uint32_t(100 + k));
    AddFrame(gif, 160, 120, [&, k](int x, int y) {
      if (x >= 20 * k && x < 20 * k + 40 && y >= 30 && y < 70) return std::uint8_t(255 - (x + y) % 8);
      if (random.Below(10) == 0) return std::uint8_t(random.Below(256));
      return std::uint8_t((x + 2 * y + 9 * k) % 240);
    });
    const auto n = gif.FramesCount();
    gif.FrameDelay(n, std::int16_t(4 + k));
    gif.FrameDisposalMethod(n, std::uint8_t(k % 4));
  }
  MakeTransparent(gif, 2, 17);
  MakeTransparent(gif, 4, 255);
  gif.FrameUserInput(3, true);
  AddFrame(gif, 33, 17, Noise(256, 77));
  gif.FrameLeft(6, 101);
  gif.FrameTop(6, 77);
  gif.FrameDisposalMethod(6, 3);
  gif.FrameUserInput(6, true);
  MakeTransparent(gif, 6, 3);
  gif.ScreenWidth(160);
  gif.ScreenHeight(120);
}

// Interlaced frames of every height from 1 to 10, and one of 61 rows whose noise fills
// the table; 64 colours.
void Interlaced(cGIF& gif) {
  SetGlobalPalette(gif, Colours(64));
  for (int h = 1; h <= 10; ++h) {
    AddFrame(gif, 7, h, [h](int x, int y) { return std::uint8_t((x * h + y * 5) % 64); });
    gif.FrameInterlaced(gif.FramesCount(), true);
  }
  AddFrame(gif, 97, 61, Noise(64, 61));
  gif.FrameInterlaced(gif.FramesCount(), true);
  AddFrame(gif, 120, 45, [](int x, int y) { return std::uint8_t((x / 5 + y) % 64); });
  gif.FrameInterlaced(gif.FramesCount(), true);
  gif.ScreenWidth(120);
  gif.ScreenHeight(61);
}

// Small cases: a single pixel, rows with padding, a table of no entries, sorted tables,
// odd entry counts, pixels above the frame's table.
void Edges(cGIF& gif) {
  SetGlobalPalette(gif, Colours(0));
  gif.GlobalPaletteSorted(true);
  AddFrame(gif, 1, 1, [](int, int) { return std::uint8_t(1); });
  AddFrame(gif, 5, 3, [](int x, int y) { return std::uint8_t((x + y) % 2); });
  AddFrame(gif, 13, 7, Noise(37, 13));
  GiveOwnTable(gif, 3, 37);
  gif.LocalPaletteSorted(3, true);
  AddFrame(gif, 6, 4, [](int x, int y) { return std::uint8_t(x * 40 + y); });
  GiveOwnTable(gif, 4, 3);
  AddFrame(gif, 254, 1, Noise(2, 254));
  gif.FrameDelay(5, -1);  // written as its 16-bit pattern
  gif.AnimationLoops(-1);
  // What the reader gives a frame without a table of its own.
  for (std::int16_t n : {1, 2, 5}) gif.LocalPaletteSorted(n, true);
  gif.ScreenPixelAspectRatio(1.0f);
}

struct Golden {
  const char* name;
  void (*build)(cGIF&);
};

const Golden kGolden[] = {
    {"noise_code_sizes", NoiseAtEveryCodeSize}, {"long_runs", LongRuns}, {"many_colours", ManyColours},
    {"interlaced", Interlaced},                 {"edges", Edges},
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

fs::path FixturePath(const Golden& g) { return fs::path(KESTRAVA_GIF_FIXTURES) / "golden" / (std::string(g.name) + ".gif"); }

class GIFGolden : public testing::TestWithParam<Golden> {
 protected:
  void SetUp() override {
    GetParam().build(gif);
    ASSERT_FALSE(HasFailure());
    want = ReadFile(FixturePath(GetParam()).string());
    ASSERT_FALSE(want.empty()) << "no fixture " << FixturePath(GetParam());
  }
  cGIF gif;
  Bytes want;
};

// Where the bytes differ, and the bytes written, kept for a look.
std::string Difference(const Bytes& got, const Bytes& want, const std::string& name) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const fs::path kept = fs::path(KESTRAVA_TEST_TMP) / "golden-differences";
  fs::create_directories(kept);
  WriteFile((kept / name).string(), got);
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(want.size()) + " (" +
         std::to_string(got.size()) + " written); the bytes written are in " + (kept / name).string();
}

TEST_P(GIFGolden, SaveWritesTheCheckedInBytes) {
  Bytes got;
  ASSERT_TRUE(gif.SaveToStream(got));
  if (got != want) FAIL() << Difference(got, want, std::string(GetParam().name) + ".gif");
  TempDir dir;
  ASSERT_TRUE(gif.Save(dir.file("saved.gif")));
  EXPECT_TRUE(ReadFile(dir.file("saved.gif")) == want);
}

TEST_P(GIFGolden, GiflibReadsTheFileAsTheModel) {
  ExpectDecodesAsModel(FixturePath(GetParam()).string(), gif);
}

TEST_P(GIFGolden, ReadBackAndSavedAgainTheBytesStay) {
  cGIF back;
  ASSERT_TRUE(back.LoadFromFile(FixturePath(GetParam()).string()));
  Bytes again;
  ASSERT_TRUE(back.SaveToStream(again));
  if (again != want) FAIL() << Difference(again, want, std::string(GetParam().name) + ".again.gif");
}

INSTANTIATE_TEST_SUITE_P(Files, GIFGolden, testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the fixtures hold ----

// The code stream of each image in a file: its minimum code size and the codes.
struct Stream {
  int minCodeSize;
  lzwtest::Decoded decoded;
};

std::vector<Stream> Streams(const Bytes& file) {
  std::vector<Stream> out;
  auto skipBlocks = [&](std::size_t at) {
    while (at < file.size() && file[at] != 0) at += 1 + file[at];
    return at + 1;
  };
  std::size_t at = 13 + ((file[10] & 0x80) ? 3u << ((file[10] & 7) + 1) : 0u);
  while (at < file.size() && file[at] != 0x3B) {
    if (file[at] == 0x21) {
      at = skipBlocks(at + 2);
      continue;
    }
    EXPECT_EQ(file[at], 0x2C) << "at byte " << at;
    if (file[at] != 0x2C) break;
    const std::uint8_t flags = file[at + 9];
    at += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u);
    const int minCodeSize = file[at];
    const std::size_t end = skipBlocks(at + 1);
    const auto decoded = lzwtest::Decode(lzwtest::JoinSubBlocks(Bytes(file.begin() + std::ptrdiff_t(at + 1),
                                                                     file.begin() + std::ptrdiff_t(end)),
                                                               nullptr),
                                         minCodeSize);
    EXPECT_TRUE(decoded.has_value()) << "image data at byte " << at;
    if (decoded) out.push_back({minCodeSize, *decoded});
    at = end;
  }
  return out;
}

int Restarts(const Stream& s) {
  const int clear = 1 << s.minCodeSize;
  return int(std::count(s.decoded.codes.begin() + 1, s.decoded.codes.end(), clear));
}

TEST(GIFGoldenFixtures, FillTheTableAtEveryMinimumCodeSize) {
  std::set<int> restarted, widths;
  int streams = 0;
  for (const Golden& g : kGolden) {
    for (const Stream& s : Streams(ReadFile(FixturePath(g).string()))) {
      ++streams;
      if (Restarts(s) > 0) restarted.insert(s.minCodeSize);
      widths.insert(s.decoded.widths.begin(), s.decoded.widths.end());
    }
  }
  EXPECT_GT(streams, 30);
  EXPECT_EQ(restarted, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(widths, (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
