/*
 * Writes one 8-bit image and its palette as a GIF file. SaveGIF checks the image and palette, then
 * lets WriteFileReplacing hand a byte sink to a Writer. The Writer emits, in this order: the
 * signature, the logical screen with its global colour table, an optional comment extension, an
 * optional graphic control extension, the image descriptor with its LZW data, and the trailer.
 * Comment text passes through AnsiText, which maps UTF-8 to one code page 1252 byte per character,
 * before WriteComment splits it into sub-blocks.
 */
#include "gifeditor/core/mGIFSave.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "imaging/gif/GIFBlocks.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace mGIFSave {
namespace {

using GIFBlocks::CommentLabel;
using GIFBlocks::ExtensionIntroducer;
using GIFBlocks::GraphicControlLabel;
using GIFBlocks::ImageSeparator;
using GIFBlocks::Trailer;
// A data sub-block's length is a single byte, so no sub-block can carry more than 255 bytes.
constexpr std::size_t SubBlockLimit = 255;

// The code points of 0x80 .. 0x9F in code page 1252 (0: a byte the code page leaves
// undefined, which the conversion passes through unchanged).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D, 0x017D, 0x8F,  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,  0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF keep their value. Any other code point is looked up
// in the table, and entry i gives byte 0x80 + i. For example, U+20AC is entry 0 and becomes 0x80.
// A code point not found in the table, including U+FFFD, becomes '?'.
char AnsiByte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return char(0x80 + i);
  return '?';
}

// The next code point of a UTF-8 text; an ill-formed sequence gives U+FFFD for one byte.
char32_t NextCodePoint(const std::string& s, std::size_t& at) {
  // Precondition: at < s.size(). The lead byte is always consumed.
  const auto lead = std::uint8_t(s[at++]);
  if (lead < 0x80) return lead;
  // The lead byte sets the number of continuation bytes: C2..DF take 1, E0..EF take 2, F0..F4 take
  // 3. The bytes 80..C1 and F5..FF cannot start a sequence.
  const int more = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  // A sequence cut off by the end of the text gives U+FFFD, and only its lead byte is consumed.
  if (more < 0 || at + std::size_t(more) > s.size()) return 0xFFFD;
  // The mask 0x3F >> more keeps the lead's payload bits. For C3 A9, C3 & 0x1F = 3, and 3 << 6 |
  // 0x29 = 0xE9 ('é').
  char32_t c = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    const auto next = std::uint8_t(s[at + std::size_t(k)]);
    // A bad continuation byte is not consumed, so the next call starts at it.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (next & 0x3F);
  }
  at += std::size_t(more);
  return c;
}

bool Writable(const cDIB& oDIB8, const cPal8bpp& oPal) {
  if (oDIB8.hDIB() == nullptr || oDIB8.BPP() != 8 || oPal.Entries() < 2 || oPal.lpPalette() == nullptr) return false;
  // The sizes are 16-bit fields of the file, the pixel count a 32-bit count of the coder.
  return oDIB8.Width() <= 0xFFFF && oDIB8.Height() <= 0xFFFF &&
         std::int64_t(oDIB8.Width()) * oDIB8.Height() <= INT32_MAX;
}

// Holds references only; it lives for the single Write call in SaveGIF.
class Writer {
 public:
  Writer(GIFByteSink& out, const cDIB& image, const cPal8bpp& pal) : out_(out), image_(image), pal_(pal) {}

  bool Write(std::int16_t transparentIndex, bool interlaced, const std::string& comment) {
    // "GIF89a" is used only when an extension block will follow. For example, 5 palette entries
    // give bits 3, which is an 8-entry table.
    const bool is89a = transparentIndex >= 0 || !comment.empty();
    const int bits = TableBits(pal_.Entries());
    const char* signature = is89a ? "GIF89a" : "GIF87a";
    if (!out_.Write(reinterpret_cast<const std::uint8_t*>(signature), 6) || !WriteScreen(bits)) return false;
    if (!comment.empty() && !WriteCommentBlock(comment)) return false;
    if (transparentIndex >= 0 && !WriteControl(std::uint8_t(transparentIndex))) return false;
    return WriteImage(bits, interlaced) && out_.Write(Trailer);
  }

