// The LZW compressor on images in memory: the code stream a standard decoder reads back,
// the code widths, the table-full restart, the sub-block framing and the row orders.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>

#include "imaging/gif/mGIFLZWEnc.h"
#include "lzw_test_decoder.h"

namespace {

using mGIFLZWEnc::EncoderState;

// An 8-bit picture held in a plain buffer, rows padded like a bitmap's.
struct Picture {
  int width, height, stride;
  std::vector<std::uint8_t> bytes;
  // The stride rounds the width up to a multiple of four, so width 5 gives (5 + 3) / 4 * 4 = 8.
  // Every byte starts as 0xEE, so a padding byte read by mistake turns up in the decoded pixels as
  // a value that RandomPicture with a small colour count never writes.
  Picture(int w, int h) : width(w), height(h), stride((w + 3) / 4 * 4), bytes(std::size_t(stride) * h, 0xEE) {}
  // Addresses row y at y * stride and does not check x against width, so callers stay inside the
  // image themselves.
  std::uint8_t& at(int x, int y) { return bytes[std::size_t(y) * stride + x]; }
};

// The fixed seed makes every run produce the same picture, with each index in [0, colours).
Picture RandomPicture(int w, int h, int colours, unsigned seed) {
  Picture p(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = std::uint8_t(rng() % unsigned(colours));
  return p;
}

// Fills the state that Compress reads, with PixelsLeft counting down from width * height. The
// view's column count is the padded stride, not the width, so only ImageWidth tells the encoder
// where each row's pixels end.
void Prepare(EncoderState& s, GIFByteSink& sink, Picture& p, bool interlace) {
  s.OutputFile = &sink;
  s.ImageWidth = p.width;
  s.ImageHeight = p.height;
  s.PixelsLeft = p.width * p.height;
  s.Interlace = interlace;
  s.PixelView.data = p.bytes.data();
  s.PixelView.columns = p.stride;
  s.PixelView.rows = p.height;
}

// Compresses `p` as a direct caller would and gives the sub-blocks written.
std::vector<std::uint8_t> Encode(Picture& p, int minCodeSize, bool interlace = false) {
  // Fills the shared mask table before compressing; the last test shows that filling it twice
  // changes nothing.
  mGIFLZWEnc::InitCodeMasks();
  std::vector<std::uint8_t> out;
  GIFMemorySink sink(out);
  auto s = std::make_unique<EncoderState>();
  Prepare(*s, sink, p, interlace);
  // Compress takes the first code width, one more than the minimum code size, so Encode(p, 2)
  // passes 3 and the codes start 3 bits wide.
  EXPECT_TRUE(mGIFLZWEnc::Compress(*s, minCodeSize + 1));
  // Reaching zero shows that every pixel was consumed.
  EXPECT_EQ(s->PixelsLeft, 0);
  return out;
}

lzwtest::Decoded EncodeAndDecode(Picture& p, int minCodeSize, bool interlace = false) {
  const auto blocks = Encode(p, minCodeSize, interlace);
  // JoinSubBlocks strips the length prefixes; nullptr means the block sizes are not wanted.
  auto decoded = lzwtest::Decode(lzwtest::JoinSubBlocks(blocks, nullptr), minCodeSize);
  EXPECT_TRUE(decoded.has_value());
  // An empty result on a decode failure makes the caller's pixel comparison fail instead of
  // touching an empty optional.
  return decoded.value_or(lzwtest::Decoded{});
}

// Builds the pixel sequence a decoder should give for the rows in `rowOrder`, taking only `width`
// bytes of each padded row.
std::vector<std::uint8_t> Pixels(Picture& p, const std::vector<int>& rowOrder) {
  std::vector<std::uint8_t> v;
  for (int y : rowOrder)
    for (int x = 0; x < p.width; ++x) v.push_back(p.at(x, y));
  return v;
}

std::vector<int> TopDown(int h) {
  std::vector<int> rows(static_cast<std::size_t>(h));
  std::iota(rows.begin(), rows.end(), 0);
  return rows;
}

TEST(LZWEncoder, OnePixelIsClearPixelEnd) {
  Picture p(1, 1);
  p.at(0, 0) = 3;
  // Codes 4, 3, 5 at 3 bits, least significant bit first: 0b101'011'100 = 0x15C.
  EXPECT_EQ(Encode(p, 2), (std::vector<std::uint8_t>{0x02, 0x5C, 0x01}));
}

// Clear is 2^minCodeSize, end is one more, and the first width is minCodeSize + 1, so a minimum of
// 4 gives 16, 17 and 5.
TEST(LZWEncoder, StreamParametersFollowTheMinimumCodeSize) {
  struct Case {
    int minCodeSize, clear, end, firstWidth;
  };
  for (const Case c : {Case{2, 4, 5, 3}, Case{4, 16, 17, 5}, Case{8, 256, 257, 9}}) {
    SCOPED_TRACE(c.minCodeSize);
    // Drawing from 1 << minCodeSize colours keeps every index representable at that code size.
    Picture p = RandomPicture(9, 7, 1 << c.minCodeSize, 11);
    std::vector<std::uint8_t> out;
    GIFMemorySink sink(out);
    auto s = std::make_unique<EncoderState>();
    Prepare(*s, sink, p, false);
    ASSERT_TRUE(mGIFLZWEnc::Compress(*s, c.minCodeSize + 1));
    EXPECT_EQ(s->ClearCode, c.clear);
    EXPECT_EQ(s->EndCode, c.end);
    const auto d = lzwtest::Decode(lzwtest::JoinSubBlocks(out, nullptr), c.minCodeSize);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->codes.front(), c.clear);
    EXPECT_EQ(d->widths.front(), c.firstWidth);
    EXPECT_EQ(d->codes.back(), c.end);
    EXPECT_EQ(d->pixels, Pixels(p, TopDown(p.height)));
  }
}

TEST(LZWEncoder, RoundTripsImagesOfEveryTableSize) {
  for (int bits = 2; bits <= 8; ++bits) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 5}, std::pair{64, 64}}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << w << "x" << h);
      // The seed changes with the bit count and the width, so each case encodes a different
      // picture.
      Picture p = RandomPicture(w, h, 1 << bits, unsigned(bits * 100 + w));
      EXPECT_EQ(EncodeAndDecode(p, bits).pixels, Pixels(p, TopDown(h)));
    }
  }
}

