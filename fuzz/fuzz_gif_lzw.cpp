// Random 8-bit images (size, row padding, code size, interlace, pixels from the input)
// through the encoder's Compress and back through the decoder: the same pixels, the
// padding untouched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/gif/GIFByteSink.h"
#include "imaging/gif/mGIFLZWDec.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace {

// Both buffers start filled with this byte, so a write past a row's width into its padding shows
// up as a difference.
constexpr std::uint8_t kPadding = 0xA5;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The pixels: the input's bytes cycled, as runs, or as whole repeated rows, so that
// short and long strings both occur.
void FillPixels(std::vector<std::uint8_t>& rows, int w, int h, int stride, int mask, int mode, const std::uint8_t* src,
                std::size_t n) {
  std::size_t at = 0;
  // An empty input yields zeros. Otherwise the bytes repeat in a cycle: with n = 3 the fourth call
  // returns src[0].
  auto next = [&] { return n == 0 ? std::uint8_t(0) : src[at++ % n]; };
  int run = 0;
  std::uint8_t value = 0;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = rows.data() + std::size_t(y) * std::size_t(stride);
    // In mode 2 a row copies the one above three times in four, decided by the low two bits of the
    // next byte.
    if (mode == 2 && y > 0 && (next() & 3) != 0) {
      std::memcpy(row, row - stride, std::size_t(w));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      if (mode == 1) {
        if (run == 0) {
          value = next();
          // Mode 1 emits runs of 1 to 64 pixels of one value.
          run = 1 + next() % 64;
        }
        --run;
        // The mask keeps every pixel below 2 to the power of minCodeSize.
        row[x] = std::uint8_t(value & mask);
      } else {
        row[x] = std::uint8_t(next() & mask);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  // Width comes from two little-endian bytes as 1..320, height is 1..200 and the code size is
  // 2..8.
  const int w = 1 + (data[0] | (data[1] << 8)) % 320;
  const int h = 1 + data[2] % 200;
  const int minCodeSize = 2 + data[3] % 7;
  const bool interlaced = (data[4] & 1) != 0;
  // Mode is 0..3, and the mode % 3 below turns 3 into 0. The stride adds 0 to 7 bytes of padding
  // per row.
  const int mode = data[4] >> 1 & 3;
  const int stride = w + data[5] % 8;
  const int mask = (1 << minCodeSize) - 1;
  std::vector<std::uint8_t> pixels(std::size_t(stride) * std::size_t(h), kPadding);
  FillPixels(pixels, w, h, stride, mask, mode % 3, data + 6, size - 6);

  std::vector<std::uint8_t> blocks;
  GIFMemorySink sink(blocks);
  auto state = std::make_unique<mGIFLZWEnc::EncoderState>();
  state->OutputFile = &sink;
  state->ImageWidth = w;
  state->ImageHeight = h;
  state->PixelsLeft = w * h;
  state->Interlace = interlaced;
  state->PixelView = BitsView2D8{pixels.data(), stride, h};
  if (!mGIFLZWEnc::Compress(*state, minCodeSize + 1)) Fail("the encoder failed");

  std::vector<std::uint8_t> codes;
  // The loop joins the payloads of the encoder's sub-blocks. Each sub-block is a length byte and
  // then that many bytes. A zero length counts as a fault, so the output must carry no terminator
  // block; a block running past the end also fails.
  for (std::size_t at = 0; at < blocks.size();) {
    const std::size_t n = blocks[at];
    if (n == 0 || at + 1 + n > blocks.size()) Fail("the encoder wrote a bad sub-block");
    codes.insert(codes.end(), blocks.begin() + std::ptrdiff_t(at + 1), blocks.begin() + std::ptrdiff_t(at + 1 + n));
    at += 1 + n;
  }

  std::vector<std::uint8_t> decoded(pixels.size(), kPadding);
  const mGIFLZWDec::PixelRows target{decoded.data(), stride, w, h};
  // Decompress must report exactly w * h pixels, a product computed in 64 bits.
  if (mGIFLZWDec::Decompress(target, interlaced, minCodeSize, codes) != std::int64_t(w) * h)
    Fail("the decoder stopped before the end of the image");
  // The whole buffers are compared, padding included.
  if (decoded != pixels) Fail("the decoded pixels differ");
  return 0;
}
