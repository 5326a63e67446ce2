// Writes the fuzzers' seed corpora: gif_fuzz_seeds READ_DIR LZW_DIR.
// Small GIF files of our writer, of giflib and made by hand for the reader; a few
// parameter blocks for the LZW round trip.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/gif/cGIF.h"
#include "tests/imaging/gif/reader_test_support.h"

namespace {

using gifread::Bytes;
using gifread::GifBytes;

// Writes one file as raw bytes. The result is false if opening or writing failed, and main still
// tries every other seed.
bool Write(const std::string& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Frame 1 is interlaced. Frame 2 carries an offset, delay, disposal, transparency and a local
// palette, so the saved file exercises those fields. Each pixel is (x * y + n) % 16, which stays
// inside the 16 palette entries.
Bytes OurAnimation() {
  cGIF gif;
  gif.FrameInsert(1, 8, 6);
  gif.FrameInsert(2, 5, 3);
  gif.GlobalPaletteExists(true);
  gif.GlobalPaletteEntries(16);
  gif.AnimationLoops(3);
  for (std::int16_t n = 1; n <= 2; ++n) {
    cDIB& image = *gif.FrameDIBXOR(n);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        image.lpBits()[y * image.BytesPerScanline() + x] = std::uint8_t((x * y + n) % 16);
  }
  gif.FrameInterlaced(1, true);
  gif.FrameLeft(2, 2);
  gif.FrameDelay(2, 20);
  gif.FrameDisposalMethod(2, 2);
  gif.FrameUseTransparentColor(2, true);
  gif.FrameTransparentColorIndex(2, 3);
  gif.LocalPaletteUsed(2, true);
  gif.LocalPaletteEntries(2, 16);
  gif.FrameMask(2, 3);
  Bytes out;
  gif.SaveToStream(out);
  return out;
}

}  // namespace

// A wrong argument count exits with 2, apart from exit code 1 for a failed write.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gif_fuzz_seeds READ_DIR LZW_DIR\n");
    return 2;
  }
  const std::string read = argv[1], lzw = argv[2];
  bool ok = Write(read, "ours.gif", OurAnimation());
  ok &= Write(read, "giflib-87a.gif", gifread::GiflibEncode({6, 4, 4, -1, false, {gifread::TestFrame(6, 4, 4, 1)}}));
  {
    gifread::EncGif g{20, 12, 0, 0, true, {gifread::TestFrame(9, 5, 8, 2), gifread::TestFrame(4, 3, 64, 3, true)}};
    // Both frames get local tables of different sizes, and the second also gets a vertical offset
    // and a transparent index.
    g.frames[0].localEntries = 8;
    g.frames[0].left = 3;
    g.frames[1].localEntries = 64;
    g.frames[1].top = 9;
    g.frames[1].transparent = 2;
    ok &= Write(read, "giflib-local.gif", gifread::GiflibEncode(g));
  }
  // Holds a comment extension (0x21 0xFE) and a plain text extension (0x21 0x01) after the
  // Netscape loop. A last control block is followed by no image before the trailer.
  ok &= Write(read, "blocks.gif",
              GifBytes()
                  .Header()
                  .Screen(3, 2, 0x81, 1, 49)
                  .Table(4)
                  .Netscape(0)
                  .Raw({0x21, 0xFE, 2, 'h', 'i', 0})
                  .Raw({0x21, 0x01, 12, 0, 0, 0, 0, 3, 0, 2, 0, 1, 1, 1, 0, 1, 'x', 0})
                  .Control(0x09, 5, 1)
                  .Image(0, 0, 3, 2)
                  .Pixels(2, {1, 2, 3, 0, 1, 2})
                  .Control(0x04, 7, 0)
                  .Trailer());
  // Three images cover the same area with differently coded data. The file ends without a trailer.
  ok &= Write(read, "odd-codes.gif",
              GifBytes()
                  .Header()
                  .Screen(4, 1, 0x81)
                  .Table(4)
                  .Image(0, 0, 4, 1)
                  .Data(2, {0x11, 0x22})  // no leading clear code
                  .Image(0, 0, 4, 1)
                  .Data(1, gifread::EncodeLZW({1, 0, 0, 1}, 1))
                  .Image(0, 0, 4, 1)
                  .Data(9, {1, 2, 3}));
  // Pixels above a two-entry table, then a frame of no width between two frames.
  ok &= Write(read, "above-table.gif",
              GifBytes().Header().Screen(3, 1, 0x80).Table(2).Image(0, 0, 3, 1).Pixels(8, {200, 255, 1}).Trailer());
  // The middle image has width 0 yet still carries two pixel values.
  ok &= Write(read, "empty-frame.gif",
              GifBytes()
                  .Header()
                  .Screen(2, 2, 0x81)
                  .Table(4)
                  .Image(0, 0, 2, 1)
                  .Pixels(2, {1, 2})
                  .Control(0x05, 3, 1)
                  .Image(1, 1, 0, 2)
                  .Pixels(2, {3, 3})
                  .Image(0, 1, 2, 1)
                  .Pixels(2, {2, 1})
                  .Trailer());
  {
    // Noise of 4 colours fills the table; it is kept for 400 codes before the clear.
    Bytes pixels(160 * 100);
    // A fixed multiply, shift and mask give values 0..3 that look like noise but are the same on
    // every run.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t((i * 2654435761u) >> 13 & 3);
    // 0x40 sets the interlace bit of the image descriptor, so the reader must handle the deferred
    // clear while interlacing.
    ok &= Write(read, "deferred-clear.gif",
                GifBytes()
                    .Header()
                    .Screen(160, 100, 0x81)
                    .Table(4)
                    .Image(0, 0, 160, 100, 0x40)
                    .Data(2, gifread::EncodeLZW(pixels, 2, 400))
                    .Trailer());
  }
  // LZW: width (2 bytes), height, code size, flags, padding, then pixel bytes.
  ok &= Write(lzw, "small.bin", {3, 0, 2, 0, 0, 1, 1, 2, 3});
  // Traced through the fuzzer: width 41, height 10, code size 8, interlaced, mode 1 (runs) and
  // stride 44. small.bin above gives width 4, height 3, code size 2 and stride 5.
  ok &= Write(lzw, "interlaced-runs.bin", {40, 0, 9, 6, 3, 3, 200, 7, 1, 90, 2, 40});
  ok &= Write(lzw, "noise.bin", gifread::TestPixels(64, 1, 256, 7));
  // Width 1 + 256 = 257, height 61, code size 2, mode 2 (repeated rows) and stride 264.
  ok &= Write(lzw, "rows.bin", {0, 1, 60, 0, 4, 7, 1, 2, 3, 4, 5, 6, 7, 8});
  // Exit code 1 if any seed failed to write.
  return ok ? 0 : 1;
}
