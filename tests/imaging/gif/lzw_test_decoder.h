// A plain GIF LZW decoder for the encoder's tests: it gives back the codes of a stream as
// a standard decoder reads them (width rule included) and the pixels they stand for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lzwtest {

// Joins data sub-blocks into one byte string; `sizes` receives each length byte. Stops
// at the 0x00 terminator or the end of the input.
inline std::vector<std::uint8_t> JoinSubBlocks(const std::vector<std::uint8_t>& blocks, std::vector<int>* sizes) {
  std::vector<std::uint8_t> data;
  std::size_t at = 0;
  while (at < blocks.size() && blocks[at] != 0) {
    const std::size_t n = blocks[at];
    if (sizes) sizes->push_back(int(n));
    data.insert(data.end(), blocks.begin() + std::ptrdiff_t(at + 1),
                blocks.begin() + std::ptrdiff_t(std::min(blocks.size(), at + 1 + n)));
    at += 1 + n;
  }
  return data;
}

struct Decoded {
  std::vector<int> codes;   // every code read, clear and end included
  std::vector<int> widths;  // the width each code was read with
  std::vector<std::uint8_t> pixels;
};

// nullopt for a stream a conforming decoder rejects (a code that is not in the table,
// no end code).
inline std::optional<Decoded> Decode(const std::vector<std::uint8_t>& data, int minCodeSize) {
  const int clear = 1 << minCodeSize, end = clear + 1;
  Decoded out;
  std::vector<int> prefix(4096, -1);
  std::vector<std::uint8_t> suffix(4096, 0), first(4096, 0);
  for (int i = 0; i < clear; ++i) suffix[std::size_t(i)] = first[std::size_t(i)] = std::uint8_t(i);
  int width = minCodeSize + 1, next = clear + 2, prev = -1;
  std::size_t bitPos = 0;
  std::vector<std::uint8_t> string;
  auto expand = [&](int code) {
    string.clear();
    for (int c = code; c >= 0; c = prefix[std::size_t(c)]) string.push_back(suffix[std::size_t(c)]);
    out.pixels.insert(out.pixels.end(), string.rbegin(), string.rend());
  };
  for (;;) {
    if (bitPos + std::size_t(width) > data.size() * 8) return std::nullopt;
    int code = 0;
    for (int b = 0; b < width; ++b, ++bitPos) code |= ((data[bitPos / 8] >> (bitPos % 8)) & 1) << b;
    out.codes.push_back(code);
    out.widths.push_back(width);
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) return out;
    if (prev < 0) {
      if (code >= clear) return std::nullopt;
      expand(code);
      prev = code;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) return std::nullopt;
    if (next < 4096) {
      prefix[std::size_t(next)] = prev;
      first[std::size_t(next)] = first[std::size_t(prev)];
      suffix[std::size_t(next)] = code < next ? first[std::size_t(code)] : first[std::size_t(prev)];
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    expand(code);
    prev = code;
  }
}

}  // namespace lzwtest