TEST(LZWEncoder, FullTableGetsAClearAfterTheNextCodeAndRestartsAtTheInitialWidth) {
  // Random pixels in 256 colours rarely repeat a string, so nearly every data code adds a table
  // entry and the table fills early.
  Picture p = RandomPicture(200, 200, 256, 7);
  const auto d = EncodeAndDecode(p, 8);
  EXPECT_EQ(d.pixels, Pixels(p, TopDown(200)));
  // Codes 258 .. 4095 are assigned by the first 3838 data codes; the one after them
  // finds the table full and is followed by the clear code, still 12 bits wide.
  ASSERT_GT(d.codes.size(), 3842u);
  EXPECT_EQ(d.codes[0], 256);
  // Code 3839 is the first that finds the table full. It must still be a data code, so no clear
  // code may appear before position 3840.
  for (std::size_t k = 1; k <= 3839; ++k) ASSERT_NE(d.codes[k], 256) << k;
  EXPECT_EQ(d.codes[3840], 256);
  EXPECT_EQ(d.widths[3840], 12);
  // Right after the clear, the width falls back to minCodeSize + 1 = 9.
  EXPECT_EQ(d.widths[3841], 9);
  EXPECT_EQ(*std::max_element(d.widths.begin(), d.widths.end()), 12);
}

TEST(LZWEncoder, SubBlocksHold254BytesButTheLast) {
  Picture p = RandomPicture(120, 90, 256, 3);
  std::vector<int> sizes;
  lzwtest::JoinSubBlocks(Encode(p, 8), &sizes);
  ASSERT_GT(sizes.size(), 2u);
  // Every block except the last carries exactly 254 data bytes.
  for (std::size_t k = 0; k + 1 < sizes.size(); ++k) EXPECT_EQ(sizes[k], 254);
  EXPECT_GE(sizes.back(), 1);
  EXPECT_LE(sizes.back(), 254);
}

// Drives the packet layer directly: ResetPacket starts an empty packet, AddByte appends and
// FlushPacket writes what is held. 254 bytes fill one block, and a 255th byte spills into a second
// block of length 1.
TEST(LZWEncoder, PacketOf254BytesIsOneSubBlockAnd255AreTwo) {
  for (const int n : {254, 255}) {
    std::vector<std::uint8_t> out;
    GIFMemorySink sink(out);
    auto s = std::make_unique<EncoderState>();
    s->OutputFile = &sink;
    mGIFLZWEnc::ResetPacket(*s);
    // Writing 0, 1, 2 and so on lets the final check confirm that the last byte arrived last.
    for (int k = 0; k < n; ++k) mGIFLZWEnc::AddByte(*s, std::uint8_t(k));
    mGIFLZWEnc::FlushPacket(*s);
    std::vector<int> sizes;
    const auto data = lzwtest::JoinSubBlocks(out, &sizes);
    EXPECT_EQ(sizes, (n == 254 ? std::vector<int>{254} : std::vector<int>{254, 1}));
    ASSERT_EQ(data.size(), std::size_t(n));
    EXPECT_EQ(data.back(), std::uint8_t(n - 1));
  }
}

