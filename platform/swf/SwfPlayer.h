// SwfPlayer: the window that plays an SWF result in place of the Flash Player control,
// with the members the converter uses. It shows the movie's video pictures scaled into
// the window with their aspect kept, over the background colour; sound is not played.
//
// Frames are numbered from 0. Without a movie FrameNum and CurrentFrame give -1, so
// stepping through frames with GotoFrame and FrameNum counts 0 of them. A newly set
// movie stands on frame 0 and does not play until Play.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace swf {
class SwfMovie;
}

class SwfPlayer : public QWidget {
 public:
  explicit SwfPlayer(QWidget* parent = nullptr);
  ~SwfPlayer() override;

  // The path of the movie. Setting it loads the file at once and lets go of the file and
  // of the previous movie; a blank or unreadable path leaves no movie.
  // Virtual so that a test can stand in a player that notes each change of movie.
  QString Movie() const { return moviePath_; }
  virtual void Movie(const QString& path);
  // True when setting `path` as the movie would give a movie with at least one frame.
  // Only the tags up to the first frame are looked at, and no movie is made.
  static bool HasFrames(const QString& path);

  // True: playing goes on at frame 0 after the last frame. False: it stops on the last.
  bool Loop() const;
  void Loop(bool loop);

  // The frame shown; it never passes the last frame.
  int FrameNum() const;
  int CurrentFrame() const;
  // Shows `frame`, held within the movie's frames. The picture is decoded only when the
  // window paints.
  void GotoFrame(int frame);

  // Plays at the movie's frame rate from the frame shown.
  void Play();
  // Halts on the frame shown (the two are the same here).
  void StopPlay();
  void Stop();
  // Back to frame 0.
  void Rewind();

  // 0xRRGGBB behind the movie; -1 (the start value) for the movie's own colour, white
  // when it names none.
  int BackgroundColor() const { return backgroundColor_; }
  void BackgroundColor(int color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();
  QColor backgroundFill() const;

  std::unique_ptr<swf::SwfMovie> movie_;
  QTimer timer_;
  QString moviePath_;
  int backgroundColor_ = -1;
};
