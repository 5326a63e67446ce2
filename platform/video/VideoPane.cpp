/*
 * Plays a video file's pictures in a widget by driving a Decoder on the GUI thread. OpenFile
 * decodes and presents the first frame. Play starts an elapsed-time clock from origin_ and a
 * single-shot timer. Each tick reads frames ahead, presents every frame whose timestamp has come,
 * and rearms the timer for the next one. While playing, the position is origin_ plus the clock;
 * otherwise it is position_. pending_ marks a frame read but not yet due, eof_ marks the end of
 * the stream, and ended_ marks the end of playback.
 */
#include "platform/video/VideoPane.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/video/Bmp.h"
#include "platform/video/Decoder.h"

using video::Decoder;
using video::Sampling;
using video::StreamFacts;

namespace {

// A decoder slower than the clip must not hold the event loop: after this many frames in
// one tick the rest waits for the next one.
constexpr int kMaxFramesPerTick = 8;

// Uses QFile's local 8-bit file-name encoding to make the std::string path the decoder takes.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

VideoPane::VideoPane(QWidget* parent) : QWidget(parent) {
  // paintEvent fills the whole pane black before drawing, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &VideoPane::tick);
}

VideoPane::~VideoPane() = default;

bool VideoPane::isOpen() const { return decoder_ && decoder_->isOpen(); }

std::int16_t VideoPane::OpenFile(const QString& path) {
  auto decoder = std::make_unique<Decoder>();
  // A fresh decoder is tried first, so a failed open leaves the current file untouched; readFrame
  // gives the first frame that present() then shows.
  if (!decoder->open(localPath(path)) || !decoder->readFrame()) return 0;
  timer_.stop();
  decoder_ = std::move(decoder);
  duration_ = decoder_->facts().duration;
  position_ = 0;
  playing_ = ended_ = eof_ = false;
  present();
  return 1;
}

void VideoPane::SetAspectRatioMode(std::int16_t mode) {
  if (mode != 0 && mode != 1) return;
  keepAspect_ = mode == 1;
  update();
}

std::int16_t VideoPane::GetFileProperty(const QString& path, double& duration, bool& hasVideo, bool& hasAudio,
                                        std::int32_t& width, std::int32_t& height, std::int32_t& sampleRate,
                                        std::int32_t& channels) {
  duration = 0;
  hasVideo = hasAudio = false;
  width = height = sampleRate = channels = 0;
  std::string file = localPath(path);
  StreamFacts facts;
  // For the open file, duration_ is reported because tick may have filled it in from the last
  // frame when the container gave none.
  if (isOpen() && decoder_->path() == file) {
    facts = decoder_->facts();
    facts.duration = duration_;
  } else {
    Decoder probe;
    if (!probe.open(file)) return 0;
    facts = probe.facts();
  }
  duration = facts.duration;
  hasVideo = facts.hasVideo;
  hasAudio = facts.hasAudio;
  width = facts.width;
  height = facts.height;
  sampleRate = facts.sampleRate;
  channels = facts.channels;
  return 1;
}

void VideoPane::Play() {
  if (!isOpen() || playing_) return;
  if (ended_) seekTo(0);
  origin_ = position_;
  clock_.start();
  playing_ = true;
  timer_.start(0);
}

bool VideoPane::Pause() {
  if (!isOpen()) return false;
  if (playing_) {
    position_ = position();
    playing_ = false;
    timer_.stop();
  }
  return true;
}

void VideoPane::Stop() {
  if (!isOpen()) return;
  playing_ = false;
  timer_.stop();
  seekTo(0);
}

void VideoPane::SeekToPos(double seconds) {
  if (isOpen()) seekTo(seconds);
}

void VideoPane::GetPlayCurTime(double& seconds) { seconds = isOpen() ? position() : 0; }

bool VideoPane::CaptureImage(const QString& path) {
  if (frame_.isNull()) return false;
  return video::writeBmp24(localPath(path), frame_.constBits(), frame_.width(), frame_.height(), frame_.bytesPerLine());
}

// For example, origin_ 2.5 with 1.2e9 ns elapsed gives 3.7 seconds.
double VideoPane::clock() const { return origin_ + double(clock_.nsecsElapsed()) / 1e9; }

double VideoPane::position() const {
  if (!playing_) return position_;
  double now = clock();
  // An unknown duration (0) leaves the clock unclamped.
  return duration_ > 0 ? std::min(now, duration_) : now;
}

void VideoPane::seekTo(double seconds) {
  if (!std::isfinite(seconds)) return;
  seconds = std::max(seconds, 0.0);
  if (duration_ > 0) seconds = std::min(seconds, duration_);
  // On a failed seek the previous picture stays. The flags are reset either way, so the next tick
  // reads the frame after the new current one.
  if (decoder_->seek(seconds)) present();
  pending_ = eof_ = ended_ = false;
  position_ = seconds;
  if (!isOpen()) playing_ = false;  // the file vanished under a seek that had to reopen it
  if (playing_) {
    origin_ = seconds;
    clock_.start();
    timer_.start(0);
  }
}

// Shows every frame whose time has come, then sleeps until the next one is due (or the end).
void VideoPane::tick() {
  if (!playing_ || !isOpen()) return;
  const double now = clock();
  // A frame that is read but not yet due stays pending_ and is shown by a later tick without being
  // read again.
  for (int shown = 0; !eof_;) {
    if (!pending_) {
      pending_ = decoder_->readFrame();
      eof_ = !pending_;
      if (eof_) break;
    }
    if (decoder_->frameTime() > now) break;
    present();
    if (++shown == kMaxFramesPerTick) {
      // A zero-delay restart lets other events run before the remaining frames.
      timer_.start(0);
      return;
    }
  }
  // For example, a last frame at 9.96 s lasting 0.04 s gives a duration of 10 s.
  if (eof_ && duration_ <= 0) duration_ = decoder_->frameTime() + decoder_->frameDuration();
  if (eof_ && now >= duration_) {
    finish();
    return;
  }
  const double due = eof_ ? duration_ : decoder_->frameTime();
  // The delay is rounded up to whole milliseconds and capped at one second; a frame due at 10.0
  // with now at 9.9834 gives 16.6, which rounds up to 17 ms.
  timer_.start(int(std::clamp(std::ceil((due - now) * 1000), 0.0, 1000.0)));
}

void VideoPane::finish() {
  playing_ = false;
  ended_ = true;
  position_ = duration_;
  timer_.stop();
}

// Puts the decoder's current frame on screen.
void VideoPane::present() {
  pending_ = false;
  const StreamFacts& facts = decoder_->facts();
  // A new image is made only when the size changes. On little-endian machines, RGB32 lies in
  // memory as blue, green, red, 255, as the decoder draws.
  if (frame_.width() != facts.width || frame_.height() != facts.height)
    frame_ = QImage(facts.width, facts.height, QImage::Format_RGB32);
  if (frame_.isNull()) return;
  decoder_->draw(frame_.bits(), frame_.width(), frame_.height(), frame_.bytesPerLine(), Sampling::Bilinear);
  update();
}

QRect VideoPane::pictureRect() const {
  if (!keepAspect_ || frame_.isNull() || !isOpen()) return rect();
  // For example, 720x480 with a pixel aspect of 0.9 gives 1.35. In an 800x400 pane, w becomes 540
  // and h stays 400, placed 130 pixels from the left.
  const double aspect = frame_.width() * decoder_->facts().pixelAspect / frame_.height();
  int w = width(), h = height();
  if (w > h * aspect)
    w = int(std::lround(h * aspect));
  else
    h = int(std::lround(w / aspect));
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void VideoPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(pictureRect(), frame_);
}

