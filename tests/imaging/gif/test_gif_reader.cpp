// The GIF reader and LZW decoder: files of our writer, of giflib and of gifsicle read
// back with the pixels giflib decodes; the block rules; damaged and hostile input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "imaging/gif/cGIF.h"
#include "imaging/gif/cGIFReader.h"
#include "imaging/gif/mGIFLZWDec.h"
#include "tests/imaging/gif/gif_model_compare.h"
#include "tests/imaging/gif/reader_test_support.h"

namespace {

namespace fs = std::filesystem;
using gifread::Bytes;
using gifread::GifBytes;

// A folder of the test's own, removed afterwards.
class TestDir {
 public:
  // Builds a folder name from the suite name, the test name and the process id, so two processes
  // running the same test get different folders. Anything already at that path is removed before
  // the folder is created empty.
  TestDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("reader.") + info->test_suite_name() + "." + info->name();
    // Parameterised test names can contain '/', which would split the name into nested folders.
    // Each '/' becomes '_' so the name stays one path component.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::path(KESTRAVA_TEST_TMP) / (name + "." + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload of remove_all reports failure through ec instead of throwing, so a
  // folder that cannot be removed never throws out of the destructor.
  ~TestDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Joins a name onto the folder. An empty name yields the folder's own path, so loading that name
  // asks the reader to open a directory.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Reads the whole file as bytes. If the file cannot be opened, both iterators compare equal at
// once and the result is empty.
Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes exactly as given; an empty vector produces a zero-length file.
void WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A frame's pixels row by row, Width bytes each.
Bytes Pixels(const cGIF& gif, std::int16_t n) {
  // Copies only Width bytes of each row and skips the rest of the scanline, so the result is
  // packed width x height. For example, width 3 with a stride of 8 copies bytes 0..2 and 8..10. A
  // frame without a DIB or without bits yields an empty vector, which fails any comparison with
  // real pixels.
  const cDIB* image = gif.FrameDIBXOR(n);
  Bytes out;
  if (image == nullptr || image->lpBits() == nullptr) return out;
  for (int y = 0; y < image->Height(); ++y) {
    const std::uint8_t* row = image->lpBits() + std::size_t(y) * std::size_t(image->BytesPerScanline());
    out.insert(out.end(), row, row + image->Width());
  }
  return out;
}

// The AND mask holds one bit per pixel, most significant bit first. Pixel x=10 sits in byte 1 of
// its row and is shifted right by 7 - 2 = 5. The mask pointer is not checked, so callers use this
// only on frames that have a mask.
bool MaskBit(const cGIF& gif, std::int16_t n, int x, int y) {
  const cDIB* mask = gif.FrameDIBAND(n);
  const std::uint8_t byte = mask->lpBits()[std::size_t(y) * std::size_t(mask->BytesPerScanline()) + std::size_t(x / 8)];
  return (byte >> (7 - x % 8)) & 1;
}

// Our reading of `file` matches giflib's frame for frame.
void ExpectReadsAsGiflib(const Bytes& file) {
  // giflib's decode is the reference. The frame counts are asserted equal before the loop so that
  // ref->frames[n - 1] stays in range: our frame numbers start at 1 and giflib's list at 0.
  const auto ref = gifread::GiflibDecode(file);
  ASSERT_TRUE(ref.has_value()) << "giflib refuses the fixture";
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  ASSERT_EQ(gif.FramesCount(), int(ref->frames.size()));
  EXPECT_EQ(gif.ScreenWidth(), ref->width);
  EXPECT_EQ(gif.ScreenHeight(), ref->height);
  for (int frame = 1; frame <= gif.FramesCount(); ++frame) {
    const auto n = std::int16_t(frame);
    const gifread::RefFrame& f = ref->frames[std::size_t(n - 1)];
    SCOPED_TRACE("frame " + std::to_string(n));
    EXPECT_EQ(gif.FrameLeft(n), f.left);
    EXPECT_EQ(gif.FrameTop(n), f.top);
    EXPECT_EQ(gif.FrameInterlaced(n), f.interlaced);
    // Width and height are asserted rather than expected, because a size mismatch would make the
    // pixel comparison below meaningless.
    ASSERT_EQ(gif.FrameDIBXOR(n)->Width(), f.width);
    ASSERT_EQ(gif.FrameDIBXOR(n)->Height(), f.height);
    // EXPECT_TRUE on == reports only the failed expression instead of printing every byte of both
    // vectors.
    EXPECT_TRUE(Pixels(gif, n) == f.pixels);
  }
}

// One frame of `pixels` (w x h) with a 4-entry global table and minimum code size 2.
Bytes OneFrame(int w, int h, const Bytes& codes, int minCodeSize = 2) {
  // Flags 0x81 set the global-table bit with size field 1, which by the GIF rule 2^(field+1) means
  // 4 entries, matching Table(4). The single image covers the whole screen at 0,0.
  return GifBytes().Header().Screen(w, h, 0x81).Table(4).Image(0, 0, w, h).Data(minCodeSize, codes).Trailer();
}

// Each pair is a code and the bit width to write it at, handed to CodePacker in order. Tests can
// therefore spell out exact code streams, including ones no encoder would produce.
Bytes Codes(std::initializer_list<std::pair<int, int>> codesAndWidths) {
  gifread::CodePacker p;
  for (auto [code, width] : codesAndWidths) p.Put(code, width);
  return p.Finish();
}

// ---- our own writer ----

TEST(GifReaderRoundTrip, WhatSaveWritesReadsBackIdentically) {
  // Frames of 23x10, 7x3 and 5x4 carry a sorted 32-entry global table, a loop count above 32767, a
  // transparent frame, interlacing and a frame with its own table. Both the file save and the
  // stream save must carry all of it back.
  cGIF gif;
  ASSERT_TRUE(gif.FrameInsert(1, 23, 10));
  ASSERT_TRUE(gif.FrameInsert(2, 7, 3));
  ASSERT_TRUE(gif.FrameInsert(3, 5, 4));
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(32);
  gif.GlobalPaletteSorted(true);
  for (int i = 0; i < 32; ++i)
    gif.lpGlobalPalette()[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i), 0};
  // 40000 - 65536 = -25536, whose 16-bit pattern is that of 40000; this is how a count above 32767
  // is passed through the int16 setter.
  gif.AnimationLoops(std::int16_t(40000 - 65536));  // the pattern of 40000
  gif.ScreenBackgroundColorIndex(9);
  ASSERT_TRUE(gif.ScreenPixelAspectRatio(1.0f));
  // A different seed per frame gives each frame different pixels, so frames swapped on the way
  // back would be caught.
  const unsigned seeds[3] = {1, 2, 3};
  for (std::int16_t n = 1; n <= 3; ++n) {
    GIFFrame& f = *gif.Frame(n);
    f.LocalPalette = {};
    std::memcpy(f.LocalPalette.data(), gif.lpGlobalPalette(), 32 * sizeof(RGBQUAD));
    f.LocalPaletteEntries = 32;
    cDIB& image = *f.DIBXOR;
    const Bytes p = gifread::TestPixels(image.Width(), image.Height(), 32, seeds[n - 1]);
    // DIB rows lie BytesPerScanline apart while the generated pixels are packed Width apart, hence
    // one copy per row.
    for (int y = 0; y < image.Height(); ++y)
      std::memcpy(image.lpBits() + y * image.BytesPerScanline(), p.data() + y * image.Width(),
                  std::size_t(image.Width()));
  }
  gif.FrameLeft(2, 4);
  gif.FrameTop(2, 6);
  gif.FrameDelay(2, 250);
  gif.FrameDisposalMethod(2, 3);
  gif.FrameUserInput(2, true);
  gif.FrameUseTransparentColor(2, true);
  gif.FrameTransparentColorIndex(2, 17);
  ASSERT_TRUE(gif.FrameMask(2, 17));
  gif.FrameInterlaced(1, true);  // 10 rows: the four passes
  gif.FrameInterlaced(3, true);  // 4 rows
  // Frame 3 with a table of its own of 5 entries (written as 8).
  gif.LocalPaletteUsed(3, true);
  gif.LocalPaletteEntries(3, 5);
  gif.LocalPaletteSorted(3, true);
  // Entries 5 to 7 are zeroed because the table is written with 8 entries; the extra three come
  // back and take part in the comparison.
  for (int i = 0; i < 8; ++i) gif.lpLocalPalette(3)[i] = i < 5 ? RGBQUAD{200, std::uint8_t(i), 7, 0} : RGBQUAD{};
  {
    cDIB& image = *gif.FrameDIBXOR(3);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        image.lpBits()[y * image.BytesPerScanline() + x] = std::uint8_t((x + y) % 5);
  }

