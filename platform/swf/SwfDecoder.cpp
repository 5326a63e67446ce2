/*
 * Decodes the video tags of an SwfFile into BGRA pictures with libavcodec and swscale, one picture
 * at a time. picture() opens the decoder lazily, uses the key-tag list built in the constructor to
 * find where decoding must start, and feeds every tag from there up to the asked index through
 * decodeTag, converting only the last. last_ and pictureOf_ track the decoder's position, so
 * stepping forward continues instead of restarting and asking for the same index again returns the
 * cached picture.
 */
#include "platform/swf/SwfDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace swf {

FrameDecoder::FrameDecoder(const SwfFile& file) : file_(file) {
  // keys_ is filled in tag order, so it is sorted, as upper_bound in firstTagToDecode needs.
  for (int i = 0; i < int(file.videoTags.size()); ++i)
    if (file.videoTags[i].key) keys_.push_back(i);
}

FrameDecoder::~FrameDecoder() {
  sws_freeContext(sws_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&ctx_);
}

bool FrameDecoder::open() {
  if (ctx_) return true;
  // A failed open is remembered so later calls do not retry it.
  if (openFailed_) return false;
  // Set early so every return below reports failure; cleared only on success.
  openFailed_ = true;
  // Any other codec maps to AV_CODEC_ID_NONE, for which no decoder is found.
  AVCodecID id = file_.codec == VideoCodec::Flv1   ? AV_CODEC_ID_FLV1
                 : file_.codec == VideoCodec::Jpeg ? AV_CODEC_ID_MJPEG
                                                   : AV_CODEC_ID_NONE;
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return false;
  // One thread: frame threading would hold pictures back and make seeking inexact.
  ctx->thread_count = 1;
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  // On failure packet_ and frame_ stay allocated; the destructor frees them.
  if (!packet_ || !frame_ || avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return false;
  }
  ctx_ = ctx;
  openFailed_ = false;
  return true;
}

// The key picture at or before `index` (the first tag when there is none), or the tag
// after the last one decoded when the decoder already stands between the two.
int FrameDecoder::firstTagToDecode(int index) const {
  // Example: keys 0, 10 and 20 with index 15 give key 10; if last_ is 12, decoding resumes at 13
  // instead of 10.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), index);
  int key = it == keys_.begin() ? 0 : *(it - 1);
  return last_ >= key && last_ < index ? last_ + 1 : key;
}

const Picture* FrameDecoder::picture(int index) {
  if (index < 0 || index >= int(file_.videoTags.size())) return nullptr;
  if (index == pictureOf_) return &picture_;
  if (!open()) return nullptr;
  int first = firstTagToDecode(index);
  // Any start other than the next tag resets the decoder, so reference frames from elsewhere do
  // not leak into the new run.
  if (first != last_ + 1) avcodec_flush_buffers(ctx_);
  // Cleared before decoding so a failed run never leaves the old index marked as cached.
  pictureOf_ = -1;
  bool shown = false;
  // Only the final tag's result counts; earlier tags are fed just to build up references.
  for (int i = first; i <= index; ++i) shown = decodeTag(i, i == index);
  return shown ? &picture_ : nullptr;
}

// Feeds one tag; with `keep`, the picture it gives becomes `picture_`.
bool FrameDecoder::decodeTag(int index, bool keep) {
  const VideoTag& tag = file_.videoTags[index];
  // Recorded before the checks, so even a skipped tag counts as the decoder's position.
  last_ = index;
  // The upper bound keeps size plus padding within int, the type of the packet size.
  if (tag.size == 0 || tag.size > std::size_t(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) return false;
  // libavcodec reads input packets with AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes past the data.
  scratch_.assign(tag.size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(scratch_.data(), file_.data.data() + tag.offset, tag.size);
  packet_->data = scratch_.data();
  packet_->size = int(tag.size);
  ++tagsDecoded_;
  int rc = avcodec_send_packet(ctx_, packet_);
  // The packet points into scratch_, which it does not own; clearing it keeps av_packet_free off
  // that buffer.
  packet_->data = nullptr;
  packet_->size = 0;
  if (rc < 0) return false;
  bool got = false;
  // One packet can give zero or more frames; all are drained, and with keep the last one converted
  // wins.
  while (avcodec_receive_frame(ctx_, frame_) >= 0) {
    if (keep) got = convert();
    av_frame_unref(frame_);
  }
  if (got) pictureOf_ = index;
  return got;
}

bool FrameDecoder::convert() {
  int w = frame_->width, h = frame_->height;
  if (w <= 0 || h <= 0) return false;
  // The size stays the same, so only the pixel format changes to BGRA; the cached context is
  // reused while the frame's size and format stay the same.
  sws_ = sws_getCachedContext(sws_, w, h, AVPixelFormat(frame_->format), w, h, AV_PIX_FMT_BGRA, SWS_BICUBIC,
                              nullptr, nullptr, nullptr);
  if (!sws_) return false;
  picture_.width = w;
  picture_.height = h;
  // Four bytes per pixel: a 320 by 240 frame needs 307200 bytes.
  picture_.bgrx.resize(std::size_t(w) * h * 4);
  std::uint8_t* dst[4] = {picture_.bgrx.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {picture_.stride(), 0, 0, 0};
  // Success only when all h rows were written.
  return sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride) == h;
}

}  // namespace swf
