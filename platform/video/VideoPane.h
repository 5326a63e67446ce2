// The source video pane: shows a video file's pictures (no sound), plays, pauses, stops and
// seeks it, tells its facts and play position, and writes the frame on screen to a bitmap.
//
// The members keep the names and shapes of the video control the main window was written
// against. Every call is harmless while no file is open. Playback runs on the GUI thread,
// paced by the frames' own timestamps; at the end of the clip it stops with the last frame
// on screen and the position held at the duration, and atEnd() tells a polling caller so.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace video {
class Decoder;
}

class VideoPane : public QWidget {
  Q_OBJECT

 public:
  explicit VideoPane(QWidget* parent = nullptr);
  ~VideoPane() override;

  // Nonzero when the file holds a video stream whose first frame decodes; it is then shown,
  // stopped at the start. On failure the file open before (if any) stays open.
  std::int16_t OpenFile(const QString& path);
  // 1 keeps the picture's aspect ratio inside the pane (black bars), 0 stretches it to the
  // pane. Other values change nothing. Keeping is the initial mode.
  void SetAspectRatioMode(std::int16_t mode);
  // Facts of `path` (the open file, or any other file probed on the spot). Nonzero on
  // success; on failure every output is zero or false.
  std::int16_t GetFileProperty(const QString& path, double& duration, bool& hasVideo, bool& hasAudio,
                               std::int32_t& width, std::int32_t& height, std::int32_t& sampleRate,
                               std::int32_t& channels);
  // From the current position; at the end of the clip, from the start.
  void Play();
  // True when a file is open.
  bool Pause();
  // Stops and shows the first frame, the position at 0.
  void Stop();
  // Shows the frame at `seconds` (held within 0 and the duration); playback, if running, goes
  // on from there.
  void SeekToPos(double seconds);
  void GetPlayCurTime(double& seconds);
  // Writes the frame on screen, at the video's own size, as a 24-bit BMP file. False (and no
  // file) when nothing is shown or the file cannot be written.
  bool CaptureImage(const QString& path);

  bool isOpen() const;
  bool isPlaying() const { return playing_; }
  // True once playback has run out of frames and shown the last one to the end of its time,
  // until the next play, stop, seek or open. A seek to the end is no playback and does not count.
  bool atEnd() const { return ended_; }
  // The frame on screen at the video's own size (null before the first open).
  const QImage& frameOnScreen() const { return frame_; }
  // Where the picture is drawn inside the pane.
  QRect pictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double clock() const;
  double position() const;
  void tick();
  void present();
  void seekTo(double seconds);
  void finish();

  std::unique_ptr<video::Decoder> decoder_;
  QImage frame_;
  QTimer timer_;
  QElapsedTimer clock_;
  double origin_ = 0;    // play position when the clock was started
  double position_ = 0;  // while not playing
  double duration_ = 0;
  bool playing_ = false;
  bool ended_ = false;    // stopped by the end of the clip
  bool pending_ = false;  // the decoder holds a frame not yet on screen
  bool eof_ = false;      // the decoder has no frame after its current one
  bool keepAspect_ = true;
};
