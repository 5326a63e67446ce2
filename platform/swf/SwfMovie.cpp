/*
 * Holds one parsed movie and its play head. `load` builds the decoder on the SwfFile held in
 * `file_`, so the decoder must go before the file. The frame number only changes through
 * `gotoFrame` and `advance`. `picture` maps the current frame to a video tag and decodes it only
 * then.
 */
#include "platform/swf/SwfMovie.h"

#include <algorithm>
#include <cmath>

namespace swf {
namespace {
// Used when the header gives no rate.
constexpr double kDefaultFrameRate = 12.0;
}  // namespace

// Scales by the tighter of the two ratios and centres the result. Example: 400 x 100 in 200 x 200
// scales by 0.5 to 200 x 50 at (0, 75). The clamp keeps a very thin picture at least 1 pixel wide.
Box fitInside(int boxWidth, int boxHeight, int w, int h) {
  if (boxWidth <= 0 || boxHeight <= 0 || w <= 0 || h <= 0) return {};
  double scale = std::min(double(boxWidth) / w, double(boxHeight) / h);
  int fw = std::clamp(int(std::lround(w * scale)), 1, boxWidth);
  int fh = std::clamp(int(std::lround(h * scale)), 1, boxHeight);
  return {(boxWidth - fw) / 2, (boxHeight - fh) / 2, fw, fh};
}

SwfMovie::SwfMovie() = default;
SwfMovie::~SwfMovie() = default;

bool SwfMovie::load(const std::string& path) {
  unload();
  std::optional<SwfFile> f = readSwfFile(path);
  if (!f) return false;
  file_ = std::make_unique<SwfFile>(std::move(*f));
  // The decoder keeps a reference to `*file_`, and the unique_ptr keeps that SwfFile at one
  // address for as long as the decoder lives.
  decoder_ = std::make_unique<FrameDecoder>(*file_);
  current_ = file_->frameCount() > 0 ? 0 : -1;
  return true;
}

void SwfMovie::unload() {
  // The decoder is released first because it refers to `file_`.
  decoder_.reset();
  file_.reset();
  current_ = -1;
  playing_ = false;
}

void SwfMovie::gotoFrame(int frame) {
  if (frameCount() > 0) current_ = std::clamp(frame, 0, frameCount() - 1);
}

void SwfMovie::advance() {
  if (!playing_ || current_ < 0) return;
  if (current_ < frameCount() - 1)
    ++current_;
  else if (loop_)
    current_ = 0;
  else
    playing_ = false;
}

int SwfMovie::frameInterval() const {
  double rate = file_ && file_->frameRate > 0 ? file_->frameRate : kDefaultFrameRate;
  // Example: 12 fps gives 1000 / 12 = 83.3, so 83 ms. The floor of 1 stops rates above 2000 fps
  // from giving 0.
  return std::max(1, int(std::lround(1000.0 / rate)));
}

int SwfMovie::displayWidth() const {
  if (!file_) return 0;
  // The stage is used only when both of its sides are positive; otherwise the video's declared
  // size is used.
  return file_->stageWidth > 0 && file_->stageHeight > 0 ? file_->stageWidth : file_->videoWidth;
}

int SwfMovie::displayHeight() const {
  if (!file_) return 0;
  return file_->stageWidth > 0 && file_->stageHeight > 0 ? file_->stageHeight : file_->videoHeight;
}

const Picture* SwfMovie::picture() {
  if (current_ < 0) return nullptr;
  // The entry is the last video tag read before this frame's ShowFrame, or -1 when there was none
  // yet.
  return decoder_->picture(file_->frameVideo[current_]);
}

}  // namespace swf
