// The first video stream of a media file, decoded frame by frame with FFmpeg.
//
// It is the common ground of the source video pane and the AVI frame reader: open a file,
// read its facts, decode its frames in order, seek, and draw the frame last decoded into a
// caller's 32-bit BGRX buffer at any size. No Qt, nothing throws; failures give false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;

namespace video {

struct StreamFacts {
  double duration = 0;  // seconds, 0 when the container does not tell
  bool hasVideo = false;
  bool hasAudio = false;
  int width = 0;  // the stream's own frame size
  int height = 0;
  double pixelAspect = 1;  // width of one pixel over its height
  double frameRate = 0;    // nominal frames per second, 0 when unknown
  std::int64_t frameCount = 0;  // as header and index agree on it, else 0
  int sampleRate = 0;  // of the first audio stream
  int channels = 0;
};

// Point: the frame is converted at its own size (subsampled colour taken from the nearest
// sample) and stretched by picking the nearest pixel, so no two pixels are ever blended.
// Bilinear: converted and stretched in one pass with interpolation, for display.
enum class Sampling { Point, Bilinear };

class Decoder;
class FrameDrawer;

// A decoded frame taken from the decoder (Decoder::takeFrame), which it outlives: it can
// be drawn later, on another thread, while the decoder goes on. Its frame structure is
// kept for the next frame taken into it.
class Frame {
 public:
  Frame() = default;
  ~Frame();
  Frame(Frame&& other) noexcept;
  Frame& operator=(Frame&& other) noexcept;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  bool empty() const;
  // Lets go of the picture (its buffers go back to whoever made them); the frame is empty.
  void clear();

 private:
  friend class Decoder;
  friend class FrameDrawer;
  AVFrame* f_ = nullptr;
};

// Converts frames to 32-bit pixels in the order blue, green, red, 255 at any size, with
// its scaler and buffers kept from call to call while the sizes stay. A drawer serves
// one thread at a time; drawers on several threads run at once.
class FrameDrawer {
 public:
  FrameDrawer();
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;

  // The whole frame stretched to width x height, in the drawer's own memory: rows top-down,
  // `stride` bytes apart, valid until the next call. Null on failure.
  const std::uint8_t* convert(const Frame& frame, int width, int height, Sampling sampling, std::ptrdiff_t& stride);
  // The same into `dst` (rows top-down, `stride` bytes apart).
  bool draw(const Frame& frame, std::uint8_t* dst, int width, int height, std::ptrdiff_t stride, Sampling sampling);

 private:
  friend class Decoder;  // draws its current frame without taking it
  struct Impl;
  std::unique_ptr<Impl> d_;
};

class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // True when the file holds a video stream whose decoder opens. No frame is decoded yet.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;
  const std::string& path() const;
  const StreamFacts& facts() const;

  // For a reader that takes the frames in order: the frames of a raw stream (an
  // uncompressed AVI) are read from where the file's index places them, each into a
  // buffer of a pool that is used again once its frame is let go. False, changing
  // nothing, for any other stream or an index that does not give every frame one chunk
  // of one size. A seek goes back to reading through the demuxer.
  bool readRawChunks();

  // Decodes the next frame in presentation order; it becomes the current frame. False at
  // the end of the stream (or past an unreadable rest), the current frame staying as it was.
  // Packets that do not decode are skipped.
  bool readFrame();
  bool hasFrame() const;
  // Moves the current frame into `out` (whatever `out` held goes); afterwards there is no
  // current frame until the next readFrame(). False without a current frame.
  bool takeFrame(Frame& out);
  // Start of the current frame in seconds from the start of the stream, and how long it shows.
  double frameTime() const;
  double frameDuration() const;

  // Makes the frame on screen at `seconds` the current one (the last frame when `seconds`
  // lies past the end). False when no frame could be decoded.
  bool seek(double seconds);
  // Back to the state right after open(): the next readFrame() gives the first frame.
  bool rewind();

  // Draws the whole current frame stretched to width x height into `dst` (rows top-down,
  // `stride` bytes apart), 4 bytes a pixel in the order blue, green, red, 255.
  bool draw(std::uint8_t* dst, int width, int height, std::ptrdiff_t stride, Sampling sampling);

  // Number of packets in the first video stream of `path`, found by reading the whole
  // file without decoding; -1 when it does not open.
  static std::int64_t countPackets(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace video