  TestDir dir;
  ASSERT_TRUE(gif.Save(dir.file("a.gif")));
  cGIF back;
  ASSERT_TRUE(back.LoadFromFile(dir.file("a.gif")));
  gif.LocalPaletteEntries(3, 8);  // entry counts come back as the table sizes written
  // CompareRoundTrip returns an empty string when it finds no difference, so a failure prints what
  // differs.
  EXPECT_EQ(gifread::CompareRoundTrip(gif, back), "");
  EXPECT_EQ(back.AnimationLoops(), std::int16_t(40000 - 65536));
  // Frame 1 has no table of its own yet reports 32 entries, the size of the global table it uses.
  EXPECT_EQ(back.LocalPaletteEntries(1), 32);
  EXPECT_FALSE(back.LocalPaletteUsed(1));
  EXPECT_TRUE(back.LocalPaletteSorted(1));  // the global table's flag
  EXPECT_EQ(back.FrameTransparentColorIndex(2), 17);
  EXPECT_EQ(back.FrameDelay(2), 250);

  // The same original is saved once more, this time to memory, so the stream path is checked
  // against the same object as the file path.
  Bytes stream;
  ASSERT_TRUE(gif.SaveToStream(stream));
  cGIF fromStream;
  ASSERT_TRUE(fromStream.LoadFromStream(stream));
  EXPECT_EQ(gifread::CompareRoundTrip(gif, fromStream), "");
}

// A file whose pixels lie above its two-entry table, which giflib reads as it stands:
// saved again, every pixel comes back, for giflib and for the reader.
TEST(GifReaderRoundTrip, PixelsAboveTheTableSurviveASave) {
  // Flags 0x80 with size field 0 declare a 2-entry global table, while the first frame uses values
  // up to 255 at minimum code size 8. The second frame has a local 2-entry table (flag 0x80) and
  // uses pixel 7 at code size 3.
  const Bytes file = GifBytes()
                         .Header()
                         .Screen(3, 2, 0x80)
                         .Table(2)
                         .Image(0, 0, 3, 2)
                         .Pixels(8, {200, 255, 1, 0, 17, 200})
                         .Image(0, 0, 2, 1, 0x80)
                         .Raw(GifBytes().Table(2))
                         .Pixels(3, {7, 1})
                         .Trailer();
  // giflib must first accept the hand-built file and then accept what the writer makes of it.
  // After that, the reader must get the same pixels back.
  ExpectReadsAsGiflib(file);
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  Bytes saved;
  ASSERT_TRUE(gif.SaveToStream(saved));
  ExpectReadsAsGiflib(saved);
  cGIF back;
  ASSERT_TRUE(back.LoadFromStream(saved));
  EXPECT_EQ(Pixels(back, 1), (Bytes{200, 255, 1, 0, 17, 200}));
  EXPECT_EQ(Pixels(back, 2), (Bytes{7, 1}));
  EXPECT_EQ(gifread::CompareRoundTrip(gif, back), "");
}

// Every height from 1 to 17, interlaced and not: the writer's row order is the reader's.
TEST(GifReaderRoundTrip, InterlacedFramesOfEveryHeight) {
  // Heights 1 to 17 include frames where some of the four passes hold no rows (one row fills only
  // pass 1) and heights that reach into a third group of eight rows.
  for (int h = 1; h <= 17; ++h) {
    cGIF gif;
    ASSERT_TRUE(gif.FrameInsert(1, 3, std::int16_t(h)));
    gif.GlobalPaletteExists(true);
    gif.GlobalPaletteEntries(256);
    gif.FrameInterlaced(1, true);
    cDIB& image = *gif.FrameDIBXOR(1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3; ++x) image.lpBits()[y * image.BytesPerScanline() + x] = std::uint8_t(y * 3 + x);
    Bytes stream;
    ASSERT_TRUE(gif.SaveToStream(stream));
    cGIF back;
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(Pixels(back, 1), Pixels(gif, 1)) << h << " rows";
    // giflib also reads the writer's output, so the row order is checked against an outside
    // decoder and not only between our writer and reader.
    ExpectReadsAsGiflib(stream);
  }
}

// ---- giflib's writer ----

struct GiflibCase {
  const char* name;
  gifread::EncGif gif;
};

// Each case fills an EncGif positionally and then sets frame fields such as transparency, delay,
// disposal, local table size and offsets where the case needs them. The list is rebuilt on each
// call.
std::vector<GiflibCase> GiflibCases() {
  std::vector<GiflibCase> cases;
  auto add = [&](const char* name, gifread::EncGif g) { cases.push_back({name, std::move(g)}); };
  {
    gifread::EncGif g{40, 30, 256, 0, true, {gifread::TestFrame(40, 30, 256, 1), gifread::TestFrame(40, 30, 256, 2), gifread::TestFrame(40, 30, 256, 3)}};
    // Frame 2 gets transparent index 5 and delay 7, and frame 3 gets disposal 2, so giflib writes
    // control extensions that the reader must carry through.
    g.frames[1].transparent = 5;
    g.frames[1].delay = 7;
    g.frames[2].disposal = 2;
    add("three frames, 256 colours", g);
  }
  add("two colours", {16, 9, 2, -1, true, {gifread::TestFrame(16, 9, 2, 4)}});
  add("one pixel", {1, 1, 4, -1, true, {gifread::TestFrame(1, 1, 4, 5)}});
  add("87a without extensions", {12, 12, 16, -1, false, {gifread::TestFrame(12, 12, 16, 6), gifread::TestFrame(12, 12, 16, 7)}});
  // There are eight cases, one per height, each with its own seed. Heights 1 to 5 leave some later
  // passes empty; 9, 10 and 17 start a second or third group of eight rows.
  for (int h : {1, 2, 3, 4, 5, 9, 10, 17}) add("interlaced", {6, h, 8, -1, true, {gifread::TestFrame(6, h, 8, unsigned(h), true)}});
  {
    // Both frames are smaller than the 30x20 screen and placed at offsets, each with its own table
    // of 16 or 128 entries.
    gifread::EncGif g{30, 20, 0, -1, true, {gifread::TestFrame(10, 6, 16, 8), gifread::TestFrame(13, 5, 128, 9, true)}};
    g.frames[0].localEntries = 16;
    g.frames[0].left = 3;
    g.frames[0].top = 2;
    g.frames[1].localEntries = 128;
    g.frames[1].left = 17;
    g.frames[1].top = 15;
    add("local tables, offsets", g);
  }
  // 30,000 noisy pixels of 256 colours fill the 4096-entry code table, so the table must be reset
  // partway through the frame.
  add("noise fills the table", {200, 150, 256, -1, true, {gifread::TestFrame(200, 150, 256, 10)}});
  return cases;
}

TEST(GifReaderGiflib, FilesWrittenByGiflibReadAsGiflibReadsThem) {
  for (const GiflibCase& c : GiflibCases()) {
    // The height is added because the eight interlaced cases share one name.
    SCOPED_TRACE(std::string(c.name) + ", height " + std::to_string(c.gif.frames[0].height));
    // Each fixture is checked twice: against giflib's own decode of these bytes, and against the
    // pixels handed to the encoder.
    const Bytes file = gifread::GiflibEncode(c.gif);
    ASSERT_FALSE(file.empty());
    ExpectReadsAsGiflib(file);
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    for (std::size_t i = 0; i < c.gif.frames.size(); ++i)
      EXPECT_TRUE(Pixels(gif, std::int16_t(i + 1)) == c.gif.frames[i].pixels) << "frame " << i + 1;
  }
}

TEST(GifReaderGiflib, InterlacedThreeAndFourRowsUseTheFourPasses) {
  // Rows stored 0, 2, 1 and 0, 2, 1, 3: each row holds its own number.
  for (int h : {3, 4}) {
    gifread::EncFrame f;
    f.width = 2;
    f.height = h;
    f.interlaced = true;
    // Each row holds two copies of its own row number, all below the table's 4 entries, so a row
    // read in the wrong pass shows a wrong value.
    for (int y = 0; y < h; ++y) f.pixels.insert(f.pixels.end(), {std::uint8_t(y), std::uint8_t(y)});
    const Bytes file = gifread::GiflibEncode({2, h, 4, -1, true, {f}});
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    EXPECT_EQ(Pixels(gif, 1), f.pixels) << h << " rows";
  }
}

TEST(GifReaderGiflib, LargeFlatImageWithSmallPaletteDecodesFully) {
  // 9 million equal pixels: strings grow to about 4090 bytes before the table fills.
  gifread::EncFrame f;
  f.width = 3000;
  f.height = 3000;
  // Value 3 is the last entry of the 4-entry table.
  f.pixels.assign(std::size_t(f.width) * std::size_t(f.height), 3);
  const Bytes file = gifread::GiflibEncode({f.width, f.height, 4, -1, true, {f}});
  ASSERT_FALSE(file.empty());
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  EXPECT_TRUE(Pixels(gif, 1) == f.pixels);
}

// ---- streams that other encoders write ----

TEST(GifReaderStreams, DeferredClearCodeDecodesToTheEnd) {
  // Noise fills the table within the first rows; the encoder then goes on for 3000
  // codes with the full table before it clears, three times over.
  const Bytes pixels = gifread::TestPixels(300, 200, 256, 11);
  // Flags 0x87 declare a 256-entry global table. With defer 1 the encoder clears as soon as the
  // table is full; with 3000 it keeps coding on a full table for 3000 codes; 1 << 30 is more codes
  // than 60,000 pixels produce, so after filling, the table is never cleared.
  for (int defer : {1, 3000, 1 << 30}) {
    const Bytes file = GifBytes()
                           .Header()
                           .Screen(300, 200, 0x87)
                           .Table(256)
                           .Image(0, 0, 300, 200)
                           .Data(8, gifread::EncodeLZW(pixels, 8, defer))
                           .Trailer();
    const auto ref = gifread::GiflibDecode(file);
    ASSERT_TRUE(ref.has_value());
    ASSERT_TRUE(ref->frames[0].pixels == pixels) << "the fixture itself is wrong";
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    // While the table is full, the reader must go on decoding 12-bit codes without adding entries
    // until the clear code arrives.
    EXPECT_TRUE(Pixels(gif, 1) == pixels) << "deferred by " << defer;
  }
}

TEST(GifReaderStreams, DecoderEdgeCasesAsStandardDecodersRead) {
  struct Case {
    const char* name;
    int width;
    Bytes codes;  // minimum code size 2: clear 4, end 5, first table code 6, width 3
    Bytes pixels;
    bool valid;  // giflib makes something of invalid codes; compared with it only when valid
  };
  // Traces with clear 4 and first free code 6. In "code equal to the next code", 1 gives pixel 1;
  // code 6 is not yet defined, so it stands for the previous string plus its first pixel, 1 1,
  // giving 1 1 1. In "code above", 7 lies beyond the next code 6, so decoding stops after pixel 2
  // and the rest of the row stays 0.
  const Case cases[] = {
      {"first code is not a clear code", 2, Codes({{1, 3}, {2, 3}, {5, 3}}), {1, 2}, true},
      {"clear code after clear code", 1, Codes({{4, 3}, {4, 3}, {1, 3}, {5, 3}}), {1}, true},
      {"code equal to the next code", 3, Codes({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), {1, 1, 1}, true},
      {"code above the next code ends the frame", 3, Codes({{4, 3}, {2, 3}, {7, 3}, {1, 3}, {5, 3}}), {2, 0, 0}, false},
      {"table code right after a clear code ends it", 2, Codes({{4, 3}, {6, 3}, {1, 3}, {5, 3}}), {0, 0}, false},
      {"data ends before the frame is full", 4, Codes({{4, 3}, {3, 3}}), {3, 0, 0, 0}, false},
      {"more pixels than the frame holds", 2, Codes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}, {5, 3}}), {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each stream goes into a frame one pixel high and c.width wide, so the decoded frame is
    // exactly the expected row.
    const Bytes file = OneFrame(c.width, 1, c.codes);
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    EXPECT_EQ(Pixels(gif, 1), c.pixels);
    // Where giflib takes the stream at all, it reads the same.
    if (const auto ref = c.valid ? gifread::GiflibDecode(file) : std::nullopt) {
      EXPECT_EQ(ref->frames[0].pixels, c.pixels);
    }
  }
}

TEST(GifReaderStreams, MinimumCodeSizeOutsideOneToEightSkipsOnlyThatFrame) {
  // The codes are always encoded for code size 2; only the size byte written before them changes,
  // and every tested value lies outside 1 to 8.
  const Bytes codes = gifread::EncodeLZW({1, 2, 3, 1}, 2);
  for (int size : {0, 9, 12, 255}) {
    const Bytes file = GifBytes()
                           .Header()
                           .Screen(4, 1, 0x81)
                           .Table(4)
                           .Image(0, 0, 4, 1)
                           .Data(size, codes)
                           .Image(0, 0, 4, 1)
                           .Pixels(2, {3, 2, 1, 0})
                           .Trailer();
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    ASSERT_EQ(gif.FramesCount(), 2);
    // The first frame is kept, but its pixels stay all zero, and the frame after it still decodes.
    EXPECT_EQ(Pixels(gif, 1), Bytes(4, 0)) << size;
    EXPECT_EQ(Pixels(gif, 2), (Bytes{3, 2, 1, 0})) << size;
  }
}

TEST(GifReaderStreams, MinimumCodeSizeOneDecodes) {
  cGIF gif;
  // With minimum code size 1 the clear code is 2 and the end code is 3, and codes start 2 bits
  // wide; only pixels 0 and 1 are literals.
  ASSERT_TRUE(gif.LoadFromStream(OneFrame(5, 1, gifread::EncodeLZW({1, 0, 1, 1, 0}, 1), 1)));
  EXPECT_EQ(Pixels(gif, 1), (Bytes{1, 0, 1, 1, 0}));
}

// ---- gifsicle ----

bool HaveGifsicle() { return std::system("gifsicle --version > /dev/null 2>&1") == 0; }

TEST(GifReaderGifsicle, FilesWrittenByGifsicleReadAsGiflibReadsThem) {
  if (!HaveGifsicle()) GTEST_SKIP() << "gifsicle is not installed";
  TestDir dir;
  // Four 64x48 frames drawn from 200 colours on a 256-entry table. Frame 3 repeats frame 2, and
  // frame 4 has its first 200 pixels set to 7, giving the -O runs unchanged and partly changed
  // frames to work on.
  gifread::EncGif source{64, 48, 256, 0, true, {}};
  for (unsigned i = 0; i < 4; ++i) source.frames.push_back(gifread::TestFrame(64, 48, 200, i));
  source.frames[2].pixels = source.frames[1].pixels;  // a frame that changes nothing
  for (int i = 0; i < 200; ++i) source.frames[3].pixels[std::size_t(i)] = 7;
  WriteFile(dir.file("in.gif"), gifread::GiflibEncode(source));
  // A 5x4 screen whose first frame is only 3 rows high, and a 320x240 frame of noise that fills
  // the code table.
  gifread::EncGif small{5, 4, 8, -1, true, {gifread::TestFrame(5, 3, 8, 1), gifread::TestFrame(5, 4, 8, 2)}};
  WriteFile(dir.file("small.gif"), gifread::GiflibEncode(small));
  gifread::EncGif noise{320, 240, 256, -1, true, {gifread::TestFrame(320, 240, 256, 3)}};
  for (auto& p : noise.frames[0].pixels) p = std::uint8_t(std::rand());
  WriteFile(dir.file("noise.gif"), gifread::GiflibEncode(noise));

  // Each run pairs gifsicle options with an input file. Every run writes the same out.gif, which
  // is read back before the next run overwrites it.
  const char* runs[][2] = {
      {"--no-extensions -O0", "in.gif"}, {"--interlace", "in.gif"},    {"-O3", "in.gif"},
      {"--colors 4", "in.gif"},          {"--interlace", "small.gif"}, {"-O0", "noise.gif"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string("gifsicle ") + run[0] + " " + run[1]);
    const std::string out = dir.file("out.gif");
    const std::string command = "gifsicle " + std::string(run[0]) + " " + dir.file(run[1]) + " -o " + out;
    // A nonzero status from the shell stops the test before an absent or old out.gif is read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ExpectReadsAsGiflib(ReadFile(out));
  }
}

// ---- the blocks ----

TEST(GifReaderBlocks, HeaderIsComparedExactly) {
  // Wrong case, another version and a header cut to four bytes are each refused and leave no
  // frames, even with a screen after them.
  for (const char* header : {"GIF89A", "gif89a", "GIF88a", "GIF8"}) {
    cGIF gif;
    EXPECT_FALSE(gif.LoadFromStream(GifBytes().Header(header).Screen(1, 1, 0))) << header;
    EXPECT_EQ(gif.FramesCount(), 0);
  }
  cGIF gif;
  // A correct header alone, with no screen descriptor, is accepted with zero frames; an empty
  // stream is refused.
  EXPECT_TRUE(gif.LoadFromStream(GifBytes().Header("GIF87a")));
  EXPECT_EQ(gif.FramesCount(), 0);
  EXPECT_FALSE(gif.LoadFromStream({}));
}

TEST(GifReaderBlocks, ScreenAndGlobalTable) {
  cGIF gif;
  // Flags 0xFA set the global-table bit, colour-resolution bits 111, the sorted bit and size field
  // 2, giving 2^3 = 8 entries. Aspect byte 49 gives (49 + 15) / 64 = 1.0 by the GIF rule.
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Header().Screen(300, 2, 0xFA, 7, 49).Table(8).Trailer()));
  EXPECT_EQ(gif.ScreenWidth(), 300);
  EXPECT_EQ(gif.ScreenHeight(), 2);
  EXPECT_EQ(gif.ScreenRecord().Flags, 0xFA);
  EXPECT_EQ(gif.ScreenBackgroundColorIndex(), 7);
  EXPECT_FLOAT_EQ(gif.ScreenPixelAspectRatio(), 1.0f);
  EXPECT_TRUE(gif.GlobalPaletteExists());
  EXPECT_TRUE(gif.GlobalPaletteSorted());
  EXPECT_EQ(gif.GlobalPaletteEntries(), 8);
  EXPECT_EQ(gif.GlobalPaletteRGBEntry(3), 3u | (252u << 8) | (21u << 16));
  EXPECT_EQ(gif.lpGlobalPalette()[3].reserved, 0);

  // The flag is set by hand before loading a screen without a global table, so the check shows
  // that loading resets it rather than keeping earlier state.
  gif.GlobalPaletteExists(true);
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Header().Screen(1, 1, 0x00)));
  EXPECT_FALSE(gif.GlobalPaletteExists());
}

