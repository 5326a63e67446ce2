// The FFmpeg program of the program folder, run against the installed ffmpeg with the
// command lines of the converter's three roads.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The program under test, found in the folder named by KESTRAVA_PROGRAM_DIR.
const std::string kProgram = std::string(KESTRAVA_PROGRAM_DIR) + "/avformat.dll";

// ended stays false when start fails or the wait times out, and code stays -1 unless a status is
// read. output holds either the start failure's reason or the tail of the child's merged output.
struct RunResult {
  bool ended = false;
  int code = -1;
  std::string output;
};

// release() comes before exitStatus(); it reaps the child and ends any leftover process still
// holding the output pipe.
RunResult RunProgram(const Args& argv, int timeoutMs = 60000) {
  process::Child c;
  RunResult r;
  const std::string why = c.start(argv);
  // start returns an empty string on success and the reason otherwise. The reason becomes the
  // output, with ended left false.
  if (!why.empty()) {
    r.output = why;
    return r;
  }
  r.ended = c.waitForEnd(timeoutMs);
  c.release();
  r.code = c.exitStatus().shellCode();
  r.output = c.outputTail();
  return r;
}

// ffprobe's view of a file's streams: "codec_type=video" lines and the like.
std::string Probe(const fs::path& file) {
  // -of default=nw=1 prints bare key=value lines without section wrappers, one per field of each
  // stream. The road test searches them as one block.
  return RunProgram({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height",
                     "-of", "default=nw=1", file.string()})
      .output;
}

class FFmpegProgram : public ::testing::Test {
 protected:
  // The folder name carries the process id, so concurrent runs don't share files. The folder is
  // removed first in case an earlier run with the same id left it behind.
  static void SetUpTestSuite() {
    dir_ = fs::path(KESTRAVA_TEST_TMP) / ("ffmpeg-program-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  static void TearDownTestSuite() {
    fs::remove_all(dir_);
  }
  // Two seconds of test picture, with or without a tone; made on first use.
  static fs::path Clip(bool withSound) {
    // Each clip is made once, from the lavfi sources testsrc2 (320x240 at 10 frames a second) and,
    // when sound is wanted, a 440 Hz sine. Both are cut to two seconds with -t. Later calls reuse
    // the file.
    const fs::path out = dir_ / (withSound ? "sound.avi" : "silent.avi");
    if (fs::exists(out)) return out;
    Args argv{"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10"};
    if (withSound) argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440"});
    argv.insert(argv.end(), {"-t", "2", "-y", out.string()});
    const RunResult r = RunProgram(argv);
    // EXPECT and not ASSERT, because an ASSERT cannot return from a function that returns a path;
    // the failure is still recorded.
    EXPECT_TRUE(r.ended && r.code == 0) << r.output;
    return out;
  }
  static fs::path Out(const std::string& name) { return dir_ / name; }

  // An inline static member needs no definition outside the class and is shared by every test of
  // the suite.
  static inline fs::path dir_;
};

// One converter road: the options it hands the program, and the video codec and size ffprobe must
// then report for the output.
struct Road {
  const char* name;
  Args options;        // between the source and the destination
  const char* ext;
  const char* videoCodec;
  const char* width;
  const char* height;
};

// The output sizes follow the -s option of each road. -vol 0 mutes the SWF road's sound, and -vol
// 150 scales the FLV road's sound by 150/256.
const Road kRoads[] = {
    {"GIF", {"-y", "-s", "320x240", "-vcodec", "rawvideo"}, "avi", "rawvideo", "320", "240"},
    {"SWF",
     {"-y", "-b", "256000", "-r", "23.97", "-s", "160x120", "-aspect", "4:3", "-deinterlace", "-ab", "64000", "-ar",
      "44100", "-ac", "1", "-vol", "0"},
     "swf", "flv1", "160", "120"},
    {"FLV",
     {"-y", "-b", "256", "-r", "25", "-s", "176x144", "-aspect", "16:9", "-deinterlace", "-ab", "64", "-ar", "22050",
      "-ac", "2", "-vol", "150"},
     "flv", "flv1", "176", "144"},
};

// Each road runs on a silent clip and on a clip with a tone; the output must have an audio stream
// exactly when its source had one.
TEST_F(FFmpegProgram, EveryRoadWritesAFileThatFFprobeReads) {
  for (const Road& road : kRoads) {
    for (bool withSound : {false, true}) {
      SCOPED_TRACE(std::string(road.name) + (withSound ? " with sound" : " silent"));
      const fs::path out = Out(std::string("tmp001-") + road.name + (withSound ? "-s." : ".") + road.ext);
      Args argv{kProgram, "-i", Clip(withSound).string()};
      argv.insert(argv.end(), road.options.begin(), road.options.end());
      argv.push_back(out.string());
      const RunResult r = RunProgram(argv);
      ASSERT_TRUE(r.ended);
      EXPECT_EQ(r.code, 0) << r.output;
      ASSERT_TRUE(fs::exists(out));
      const std::string probe = Probe(out);
      // The four fields are matched as one run of lines, so the codec, type and size must all
      // belong to the same stream.
      EXPECT_NE(probe.find(std::string("codec_name=") + road.videoCodec + "\ncodec_type=video\nwidth=" + road.width +
                           "\nheight=" + road.height),
                std::string::npos)
          << probe;
      EXPECT_EQ(probe.find("codec_type=audio") != std::string::npos, withSound) << probe;
    }
  }
}

// A missing input makes ffmpeg exit with 1. The program passes that code through, and ffmpeg's
// message reaches the merged output.
TEST_F(FFmpegProgram, ExitsWithFFmpegsCode) {
  const RunResult r = RunProgram({kProgram, "-i", Out("no such clip.avi").string(), "-y", Out("x.avi").string()});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("No such file or directory"), std::string::npos) << r.output;
}

TEST_F(FFmpegProgram, NeverWaitsForAnAnswer) {
  // Without "-y" ffmpeg would ask on the terminal whether to overwrite.
  const fs::path out = Out("exists.avi");
  fs::copy_file(Clip(false), out, fs::copy_options::overwrite_existing);
  // The destination already exists and no -y is given. ffmpeg gives up, printing "already exists"
  // and exiting with 1; the 20-second timeout bounds the test should it wait instead.
  const RunResult r = RunProgram({kProgram, "-i", Clip(false).string(), "-vcodec", "rawvideo", out.string()}, 20000);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("already exists"), std::string::npos) << r.output;
}

TEST_F(FFmpegProgram, RefusesAVolumeThatIsNoNumberWithoutRunningFFmpeg) {
  const fs::path out = Out("mute.flv");
  // Translation refuses the value before ffmpeg runs. The output is exactly the message and a
  // newline, and no destination file is created.
  const RunResult r = RunProgram({kProgram, "-i", Out("in.avi").string(), "-y", "-vol", "Mute", out.string()});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.output, "Expected number for vol but found: Mute\n");
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(FFmpegProgram, SaysSoWhenFFmpegIsMissing) {
  // env runs the program with a PATH where ffmpeg cannot be found. It exits with 127, the code
  // shells use for a command not found, and its message names itself and the system's error text.
  const RunResult r = RunProgram({"/usr/bin/env", "PATH=/nonexistent", kProgram, "-i", "a.avi", "b.avi"});
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.code, 127);
  EXPECT_EQ(r.output, "avformat.dll: cannot run ffmpeg: No such file or directory\n");
}

}  // namespace
