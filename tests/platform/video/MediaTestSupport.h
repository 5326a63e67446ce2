// Clips made by the ffmpeg program for the media tests, in a folder of the test's own that
// goes away with the fixture, and FFmpeg's own decode of them for comparison.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace mediatest {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "media";
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::path(KESTRAVA_TEST_TMP) / (name + "." + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs "ffmpeg <args>" quietly, overwriting outputs. True when it exits with 0.
inline bool ffmpeg(const std::string& args) {
  std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " </dev/null";
  return std::system(command.c_str()) == 0;
}

// Clips of 160 x 120 whose last frame starts within their last whole second, at frame
// rates that give their durations exactly (the frame rate is also the clip's time base).
struct EndClip {
  const char* name;
  const char* rate;
  const char* duration;
  double seconds;
  int frames;
};
inline constexpr EndClip kEndClips[] = {
    {"UnderASecond", "10", "0.8", 0.8, 8},
    {"JustShortOf4s", "1000/571", "3.997", 3.997, 7},
};
inline void PrintTo(const EndClip& clip, std::ostream* os) { *os << clip.name; }

inline bool makeEndClip(const EndClip& clip, const std::string& path) {
  return ffmpeg(std::string("-f lavfi -i testsrc2=size=160x120:rate=") + clip.rate + ":duration=" + clip.duration +
                " -r " + clip.rate + " -c:v mpeg4 " + shellQuoted(path));
}

inline std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// FFmpeg's own decode of `input`: every frame (or just frame `index`) as packed pixels of
// `pixFmt` ("bgr0", "bgr24") at the stream's size, converted with libswscale's `flags`.
inline std::vector<std::uint8_t> ffmpegDecode(const TempFolder& tmp, const std::string& input, const std::string& pixFmt,
                                              int index = -1, const std::string& flags = "bicubic") {
  std::string out = tmp.file("reference.raw");
  std::string select = index < 0 ? "" : " -vf " + shellQuoted("select=eq(n\\," + std::to_string(index) + ")") + " -frames:v 1";
  if (!ffmpeg("-i " + shellQuoted(input) + select + " -sws_flags " + flags + " -f rawvideo -pix_fmt " + pixFmt + " " +
              shellQuoted(out)))
    return {};
  return readAll(out);
}

struct Difference {
  double mean = 0;
  int max = 0;
};

// Compares channel bytes of two pictures, `stride` bytes a row, `bytes` bytes a pixel, of
// which the first three are the colour.
inline Difference compare(const std::uint8_t* a, std::ptrdiff_t strideA, int bytesA, const std::uint8_t* b,
                          std::ptrdiff_t strideB, int bytesB, int width, int height) {
  Difference d;
  long long sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        int diff = std::abs(int(a[y * strideA + x * bytesA + c]) - int(b[y * strideB + x * bytesB + c]));
        sum += diff;
        d.max = std::max(d.max, diff);
      }
  d.mean = double(sum) / (3.0 * width * height);
  return d;
}

// Which of `frames` (FFmpeg's decode of every frame as "bgr0", width x height each) the
// 32-bit picture at `bits` shows: the index of the one it matches (mean difference under
// 1), -1 when none does.
inline int matchingFrame(const std::vector<std::uint8_t>& frames, int width, int height, const std::uint8_t* bits,
                         std::ptrdiff_t stride) {
  const std::size_t size = std::size_t(width) * height * 4;
  for (std::size_t i = 0; size > 0 && (i + 1) * size <= frames.size(); ++i)
    if (compare(bits, stride, 4, frames.data() + i * size, width * 4, 4, width, height).mean < 1.0) return int(i);
  return -1;
}

}  // namespace mediatest