TEST(GifReaderBlocks, TrailerAndBytesAroundBlocks) {
  const Bytes frame = GifBytes().Image(0, 0, 2, 1).Pixels(2, {1, 2});
  const Bytes start = GifBytes().Header().Screen(2, 1, 0x81).Table(4);
  // No trailer: both frames, True.
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Raw(start).Raw(frame).Raw(frame)));
  EXPECT_EQ(gif.FramesCount(), 2);
  // Stray bytes between blocks are passed over; what follows the trailer is not read.
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Raw(start).Raw({0, 0x77}).Raw(frame).Trailer().Raw(frame)));
  EXPECT_EQ(gif.FramesCount(), 1);
  EXPECT_EQ(Pixels(gif, 1), (Bytes{1, 2}));
}

TEST(GifReaderBlocks, ExtensionsOtherThanControlAndLoopAreSkippedWhole) {
  // A comment whose first sub-block ends in 0 and goes on, a plain-text block, an
  // unknown application block: all skipped, the frame after them read.
  const Bytes file = GifBytes()
                         .Header()
                         .Screen(2, 1, 0x81)
                         .Table(4)
                         .Raw({0x21, 0xFE, 3, 'a', 'b', 0, 2, 0, 0, 0})
                         .Raw({0x21, 0x01, 12, 0, 0, 0, 0, 1, 0, 1, 0, 8, 8, 1, 0, 1, 'x', 0})
                         .Raw({0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P', 3, 1, 5, 0, 0})
                         .Image(0, 0, 2, 1)
                         .Pixels(2, {3, 1})
                         .Trailer();
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  ASSERT_EQ(gif.FramesCount(), 1);
  EXPECT_EQ(Pixels(gif, 1), (Bytes{3, 1}));
  // No NETSCAPE block was read, so the loop count stays 0.
  EXPECT_EQ(gif.AnimationLoops(), 0);
}

TEST(GifReaderBlocks, LoopCountKeepsItsSixteenBits) {
  // 32767 and 32768 straddle the point where the int16 getter turns negative; the cast back to
  // uint16 must restore each count.
  for (int loops : {0, 5, 32767, 32768, 40000, 65535}) {
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(GifBytes().Header().Screen(1, 1, 0).Netscape(loops).Trailer()));
    EXPECT_EQ(std::uint16_t(gif.AnimationLoops()), loops);
  }
}

TEST(GifReaderBlocks, ShortLoopBlockIsNotReadPastItsEnd) {
  const Bytes head = GifBytes()
                         .Header()
                         .Screen(1, 1, 0)
                         .Raw({0x21, 0xFF, 11})
                         .Raw(Bytes{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
  struct Case {
    Bytes tail;
    int loops;
  };
  // In the second case three one-byte sub-blocks carry 1, 9 and 1. The count bytes 9 and 1, read
  // little-endian, give 9 + 1 * 256 = 265.
  const Case cases[] = {
      {{2, 1, 9, 0, 0x3B}, 0},             // identifier and one byte of the count
      {{1, 1, 1, 9, 1, 1, 0, 0x3B}, 265},  // the count spread over sub-blocks
      {{0, 0x3B}, 0},                      // no data at all
      {{3, 1, 7}, 0},                      // the stream ends inside the sub-block
  };
  for (const Case& c : cases) {
    cGIF gif;
    // Every case loads successfully, including the one where the stream ends inside its sub-block.
    ASSERT_TRUE(gif.LoadFromStream(GifBytes().Raw(head).Raw(c.tail)));
    EXPECT_EQ(gif.AnimationLoops(), c.loops);
  }
}

TEST(GifReaderBlocks, ControlExtensionFillsThePendingRecord) {
  // Control flags 0x0E give disposal bits 011 = 3 with the user-input bit and no transparency;
  // 0x05 gives disposal 1 with transparency; 0x08 gives disposal 2. Image flags 0x80 | 0x20 set
  // the local-table and sorted bits with size field 0, a table of 2.
  const Bytes file = GifBytes()
                         .Header()
                         .Screen(2, 2, 0x82)
                         .Table(8)
                         .Control(0x01, 0, 6)     // transparent 6 ...
                         .Control(0x0E, 300, 99)  // ... then disposal 3, user input, no flag
                         .Image(0, 0, 2, 2)
                         .Pixels(3, {6, 1, 6, 2})
                         .Control(0x05, 12, 6)            // disposal 1, transparent 6
                         .Image(1, 1, 1, 1, 0x80 | 0x20)  // a sorted local table of 2
                         .Raw(GifBytes().Table(2))
                         .Pixels(2, {1})
                         .Control(0x08, 44, 0)  // after the last image
                         .Trailer();
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  ASSERT_EQ(gif.FramesCount(), 2);
  // Both extensions before the first image fill the same pending record. The second sets delay,
  // disposal and user input and clears the flag, but its index 99 is not taken, so the 6 from the
  // first stays.
  EXPECT_EQ(gif.FrameDelay(1), 300);
  EXPECT_EQ(gif.FrameDisposalMethod(1), 3);
  EXPECT_TRUE(gif.FrameUserInput(1));
  EXPECT_FALSE(gif.FrameUseTransparentColor(1));
  EXPECT_EQ(gif.FrameTransparentColorIndex(1), 6);  // kept from the first extension
  // Frame 1 has no table of its own, so it reports the global table's 8 entries and colours.
  EXPECT_FALSE(gif.LocalPaletteUsed(1));
  EXPECT_EQ(gif.LocalPaletteEntries(1), 8);
  EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 5), gif.GlobalPaletteRGBEntry(5));

  EXPECT_EQ(gif.FrameDelay(2), 12);
  EXPECT_EQ(gif.FrameDisposalMethod(2), 1);
  EXPECT_TRUE(gif.FrameUseTransparentColor(2));
  EXPECT_EQ(gif.FrameLeft(2), 1);
  EXPECT_EQ(gif.FrameTop(2), 1);
  EXPECT_TRUE(gif.LocalPaletteUsed(2));
  EXPECT_TRUE(gif.LocalPaletteSorted(2));
  EXPECT_EQ(gif.LocalPaletteEntries(2), 2);
  EXPECT_EQ(gif.LocalPaletteRGBEntry(2, 1), 1u | (254u << 8) | (7u << 16));

  // The control extension after the last image leaves a record that is not a frame.
  EXPECT_TRUE(gif.FrameValid(3));
  // FramesCount reports 2, yet record 3 is valid, carries the trailing extension's delay of 44 and
  // has no image.
  EXPECT_EQ(gif.FrameDelay(3), 44);
  EXPECT_EQ(gif.FrameDIBXOR(3), nullptr);
}

TEST(GifReaderBlocks, TransparentFrameHasItsMaskAndABlackEntry) {
  // Transparent index 5 is set by flag 0x01, and the mask bit must be 1 exactly where the pixel is
  // 5.
  const Bytes pixels = {5, 1, 5, 5, 0, 2, 5, 3};
  const Bytes file =
      GifBytes().Header().Screen(4, 2, 0x82).Table(8).Control(0x01, 0, 5).Image(0, 0, 4, 2).Pixels(3, pixels).Trailer();
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(MaskBit(gif, 1, x, y), pixels[std::size_t(y * 4 + x)] == 5) << x << "," << y;
  std::vector<std::uint8_t> table;
  gif.FrameDIBXOR(1)->GetPalette(table);
  // The DIB palette has 4 bytes per entry; the first three bytes of entry 5 are all 0, which is
  // black.
  EXPECT_EQ(table[5 * 4] | table[5 * 4 + 1] | table[5 * 4 + 2], 0);
  EXPECT_EQ(table[4 * 4 + 2], 4);                                           // entry 4 keeps its red
  EXPECT_EQ(gif.LocalPaletteRGBEntry(1, 5), gif.GlobalPaletteRGBEntry(5));  // the record's table is untouched
}

TEST(GifReaderBlocks, ReadingReplacesTheWholeObject) {
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(
      GifBytes().Header().Screen(2, 1, 0x81).Table(4).Netscape(3).Image(0, 0, 2, 1).Pixels(2, {1, 1})));
  ASSERT_EQ(gif.FramesCount(), 1);
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Header().Screen(5, 5, 0)));
  EXPECT_EQ(gif.FramesCount(), 0);
  EXPECT_EQ(gif.AnimationLoops(), 0);
  EXPECT_EQ(gif.FrameDIBXOR(1), nullptr);
}

