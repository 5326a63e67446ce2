// The GIF writer: header, logical screen, global table, NETSCAPE2.0 loop block and, per
// frame, a graphic control extension, the image descriptor, a local table and the LZW
// data. Everything that can refuse the save is checked before the first byte goes out.
#include <algorithm>
#include <memory>

#include "imaging/gif/GIFBlocks.h"
#include "imaging/gif/GIFByteSink.h"
#include "imaging/gif/GIFPixels.h"
#include "imaging/gif/cGIF.h"
#include "imaging/gif/mGIFLZWEnc.h"

namespace {

using GIFBlocks::ApplicationLabel;
using GIFBlocks::ColorTable;
using GIFBlocks::ExtensionIntroducer;
using GIFBlocks::GraphicControlLabel;
using GIFBlocks::ImageSeparator;
using GIFBlocks::TableBits;
using GIFBlocks::Trailer;

bool EntriesFit(int entries) { return entries <= 256; }

// A frame's image as the writer can store it: an 8-bit picture of 1 to 65535 pixels
// each way.
bool ImageWritable(const GIFFrame& f) {
  std::int32_t w = 0, h = 0;
  return GIFPixels::ImageSize8(f, w, h) && w <= 0xFFFF && h >= 1 && h <= 0xFFFF;
}

}  // namespace

class cGIFWriter {
 public:
  cGIFWriter(cGIF& gif, GIFByteSink& sink) : gif_(gif), out_(sink) {}

  bool Write() {
    if (!Writable()) return false;
    globalBits_ = gif_.globalPaletteExists_ ? TableBits(gif_.globalPaletteEntries_) : 0;
    encoder_ = std::make_unique<mGIFLZWEnc::EncoderState>();
    bool ok = WriteHeader() && WriteScreen();
    if (ok && gif_.framesCount_ > 0) ok = WriteLoopBlock();
    for (int k = 1; ok && k <= gif_.framesCount_; ++k) ok = WriteFrame(*gif_.Record(std::int16_t(k)));
    return ok && out_.Write(Trailer);
  }

 private:
  // A never-filled object has no record to take the version from; a frame without a
  // table to index, an image that is not a writable 8-bit picture or a table of more
  // than 256 entries cannot be stored.
  bool Writable() const {
    if (gif_.frames_.empty() || !EntriesFit(gif_.globalPaletteEntries_)) return false;
    for (int k = 1; k <= gif_.framesCount_; ++k) {
      const GIFFrame& f = *gif_.Record(std::int16_t(k));
      if (!ImageWritable(f)) return false;
      if (f.LocalPaletteUsed ? !EntriesFit(f.LocalPaletteEntries) : !gif_.globalPaletteExists_) return false;
    }
    return true;
  }

  bool WriteHeader() {
    const bool is89a = gif_.framesCount_ > 0 || gif_.frames_.front()->UseTransparentColor;
    const char* text = is89a ? "GIF89a" : "GIF87a";
    return out_.Write(reinterpret_cast<const std::uint8_t*>(text), 6);
  }

  bool WriteScreen() {
    const int n = globalBits_;
    GIFScreenRecord& screen = gif_.screen_;
    screen.Flags = n > 0 ? std::uint8_t(0x80 | ((n - 1) << 4) | (gif_.globalPaletteSorted_ ? 0x08 : 0) | (n - 1)) : 0;
    const std::uint8_t tail[3] = {screen.Flags, screen.BackgroundColorIndex, screen.AspectByte};
    if (!out_.WriteWord(screen.Width) || !out_.WriteWord(screen.Height) || !out_.Write(tail, 3)) return false;
    if (n == 0) return true;
    const auto table = ColorTable(gif_.globalPalette_.data(), gif_.globalPaletteEntries_, n);
    return out_.Write(table.data(), table.size());
  }

  bool WriteLoopBlock() {
    static constexpr std::uint8_t head[16] = {
        ExtensionIntroducer, ApplicationLabel, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
    return out_.Write(head, sizeof head) && out_.WriteWord(std::uint16_t(gif_.animationLoops_)) &&
           out_.Write(std::uint8_t(0));
  }

  bool WriteControl(const GIFFrame& f) {
    const std::uint8_t flags =
        std::uint8_t((f.UseTransparentColor ? 0x01 : 0) | (f.UserInput ? 0x02 : 0) | ((f.DisposalMethod & 0x07) << 2));
    const std::uint8_t index = f.UseTransparentColor ? std::uint8_t(f.TransparentColorIndex) : 0;
    const std::uint8_t head[4] = {ExtensionIntroducer, GraphicControlLabel, 0x04, flags};
    const std::uint8_t tail[2] = {index, 0x00};
    return out_.Write(head, 4) && out_.WriteWord(std::uint16_t(f.Delay)) && out_.Write(tail, 2);
  }

  bool WriteFrame(GIFFrame& f) {
    if (!WriteControl(f)) return false;
    const int bits = f.LocalPaletteUsed ? TableBits(f.LocalPaletteEntries) : globalBits_;
    // The size code of the global table stands in the descriptor when no local table
    // follows; the sorted bit is the frame's own either way.
    const std::uint8_t flags = std::uint8_t((bits - 1) | (f.LocalPaletteSorted ? 0x20 : 0) | (f.Interlaced ? 0x40 : 0) |
                                            (f.LocalPaletteUsed ? 0x80 : 0));
    std::int32_t width = 0, height = 0;
    GIFPixels::ImageSize8(f, width, height);
    if (!out_.Write(ImageSeparator) || !out_.WriteWord(std::uint16_t(f.Left)) ||
        !out_.WriteWord(std::uint16_t(f.Top)) || !out_.WriteWord(std::uint16_t(width)) ||
        !out_.WriteWord(std::uint16_t(height)) || !out_.Write(flags))
      return false;
    if (f.LocalPaletteUsed) {
      const auto table = ColorTable(f.LocalPalette.data(), f.LocalPaletteEntries, bits);
      if (!out_.Write(table.data(), table.size())) return false;
    }
    return GIFPixels::WriteImageData(gif_, f, bits, out_, *encoder_);
  }

  cGIF& gif_;
  GIFByteSink& out_;
  int globalBits_ = 0;
  std::unique_ptr<mGIFLZWEnc::EncoderState> encoder_;
};

bool cGIF::SaveToSink(GIFByteSink& Sink) { return cGIFWriter(*this, Sink).Write(); }

bool cGIF::SaveToStream(std::vector<std::uint8_t>& Stream) {
  std::vector<std::uint8_t> bytes;
  GIFMemorySink sink(bytes);
  if (!SaveToSink(sink)) return false;
  Stream.swap(bytes);
  return true;
}

bool cGIF::Save(const std::string& FileName) {
  return WriteFileReplacing(FileName, [this](GIFByteSink& sink) { return SaveToSink(sink); });
}
