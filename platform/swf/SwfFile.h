// SwfFile: the parts of a Flash (SWF) file that the result player needs, read by
// walking the tags of the main timeline: the stage size, the frame rate, one entry per
// ShowFrame tag and an index of the video pictures (Sorenson H.263 VideoFrame tags, or
// JPEG bitmaps, as FFmpeg's SWF muxer writes them).
//
// The frame count in the file header is not used: FFmpeg writes a placeholder there and
// patches it only when the run ends, and leaves it at 0 for JPEG movies. The frames are
// the ShowFrame tags that lie wholly inside the data, so a truncated file counts only
// the frames it really holds. Nothing throws; a file that is not a movie gives nullopt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace swf {

enum class VideoCodec { None, Flv1, Jpeg };

// One picture of the movie's video: its coded bytes in SwfFile::data.
struct VideoTag {
  std::size_t offset = 0;
  std::size_t size = 0;
  bool key = false;  // decodable on its own
};

struct SwfFile {
  int version = 0;
  bool compressed = false;  // "CWS": everything after the first 8 bytes was zlib data
  int stageWidth = 0;       // pixels (the header's rectangle is in twentieths)
  int stageHeight = 0;
  double frameRate = 0;     // frames per second; 0 when the header says 0
  int headerFrameCount = 0;
  std::optional<std::uint32_t> background;  // 0xRRGGBB of a SetBackgroundColor tag

  VideoCodec codec = VideoCodec::None;
  int videoWidth = 0;  // the size the video stream declares (0 for JPEG pictures)
  int videoHeight = 0;

  std::vector<std::uint8_t> data;      // the whole file, decompressed
  std::vector<VideoTag> videoTags;     // in file order
  std::vector<std::int32_t> frameVideo;  // per frame: the video tag on show, -1 for none

  int frameCount() const { return int(frameVideo.size()); }
};

// Takes the file's bytes. nullopt unless the signature and header are complete.
std::optional<SwfFile> parseSwf(std::vector<std::uint8_t> bytes);
std::optional<SwfFile> readSwfFile(const std::string& path);
// True when readSwfFile would give a movie of at least one frame; the tags after the
// first frame are not looked at and nothing is indexed.
bool fileHasFrames(const std::string& path);

// True when a Sorenson H.263 picture starts with a complete header of an intra picture.
bool flv1IsKeyFrame(std::span<const std::uint8_t> picture);

}  // namespace swf