TEST(GifReaderBlocks, LoadFromFileFailsForMissingAndEmptyFiles) {
  TestDir dir;
  cGIF gif;
  // A frame is loaded first, so the check after the failed file load shows that the failure
  // cleared it.
  ASSERT_TRUE(gif.LoadFromStream(GifBytes().Header().Screen(2, 1, 0x81).Table(4).Image(0, 0, 2, 1).Pixels(2, {1, 1})));
  EXPECT_FALSE(gif.LoadFromFile(dir.file("missing.gif")));
  EXPECT_EQ(gif.FramesCount(), 0);
  WriteFile(dir.file("empty.gif"), {});
  EXPECT_FALSE(gif.LoadFromFile(dir.file("empty.gif")));
  // An empty name resolves to the test folder itself, which is not a readable GIF file.
  EXPECT_FALSE(gif.LoadFromFile(dir.file("")));
}

// ---- sizes a file claims ----

bool HasPixels(const cGIF& gif, std::int16_t n) {
  // True only when the frame has a DIB and that DIB has pixel memory.
  const cDIB* image = gif.FrameDIBXOR(n);
  return image != nullptr && image->lpBits() != nullptr;
}

// A frame that is empty or beyond the per-frame limit is kept as a frame without pixels,
// with the settings of its blocks; its data is passed over and the frames after it are
// read.
TEST(GifReaderLimits, EmptyAndOversizedFramesAreKeptWithoutPixels) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {"zero width", 0, 5},
      {"zero height", 5, 0},
      {"zero by zero", 0, 0},
      {"65535 x 65535", 65535, 65535},
      {"one pixel over 4096 x 4096", 4097, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frame 2 sits at 3,4, is interlaced (0x40), and follows a control extension whose flags 0x09
    // give disposal 2 with transparency and delay 7. Its nine pixels of data are passed over
    // whatever size the frame claims.
    const Bytes file = GifBytes()
                           .Header()
                           .Screen(4, 4, 0x81)
                           .Table(4)
                           .Image(0, 0, 1, 1)
                           .Pixels(2, {1})
                           .Control(0x09, 7, 2)  // disposal 2, transparent 2
                           .Image(3, 4, c.width, c.height, 0x40)
                           .Pixels(2, {1, 2, 3, 1, 2, 3, 0, 0, 0})
                           .Image(1, 0, 2, 1)
                           .Pixels(2, {2, 3})
                           .Trailer();
    cGIF gif;
    ASSERT_TRUE(gif.LoadFromStream(file));
    ASSERT_EQ(gif.FramesCount(), 3);
    EXPECT_EQ(Pixels(gif, 1), Bytes{1});
    EXPECT_FALSE(HasPixels(gif, 2));
    EXPECT_EQ(gif.FrameLeft(2), 3);
    EXPECT_EQ(gif.FrameTop(2), 4);
    EXPECT_TRUE(gif.FrameInterlaced(2));
    EXPECT_EQ(gif.FrameDelay(2), 7);
    EXPECT_EQ(gif.FrameDisposalMethod(2), 2);
    EXPECT_TRUE(gif.FrameUseTransparentColor(2));
    // Frame 3 gets its pixels but none of frame 2's control settings: delay 0 and no transparency,
    // so an extension applies to one frame only.
    EXPECT_EQ(Pixels(gif, 3), (Bytes{2, 3}));
    EXPECT_EQ(gif.FrameLeft(3), 1);
    EXPECT_EQ(gif.FrameDelay(3), 0);
    EXPECT_FALSE(gif.FrameUseTransparentColor(3));
  }
}

