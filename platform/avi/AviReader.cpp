/*
 * Wraps one video decoder. open reads the stream's facts and counts packets when they give no
 * positive frame count. nextFrame counts each successful read, and drawFrame hands its work to the
 * decoder with point sampling.
 */
#include "platform/avi/AviReader.h"

#include <algorithm>

namespace avi {

bool Reader::open(const std::string& path) {
  close();
  if (!decoder_.open(path)) return false;
  decoder_.readRawChunks();
  frameCount_ = decoder_.facts().frameCount;
  // A negative packet count becomes zero.
  if (frameCount_ <= 0) frameCount_ = std::max<std::int64_t>(video::Decoder::countPackets(path), 0);
  return true;
}

void Reader::close() {
  decoder_.close();
  frameCount_ = framesRead_ = 0;
}

bool Reader::nextFrame() {
  if (!decoder_.readFrame()) return false;
  ++framesRead_;
  return true;
}

bool Reader::drawFrame(std::uint8_t* dst, int width, int height, std::ptrdiff_t stride) {
  return decoder_.draw(dst, width, height, stride, video::Sampling::Point);
}

}  // namespace avi
