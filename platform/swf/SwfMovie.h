// SwfMovie: a loaded SWF movie and its play head, with no window: what the SWF player
// widget shows and how its timer moves it. Frames are numbered from 0; the play head
// never leaves 0 .. frameCount() - 1, and stands at -1 only while no movie is loaded.
// Moving the play head decodes nothing; picture() decodes when a frame is shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/swf/SwfDecoder.h"
#include "platform/swf/SwfFile.h"

namespace swf {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// The largest box of a w x h picture's aspect that fits a boxWidth x boxHeight area,
// centred in it. Empty when either size is not positive.
Box fitInside(int boxWidth, int boxHeight, int w, int h);

class SwfMovie {
 public:
  SwfMovie();
  ~SwfMovie();
  SwfMovie(const SwfMovie&) = delete;
  SwfMovie& operator=(const SwfMovie&) = delete;

  // Replaces the movie (the file is read whole and closed again); the play head goes
  // to frame 0 of a movie with frames, and playing stops. False leaves no movie.
  bool load(const std::string& path);
  void unload();
  const SwfFile* file() const { return file_.get(); }

  int frameCount() const { return file_ ? file_->frameCount() : 0; }
  int currentFrame() const { return current_; }
  // Clamped to the first and last frames.
  void gotoFrame(int frame);

  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool playing() const { return playing_; }
  void play() { playing_ = current_ >= 0; }
  void stop() { playing_ = false; }
  // One frame period has passed: the next frame, or frame 0 after the last one when
  // looping; at the last frame without loop, playing stops there.
  void advance();
  // Milliseconds a frame stays on show when playing.
  int frameInterval() const;

  // The movie's own size in pixels (its stage, else its video's declared size); 0 x 0
  // when the file gives neither.
  int displayWidth() const;
  int displayHeight() const;
  // The video picture of the current frame, decoded now; null when the frame has none.
  const Picture* picture();
  std::int64_t tagsDecoded() const { return decoder_ ? decoder_->tagsDecoded() : 0; }

 private:
  std::unique_ptr<SwfFile> file_;
  std::unique_ptr<FrameDecoder> decoder_;
  int current_ = -1;
  bool loop_ = true;
  bool playing_ = false;
};

}  // namespace swf