// The frames keep their code streams, not their pixels: frames that claim far more
// pixels than memory could hold at once are all read, each with its pixels.
TEST(GifReaderLimits, FramesOfTheLargestSizeAreReadHoweverMany) {
  struct Case {
    const char* name;
    int frames;
  };
  const Case cases[] = {
      {"4096 x 4096", 1},
      {"57 frames of 4096 x 4096, more than 1 GiB of pixels", 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifBytes file;
    // A 1x1 frame comes first. Each large frame then claims 4096 x 4096 = 16,777,216 pixels with
    // an empty code stream, so the kept streams stay tiny.
    file.Header().Screen(4096, 4096, 0x81).Table(4).Image(0, 0, 1, 1).Pixels(2, {1});
    for (int i = 0; i < c.frames; ++i) file.Image(0, 0, 4096, 4096).Data(2, {});
    cGIF gif;
    EXPECT_TRUE(gif.LoadFromStream(file));
    EXPECT_EQ(gif.FramesCount(), c.frames + 1);
    // Only the last frame is checked for pixels, so a read that stopped giving pixels after some
    // frames fails here.
    EXPECT_TRUE(HasPixels(gif, std::int16_t(c.frames + 1)));
  }
}

// The total limit counts the code streams kept; a stream that would pass it fails the
// whole read, and frames beyond the per-frame limit take nothing from it.
TEST(GifReaderLimits, TotalCountsKeptStreams) {
  const Bytes pixels(400, 1);
  // The length of one frame's code stream as EncodeLZW makes it, taken as what each of the three
  // frames keeps.
  const std::uint64_t stream = gifread::EncodeLZW(pixels, 2).size();
  GifBytes file;
  file.Header().Screen(40, 10, 0x81).Table(4);
  for (int i = 0; i < 3; ++i) file.Image(0, 0, 40, 10).Pixels(2, pixels);
  struct Case {
    const char* name;
    GIFReadLimits limits;
    bool read, pixels;
  };
  // Limits are given as per-frame pixels, then total bytes. 400 is exactly one 40x10 frame; a
  // total of exactly 3 * stream passes, and one byte less fails on the third stream. With 399,
  // every frame is over the per-frame limit, none keeps a stream, and a total of 1 is never
  // reached.
  const Case cases[] = {
      {"three streams fit", {400, 3 * stream}, true, true},
      {"the third does not", {400, 3 * stream - 1}, false, false},
      {"frames beyond the per-frame limit take nothing from the total", {399, 1}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGIF gif;
    ASSERT_EQ(cGIFReader::Read(gif, file.bytes(), c.limits), c.read);
    // A failed read leaves no frames.
    ASSERT_EQ(gif.FramesCount(), c.read ? 3 : 0);
    for (std::int16_t n = 1; n <= gif.FramesCount(); ++n) {
      EXPECT_EQ(HasPixels(gif, n), c.pixels) << n;
      if (c.pixels) {
        EXPECT_EQ(Pixels(gif, n), pixels) << n;
      }
    }
  }
}

TEST(GifReaderLimits, TwentyByteFilesClaimingHugeSizes) {
  struct Case {
    Bytes file;
    int frames;
  };
  const Case cases[] = {
      {GifBytes().Header().Screen(65535, 65535, 0).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF}), 0},
      {GifBytes().Header().Screen(65535, 65535, 0x87).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF}), 0},
      {GifBytes().Header().Screen(65535, 65535, 0).Raw({0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}), 1},
      {GifBytes().Header().Screen(65535, 65535, 0).Raw({0x21, 0xF9, 4, 1, 0, 0, 0}), 0},
  };
  for (const Case& c : cases) {
    cGIF gif;
    EXPECT_TRUE(gif.LoadFromStream(c.file));
    ASSERT_EQ(gif.FramesCount(), c.frames);
    if (c.frames > 0) {
      EXPECT_FALSE(HasPixels(gif, 1));
    }
  }
}