// Rows go in the four-pass order at every height, small ones included.
TEST(LZWEncoder, InterlacedRowOrderAtEveryHeight) {
  // Pass one takes rows 0, 8, 16 and so on; pass two 4, 12 and so on; pass three 2, 6, 10 and so
  // on; pass four the odd rows. Height 10 gives {0, 8}, {4}, {2, 6}, {1, 3, 5, 7, 9}.
  const std::vector<std::vector<int>> expected = {{0},
                                                  {0, 1},
                                                  {0, 2, 1},
                                                  {0, 2, 1, 3},
                                                  {0, 4, 2, 1, 3},
                                                  {0, 4, 2, 1, 3, 5},
                                                  {0, 4, 2, 6, 1, 3, 5},
                                                  {0, 4, 2, 6, 1, 3, 5, 7},
                                                  {0, 8, 4, 2, 6, 1, 3, 5, 7},
                                                  {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}};
  for (int h = 1; h <= 10; ++h) {
    SCOPED_TRACE(h);
    Picture p(3, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3; ++x) p.at(x, y) = std::uint8_t(y);
    EXPECT_EQ(EncodeAndDecode(p, 4, true).pixels, Pixels(p, expected[std::size_t(h) - 1]));

    // The single-step reader walks the same order.
    std::vector<std::uint8_t> none;
    GIFMemorySink sink(none);
    auto s = std::make_unique<EncoderState>();
    Prepare(*s, sink, p, true);
    std::vector<std::uint8_t> stepped;
    // NextPixel is read until it returns a negative value, which marks the end of the image.
    for (int px; (px = mGIFLZWEnc::NextPixel(*s)) >= 0;) stepped.push_back(std::uint8_t(px));
    EXPECT_EQ(stepped, Pixels(p, expected[std::size_t(h) - 1]));
  }
}

TEST(LZWEncoder, ReadsOnlyTheImageWidthOfEachPaddedRow) {
  Picture p = RandomPicture(5, 4, 4, 9);  // stride 8: three padding bytes of 0xEE per row
  EXPECT_EQ(EncodeAndDecode(p, 2).pixels, Pixels(p, TopDown(4)));
}

TEST(LZWEncoder, ImageWithoutPixelsIsAnEmptyValidStream) {
  Picture p(1, 1);
  std::vector<std::uint8_t> out;
  GIFMemorySink sink(out);
  auto s = std::make_unique<EncoderState>();
  Prepare(*s, sink, p, false);
  // With no pixels left, the stream holds only clear and end, which are 4 and 5 at minimum size 2.
  s->PixelsLeft = 0;
  ASSERT_TRUE(mGIFLZWEnc::Compress(*s, 3));
  const auto d = lzwtest::Decode(lzwtest::JoinSubBlocks(out, nullptr), 2);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->codes, (std::vector<int>{4, 5}));
}

TEST(LZWEncoder, RefusesWhatItCannotEncode) {
  Picture p(4, 4);
  std::vector<std::uint8_t> out;
  GIFMemorySink sink(out);
  auto s = std::make_unique<EncoderState>();
  Prepare(*s, sink, p, false);
  EXPECT_FALSE(mGIFLZWEnc::Compress(*s, 2));   // minimum code size 1
  EXPECT_FALSE(mGIFLZWEnc::Compress(*s, 10));  // minimum code size 9
  s->ImageHeight = 5;                          // more rows than the view holds
  EXPECT_FALSE(mGIFLZWEnc::Compress(*s, 3));
  s->ImageHeight = 4;
  // A null output sink is refused as well.
  s->OutputFile = nullptr;
  EXPECT_FALSE(mGIFLZWEnc::Compress(*s, 3));
  // None of the refused calls may have written anything.
  EXPECT_TRUE(out.empty());
}

// Every Write reports failure; the using-declaration keeps the base class's other Write overloads
// visible next to this override.
class FailingSink final : public GIFByteSink {
 public:
  bool Write(const std::uint8_t*, std::size_t) override { return false; }
  using GIFByteSink::Write;
};

TEST(LZWEncoder, ReportsAFailingSink) {
  Picture p = RandomPicture(50, 50, 256, 5);
  FailingSink sink;
  auto s = std::make_unique<EncoderState>();
  Prepare(*s, sink, p, false);
  // The sink's failure must come back out of Compress as false.
  EXPECT_FALSE(mGIFLZWEnc::Compress(*s, 9));
}

TEST(LZWEncoder, CodeMasksKeepTheLowBitsOfEachWidth) {
  // Entry n is 2^n − 1, so entry 12 is 0xFFF and keeps the low 12 bits.
  const std::array<std::uint32_t, 17> want = {0x0,   0x1,   0x3,   0x7,    0xF,    0x1F,   0x3F,   0x7F,  0xFF,
                                              0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};
  mGIFLZWEnc::InitCodeMasks();
  EXPECT_EQ(mGIFLZWEnc::CodeMasks, want);
  mGIFLZWEnc::InitCodeMasks();  // filling them again changes nothing
  EXPECT_EQ(mGIFLZWEnc::CodeMasks, want);
}

}  // namespace
