/*
 * Qt window over an SwfMovie. `Play` starts a timer at the movie's frame interval, and each `tick`
 * advances the play head and repaints. `paintEvent` fills the background, decodes the current
 * picture and scales it into a stage box centred in the window.
 */
#include "platform/swf/SwfPlayer.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include "platform/swf/SwfMovie.h"

SwfPlayer::SwfPlayer(QWidget* parent) : QWidget(parent), movie_(std::make_unique<swf::SwfMovie>()) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  // `paintEvent` fills its whole rectangle itself, so Qt need not clear the window first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

SwfPlayer::~SwfPlayer() = default;

void SwfPlayer::Movie(const QString& path) {
  // A new movie does not play, so the timer stops here rather than on a later tick.
  timer_.stop();
  moviePath_ = path;
  // `moviePath_` keeps the path even when loading fails and no movie is left.
  if (path.trimmed().isEmpty())
    movie_->unload();
  else
    movie_->load(QFile::encodeName(path).toStdString());
  update();
}

bool SwfPlayer::HasFrames(const QString& path) { return swf::fileHasFrames(QFile::encodeName(path).toStdString()); }

bool SwfPlayer::Loop() const { return movie_->loop(); }
void SwfPlayer::Loop(bool loop) { movie_->setLoop(loop); }

int SwfPlayer::FrameNum() const { return movie_->currentFrame(); }
int SwfPlayer::CurrentFrame() const { return movie_->currentFrame(); }

void SwfPlayer::GotoFrame(int frame) {
  movie_->gotoFrame(frame);
  update();
}

void SwfPlayer::Play() {
  movie_->play();
  // `play` starts playing only when the play head is on a frame, so no timer runs without a movie.
  if (movie_->playing()) timer_.start(movie_->frameInterval());
}

void SwfPlayer::StopPlay() {
  movie_->stop();
  timer_.stop();
}

void SwfPlayer::Stop() { StopPlay(); }

void SwfPlayer::Rewind() { GotoFrame(0); }

void SwfPlayer::BackgroundColor(int color) {
  // Any negative value becomes -1. Bits above 24 are dropped, so 0x1FF0000 becomes 0xFF0000.
  backgroundColor_ = color < 0 ? -1 : color & 0xFFFFFF;
  update();
}

void SwfPlayer::tick() {
  movie_->advance();
  // Stops the timer once `advance` stops playing at the last frame without loop.
  if (!movie_->playing()) timer_.stop();
  update();
}

QColor SwfPlayer::backgroundFill() const {
  const swf::SwfFile* f = movie_->file();
  if (backgroundColor_ < 0 && !(f && f->background)) return Qt::white;
  return QColor::fromRgb(QRgb(backgroundColor_ >= 0 ? std::uint32_t(backgroundColor_) : *f->background));
}

void SwfPlayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundFill());
  const swf::Picture* pic = movie_->picture();
  if (!pic) return;
  const swf::SwfFile& f = *movie_->file();
  int dw = movie_->displayWidth(), dh = movie_->displayHeight();
  // With no stage or video size, the picture's own size stands in.
  if (dw <= 0 || dh <= 0) dw = pic->width, dh = pic->height;
  swf::Box stage = swf::fitInside(width(), height(), dw, dh);
  if (stage.width <= 0) return;
  // The video stands at the stage's origin at its declared size.
  double sx = double(stage.width) / dw, sy = double(stage.height) / dh;
  // Example: a 550 x 400 stage in an 1100 x 800 window gives sx = sy = 2, so a 320 x 240 video is
  // drawn 640 x 480 at the stage's corner.
  int vw = f.videoWidth > 0 ? f.videoWidth : pic->width, vh = f.videoHeight > 0 ? f.videoHeight : pic->height;
  // The image wraps the picture's bytes without copying them. The picture stays valid only until
  // the next `picture` call.
  QImage image(pic->bgrx.data(), pic->width, pic->height, pic->stride(), QImage::Format_RGB32);
  // The clip keeps a video larger than the stage inside the stage box.
  painter.setClipRect(stage.x, stage.y, stage.width, stage.height);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(stage.x, stage.y, vw * sx, vh * sy), image);
}