TEST(GifReaderLimits, NoMoreFramesThanSixteenBitNumbersReach) {
  GifBytes file;
  file.Header().Screen(1, 1, 0x80).Table(2);
  const Bytes frame = GifBytes().Image(0, 0, 1, 1).Pixels(2, {1});
  // 32768 complete frames are written, one more than 32767, the largest positive int16. The read
  // still succeeds and keeps 32767 frames.
  for (int i = 0; i < 32768; ++i) file.Raw(frame);
  cGIF gif;
  ASSERT_TRUE(gif.LoadFromStream(file));
  EXPECT_EQ(gif.FramesCount(), 32767);
  // The last kept frame still decodes.
  EXPECT_EQ(Pixels(gif, 32767), Bytes{1});
}

// ---- damaged input ----

Bytes ThreeFrameFile() {
  // A 30x20 screen with three frames: the middle one is 12x9 at left 5 with transparent index 3,
  // and the last has a 64-entry local table. A cut can therefore fall inside an extension, a
  // smaller frame or a local table.
  gifread::EncGif g{30, 20, 64, 2, true, {gifread::TestFrame(30, 20, 64, 1), gifread::TestFrame(12, 9, 64, 2, true), gifread::TestFrame(30, 20, 64, 3)}};
  g.frames[1].left = 5;
  g.frames[1].transparent = 3;
  g.frames[2].localEntries = 64;
  return gifread::GiflibEncode(g);
}

