// Movies made by FFmpeg for the SWF player's tests, and an independent sequential
// decode of them through libavformat to compare against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swftest {

// A folder of its own for one test process, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::string& name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs FFmpeg with `options` (inputs and output options) writing `out`; true on success.
bool runFfmpeg(const std::string& options, const std::string& out);

// The SWF movie FFmpeg writes with `options`, made once per process in a folder of the
// process that is removed at its exit; "" when FFmpeg failed.
std::string ffmpegMovie(const std::string& options);

// A folder for the calling test's own files, removed at the process's exit.
const TempDir& processTempDir();

struct RefFrame {
  int width = 0, height = 0;
  bool key = false;
  std::vector<std::uint8_t> bgrx;
};

// Every video frame of the file in order, as FFmpeg's own demuxer and decoder give them.
std::vector<RefFrame> decodeSequentially(const std::string& path);

// The largest difference of one colour channel; -1 when the sizes differ.
int maxChannelDifference(int w1, int h1, const std::uint8_t* a, int w2, int h2, const std::uint8_t* b);

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The same movie as a "CWS" file: the bytes after the first 8 compressed with zlib.
std::vector<std::uint8_t> compressSwf(const std::vector<std::uint8_t>& fws);

// Hand-made movies: a plain "FWS" header with a stage of w x h pixels, the given rate
// and a header frame count of 0, and a tag appended in its short or long form.
std::vector<std::uint8_t> header(int w, int h, int rate);
void addTag(std::vector<std::uint8_t>& d, unsigned code, const std::vector<std::uint8_t>& body, bool longForm);

}  // namespace swftest