 private:
  bool WriteScreen(int bits) {
    // 0xF0 sets the global table flag (0x80) and a colour resolution of 8 bits per primary (0x70).
    // The low 3 bits hold bits - 1, announcing 2^bits entries. Background index and aspect ratio
    // are both 0.
    const std::uint8_t tail[3] = {std::uint8_t(0xF0 | (bits - 1)), 0, 0};
    if (!out_.WriteWord(std::uint16_t(image_.Width())) || !out_.WriteWord(std::uint16_t(image_.Height())) ||
        !out_.Write(tail, 3))
      return false;
    const std::vector<std::uint8_t> table = GIFBlocks::ColorTable(pal_.lpPalette(), pal_.Entries(), bits);
    return out_.Write(table.data(), table.size());
  }

  bool WriteCommentBlock(const std::string& comment) {
    const std::uint8_t head[2] = {ExtensionIntroducer, CommentLabel};
    return out_.Write(head, 2) && WriteComment(out_, comment) && out_.Write(std::uint8_t(0));
  }

  bool WriteControl(std::uint8_t index) {
    // Block size 4; packed 0x01 sets only the transparent-colour flag; delay 0 in two bytes; then
    // the index and the block terminator.
    const std::uint8_t block[8] = {ExtensionIntroducer, GraphicControlLabel, 0x04, 0x01, 0x00, 0x00, index, 0x00};
    return out_.Write(block, sizeof block);
  }

  bool WriteImage(int bits, bool interlaced) {
    // The descriptor carries Bits - 1 before a two-entry table's code size is raised to 2.
    const std::uint8_t flags = std::uint8_t((bits - 1) | (interlaced ? 0x40 : 0));
    // The descriptor places the image at (0, 0) at full size. Flag 0x80 stays clear, so no local
    // table follows; 0x40 marks interlace.
    if (!out_.Write(ImageSeparator) || !out_.WriteWord(0) || !out_.WriteWord(0) ||
        !out_.WriteWord(std::uint16_t(image_.Width())) || !out_.WriteWord(std::uint16_t(image_.Height())) ||
        !out_.Write(flags))
      return false;
    // GIF does not allow an LZW minimum code size below 2, so a 1-bit table is coded with 2.
    const int minCodeSize = std::max(bits, 2);
    if (!out_.Write(std::uint8_t(minCodeSize))) return false;
    auto encoder = std::make_unique<mGIFLZWEnc::EncoderState>();
    encoder->OutputFile = &out_;
    encoder->ImageWidth = image_.Width();
    encoder->ImageHeight = image_.Height();
    // Writable has already limited Width × Height to INT32_MAX, so this product cannot overflow.
    encoder->PixelsLeft = image_.Width() * image_.Height();
    // The row order follows the descriptor's interlace bit at every height.
    encoder->Interlace = interlaced;
    MapBits8bpp(encoder->PixelView, image_);
    // Codes start one bit wider than the minimum size, for example 9 bits for a 256-entry table.
    const bool compressed = mGIFLZWEnc::Compress(*encoder, minCodeSize + 1);
    encoder->PixelView.reset();
    // A zero-length sub-block ends the image data.
    return compressed && out_.Write(std::uint8_t(0));
  }

  GIFByteSink& out_;
  const cDIB& image_;
  const cPal8bpp& pal_;
};

}  // namespace

int TableBits(int Entries) { return GIFBlocks::TableBits(Entries); }

std::string AnsiText(const std::string& Utf8) {
  std::string text;
  text.reserve(Utf8.size());
  // Each code point yields exactly one byte, and each takes at least one input byte, so the
  // reserve is an upper bound.
  for (std::size_t at = 0; at < Utf8.size();) text.push_back(AnsiByte(NextCodePoint(Utf8, at)));
  return text;
}

bool WriteComment(GIFByteSink& File, const std::string& Comment) {
  const std::string text = AnsiText(Comment);
  std::size_t at = 0;
  // The do-while writes a single zero-length sub-block for empty text. A 600-byte text gives
  // blocks of 255, 255 and 90. The caller writes the terminator.
  do {
    const std::size_t n = std::min(SubBlockLimit, text.size() - at);
    if (!File.Write(std::uint8_t(n)) || !File.Write(reinterpret_cast<const std::uint8_t*>(text.data() + at), n))
      return false;
    at += n;
  } while (at < text.size());
  return true;
}

bool SaveGIF(const std::string& FileName, const cDIB& oDIB8, const cPal8bpp& oPal, std::int16_t TransparentIndex,
             bool Interlaced, const std::string& Comment) {
  // Rejected input returns false before the file is opened.
  if (!Writable(oDIB8, oPal)) return false;
  return WriteFileReplacing(FileName, [&](GIFByteSink& sink) {
    return Writer(sink, oDIB8, oPal).Write(TransparentIndex, Interlaced, Comment);
  });
}

}  // namespace mGIFSave