TEST(GifReaderDamage, EveryTruncationReadsWhatIsThere) {
  const Bytes file = ThreeFrameFile();
  int lastCount = 0;
  // Every prefix is tried, from 0 bytes to the whole file. Reads succeed from the six header bytes
  // on, the frame count never drops as bytes are added, and the whole file gives all three frames.
  for (std::size_t n = 0; n <= file.size(); ++n) {
    cGIF gif;
    const bool ok = gif.LoadFromStream(Bytes(file.begin(), file.begin() + std::ptrdiff_t(n)));
    EXPECT_EQ(ok, n >= 6) << n;
    EXPECT_GE(gif.FramesCount(), lastCount) << n;
    lastCount = gif.FramesCount();
  }
  EXPECT_EQ(lastCount, 3);
}

TEST(GifReaderDamage, GarbageAfterTheHeaderNeverCrashes) {
  std::mt19937 random(7);
  const Bytes good = ThreeFrameFile();
  for (int round = 0; round < 300; ++round) {
    Bytes file;
    // Even rounds put 400 random bytes after a random screen. Odd rounds overwrite six random
    // bytes of the good file after its header, so the header check always passes.
    if (round % 2 == 0) {
      file = GifBytes().Header().Screen(int(random() % 300), int(random() % 300), int(random() % 256));
      for (int i = 0; i < 400; ++i) file.push_back(std::uint8_t(random()));
    } else {
      file = good;  // damage a good file here and there
      for (int i = 0; i < 6; ++i) file[6 + random() % (file.size() - 6)] = std::uint8_t(random());
    }
    cGIF gif;
    // The limits, 1 << 20 pixels per frame and 1 << 24 bytes in all, bound what random sizes can
    // claim. Whatever reads and saves must load again and compare equal.
    if (cGIFReader::Read(gif, file, {1 << 20, 1 << 24})) {
      Bytes again;
      if (gif.SaveToStream(again)) {
        cGIF back;
        ASSERT_TRUE(back.LoadFromStream(again));
        EXPECT_EQ(gifread::CompareRoundTrip(gif, back), "") << "round " << round;
      }
    }
  }
}

