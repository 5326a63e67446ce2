// Reads the first video stream of an AVI file frame by frame, in order, and draws each
// frame at any size into a caller's 32-bit buffer with point sampling (no blending).
//
// It stands in for the window system's AVI stream and DIB drawing services under the frame
// import. Whatever pixel format the file holds (uncompressed I420, BGR24 bottom-up, palette
// formats, compressed codecs FFmpeg decodes) comes out the same way. No Qt; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video/Decoder.h"

namespace avi {

class Reader {
 public:
  // False when the file is missing, is no media file, or holds no decodable video stream.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return decoder_.isOpen(); }

  // Frames in the stream: as its header and index record them, or, when they disagree (a
  // file cut short, or written where the header could not be filled in afterwards), as
  // many as the file holds, a cut-off last one included; nextFrame() then fails on it.
  std::int64_t frameCount() const { return frameCount_; }
  // The stream's frame size.
  int frameWidth() const { return decoder_.facts().width; }
  int frameHeight() const { return decoder_.facts().height; }

  // Decodes the next frame (the first after open()). False when no frame is left or the
  // rest of the file cannot be read; the frame read before stays drawable.
  bool nextFrame();
  // Frames read so far by nextFrame().
  std::int64_t framesRead() const { return framesRead_; }

  // Moves the last frame read into `out`, to be drawn elsewhere (video::FrameDrawer);
  // drawFrame() has nothing to draw until the next nextFrame().
  bool takeFrame(video::Frame& out) { return decoder_.takeFrame(out); }

  // Draws the whole of the last frame read, stretched to width x height, into `dst`: rows
  // top-down, `stride` bytes apart (at least 4 * width), bytes blue, green, red, 255.
  // The scaler and its buffers are kept from call to call while the sizes stay the same.
  bool drawFrame(std::uint8_t* dst, int width, int height, std::ptrdiff_t stride);

 private:
  video::Decoder decoder_;
  std::int64_t frameCount_ = 0;
  std::int64_t framesRead_ = 0;
};

}  // namespace avi
