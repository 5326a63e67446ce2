// GIFPixels: how the library's own code reaches the frames of a cGIF without handing
// their bitmaps to a caller for good. Images and masks are made from the frame's store
// (GIFFrameStore.h) when asked for and dropped again, the least recently used first,
// once the cache holds more than it should. The objects of the last kKeptFrames frames
// reached are never dropped, so that an operation may hold that many frames at once; a
// pointer to another frame's object may be gone after the next call.
//
// Whoever changes an image's pixels or colour table, or a mask, asks for it "to change":
// the frame's stored stream and mask then no longer count, and the object is encoded
// again (or its mask read) before it is dropped. Nothing here throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/gif/cGIF.h"

namespace mGIFLZWEnc {
struct EncoderState;
}

class GIFPixels {
 public:
  static constexpr int kKeptFrames = 3;
  static constexpr std::size_t kCacheBytes = std::size_t(16) << 20;
  static constexpr std::size_t kCacheFrames = 64;

  // The record's settings; its images are not made. Null for a bad number.
  static GIFFrame* Record(const cGIF& Gif, std::int16_t nFrame) { return Gif.Record(nFrame); }

  // The frame's image with its pixels and colour table, or its mask; null when the
  // record has none, or when its bitmap cannot be made (no memory). An object without a
  // bitmap comes back as such.
  static cDIB* Image(const cGIF& Gif, GIFFrame& Frame);
  static cDIB* Mask(const cGIF& Gif, GIFFrame& Frame);
  // The same, to be changed in place.
  static cDIB* ImageToChange(const cGIF& Gif, GIFFrame& Frame);
  static cDIB* MaskToChange(const cGIF& Gif, GIFFrame& Frame);
  // Makes both objects and gives them to a caller for the frame's life.
  static void HandOut(const cGIF& Gif, GIFFrame& Frame);

  // The size of an 8-bit image with a bitmap, without decoding it; false for any other
  // image (none, no bitmap, another depth).
  static bool ImageSize8(const GIFFrame& Frame, std::int32_t& Width, std::int32_t& Height);
  // The image's size as an object would report it (0 x 0 without a bitmap), and its
  // depth; false without an image.
  static bool ImageShape(const GIFFrame& Frame, std::int32_t& Width, std::int32_t& Height, std::int32_t& BPP);

  // A blank frame of the given size: pixels 0 and a black table, the mask 0 with a
  // black-and-white table. The record's objects are dropped.
  static void SetBlank(const cGIF& Gif, GIFFrame& Frame, std::int32_t Width, std::int32_t Height);
  // A mask of the given size, every bit 0, with a black-and-white table (none for a size
  // of no pixels: a mask object without a bitmap).
  static void SetBlankMask(const cGIF& Gif, GIFFrame& Frame, std::int32_t Width, std::int32_t Height);
  // An image of the given size made of Stream, which this library's encoder wrote;
  // the mask is left as it is.
  // False, with nothing changed, for a frame whose objects a caller holds.
  static bool SetCoded(const cGIF& Gif, GIFFrame& Frame, std::int32_t Width, std::int32_t Height,
                       std::shared_ptr<const GIFColorTable> Table, GIFCodeStream&& Stream);
  // `Table`, or `Like` when that holds the same entries, so that frames share one copy.
  static std::shared_ptr<const GIFColorTable> ShareTable(const GIFColorTable& Table,
                                                         const std::shared_ptr<const GIFColorTable>& Like);

  // FrameMask's work, without decoding when the mask can be told by what it is made of.
  static bool RebuildMask(const cGIF& Gif, GIFFrame& Frame, std::uint8_t TransparentColorIndex);

  // Writes the frame's code-size byte, image data sub-blocks and terminator, copying the
  // stored stream when it is what the encoder would write for `TableBits` (the exponent
  // of the table the frame indexes) and encoding the pixels otherwise; what is encoded
  // for a frame that no caller holds is kept. False when the sink fails.
  static bool WriteImageData(const cGIF& Gif, GIFFrame& Frame, int TableBits, GIFByteSink& Sink,
                             mGIFLZWEnc::EncoderState& Encoder);

  // Removes the records whose entry is true (index k for frame k + 1), keeping the others
  // in their order, in one pass. FramesCount falls by the number removed.
  static void RemoveFrames(cGIF& Gif, const std::vector<bool>& Removed);
  // Before a record is released or replaced: it leaves the cache.
  static void Forget(const cGIF& Gif, GIFFrame& Frame);
  static void ForgetAll(const cGIF& Gif);

  // Encodes an 8-bit image as a save writes it for a table of 2^TableBits entries into
  // Stream, whose data keeps its capacity from call to call. Runs on any thread, each with
  // an encoder state of its own. False when the image cannot be encoded.
  static bool Encode(const cDIB& Image8, int TableBits, bool Interlaced, mGIFLZWEnc::EncoderState& Encoder,
                     GIFCodeStream& Stream);

  // The minimum code size the writer uses for pixels up to `LargestPixel` indexing a
  // table of 2^TableBits entries: that exponent, at least 2, and more when a pixel lies
  // above the table.
  static int CodeSize(int TableBits, std::uint8_t LargestPixel);
  static std::uint8_t LargestPixel(const cDIB& Image8);

 private:
  static void Touch(const cGIF& Gif, GIFFrame& Frame);
  static void Trim(const cGIF& Gif);
  static void Drop(const cGIF& Gif, GIFFrame& Frame);
  static bool KeepMask(GIFFrame& Frame);
  static bool KeepImage(const cGIF& Gif, GIFFrame& Frame);
  static void ReleaseMaskObject(const cGIF& Gif, GIFFrame& Frame);
  static mGIFLZWEnc::EncoderState& Encoder(const cGIF& Gif);
  static std::shared_ptr<const GIFColorTable> Share(const cGIF& Gif, const GIFColorTable& Table,
                                                    const std::shared_ptr<const GIFColorTable>& Like);
};