// Inputs that once went wrong: each reads without harm, and round-trips when it reads.
TEST(GifReaderDamage, RegressionInputs) {
  const fs::path dir = fs::path(KESTRAVA_GIF_FIXTURES) / "regress";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".gif") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    cGIF gif;
    // Files whose load or save fails are passed over; each file that saves must load again
    // unchanged.
    if (!gif.LoadFromFile(entry.path().string())) continue;
    Bytes again;
    if (!gif.SaveToStream(again)) continue;
    cGIF back;
    ASSERT_TRUE(back.LoadFromStream(again));
    EXPECT_EQ(gifread::CompareRoundTrip(gif, back), "");
  }
  // At least one .gif must have been found, so the test cannot pass having read nothing.
  EXPECT_GT(files, 0);
}

// ---- the decoder on its own ----

TEST(GifDecoder, WritesOnlyWidthColumnsOfPaddedRows) {
  // Rows of 3 pixels, 8 bytes apart: the padding is never written.
  const Bytes pixels = {1, 2, 3, 3, 2, 1};
  // 16 bytes of 0xEE hold two rows 8 bytes apart, 3 pixels each. Decompress returns the 6 pixels
  // written, and bytes 3 to 7 and 11 to 15 must still be 0xEE.
  Bytes rows(16, 0xEE);
  const mGIFLZWDec::PixelRows target{rows.data(), 8, 3, 2};
  EXPECT_EQ(mGIFLZWDec::Decompress(target, false, 2, gifread::EncodeLZW(pixels, 2)), 6);
  EXPECT_EQ(rows, (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 3, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(GifDecoder, LongStringsAcrossRowsAndPasses) {
  // Long runs cross many rows at once, interlaced and not.
  for (bool interlaced : {false, true}) {
    const int w = 7, h = 300;
    // 2100 pixels of value 2 with a 1 at every 97th, so runs of 96 equal pixels span many 7-pixel
    // rows and LZW strings grow across row boundaries.
    Bytes pixels(std::size_t(w) * h, 2);
    for (std::size_t i = 0; i < pixels.size(); i += 97) pixels[i] = 1;
    Bytes stored;
    // StorageRows gives the order rows appear in the stream, so stored is in file order and the
    // decoder must put each row back at its own y.
    for (int y : gifread::StorageRows(h, interlaced))
      stored.insert(stored.end(), pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    Bytes out(pixels.size(), 0);
    // A stride equal to the width means no padding, and the return value must count all 2100
    // pixels.
    const mGIFLZWDec::PixelRows target{out.data(), w, w, h};
    EXPECT_EQ(mGIFLZWDec::Decompress(target, interlaced, 2, gifread::EncodeLZW(stored, 2)),
              std::int64_t(pixels.size()));
    EXPECT_EQ(out, pixels) << interlaced;
  }
}

}  // namespace
