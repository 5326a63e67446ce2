// How a frame of a cGIF keeps its pixels while nothing looks at them: the image as the
// LZW code stream that Save writes for it (or the one a file held), the mask as what it
// is made of. The library's own: callers of cGIF never see it, every member of cGIF
// gives what it gave when the frames were plain bitmaps.
//
// While a frame's image and mask objects exist (GIFFrame::DIBXOR and DIBAND), they are
// the frame: the store tells how to make them again once they are dropped. Objects that
// went to a caller (FrameDIBXOR, FrameDIBAND, Frame) stay for the frame's life, since
// the caller may draw into them at any time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/dib/cDIB.h"

using GIFColorTable = std::array<RGBQUAD, 256>;
struct GIFFrame;
namespace mGIFLZWEnc {
struct EncoderState;
}

// A frame's image data as the file holds it: the data of its sub-blocks, joined.
struct GIFCodeStream {
  std::vector<std::uint8_t> Data;
  std::uint8_t MinCodeSize = 0;
  bool Interlaced = false;  // the row order of the pixels in the stream
  // This library's encoder wrote it from the frame's pixels: a save may copy it when the
  // code size and row order that it would write are these.
  bool Ours = false;
  std::uint8_t LargestPixel = 0;  // known when Ours
};

struct GIFFrameStore {
  enum class Image : std::uint8_t {
    None,   // no image object (an empty record)
    Empty,  // an image object without a bitmap
    Zero,   // Width x Height at 8 bits, every pixel 0
    Coded,  // Width x Height at 8 bits, the pixels of Stream (those it does not reach 0)
    Loose,  // the image object is the frame; nothing else holds its pixels
  };
  enum class Mask : std::uint8_t {
    None,   // no mask object
    Empty,  // a mask object without a bitmap
    Zero,   // MaskWidth x MaskHeight at 1 bit, every bit 0
    Index,  // bit 1 where the image's pixel is MaskIndex; the image has the mask's size
    Bits,   // the bytes of MaskBits
    Loose,  // the mask object is the mask
  };

  Image ImageKind = Image::None;
  Mask MaskKind = Mask::None;
  bool HandedOut = false;  // the objects went to a caller: they stay, and are the frame
  bool Cached = false;     // the objects were made for the library and may be dropped
  std::int32_t Width = 0, Height = 0;
  std::int32_t MaskWidth = 0, MaskHeight = 0;
  std::uint8_t MaskIndex = 0;
  std::array<RGBQUAD, 2> MaskTable{};
  std::shared_ptr<const GIFColorTable> Table;  // the image's colour table (Zero, Coded)
  GIFCodeStream Stream;                        // Coded
  std::vector<std::uint8_t> MaskBits;          // Bits
  std::size_t CachedBytes = 0;                 // what the objects take while Cached
};

// The frames of one cGIF whose objects were made for the library, last used at the
// back; the image bitmap of the frame dropped last, kept for the next one of its size;
// the encoder state of the frames encoded as they are dropped.
struct GIFFrameCache {
  GIFFrameCache();
  ~GIFFrameCache();
  std::vector<GIFFrame*> Frames;
  std::size_t Bytes = 0;
  std::unique_ptr<cDIB> Spare;
  std::unique_ptr<mGIFLZWEnc::EncoderState> Encoder;
  std::shared_ptr<const GIFColorTable> LastTable;  // the table given to a frame last
};
