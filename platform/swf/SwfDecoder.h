// FrameDecoder: turns one video picture of an SwfFile into a 32-bit image on request,
// with libavcodec. A picture that depends on earlier ones is decoded from the nearest
// key picture at or before it; asking for the picture right after the last one decoded
// goes on from the decoder's state instead, so playing forward costs one picture a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/swf/SwfFile.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace swf {

// Rows top-down, 4 bytes a pixel in memory order blue, green, red, 255.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgrx;
  int stride() const { return width * 4; }
};

class FrameDecoder {
 public:
  // `file` must outlive the decoder and stay unchanged.
  explicit FrameDecoder(const SwfFile& file);
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // The picture of SwfFile::videoTags[index]; null when it cannot be decoded. The
  // pointer stays valid until the next call.
  const Picture* picture(int index);

  // Video tags handed to the decoder so far (how much work the pictures took).
  std::int64_t tagsDecoded() const { return tagsDecoded_; }

 private:
  bool open();
  int firstTagToDecode(int index) const;
  bool decodeTag(int index, bool keep);
  bool convert();

  const SwfFile& file_;
  std::vector<int> keys_;  // indexes of the key pictures, ascending
  AVCodecContext* ctx_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  bool openFailed_ = false;
  int last_ = -1;          // the tag the decoder state follows, -1 for a fresh decoder
  int pictureOf_ = -1;     // the tag `picture_` shows
  Picture picture_;
  std::vector<std::uint8_t> scratch_;  // one tag's bytes with the decoder's padding
  std::int64_t tagsDecoded_ = 0;
};

}  // namespace swf
