// "avformat.dll": the converter's FFmpeg program. It takes the converter's command line,
// rewrites it for the installed ffmpeg and becomes that ffmpeg, so that ffmpeg's exit
// code, messages and signals are the program's own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ffmpeg_program/arguments.h"

namespace {

constexpr int kCannotRun = 127;  // as a shell reports a program it cannot find

// ffmpeg asks questions on a terminal ("Overwrite? [y/N]") and reads keys while it runs;
// nobody is there to answer.
void detachInput() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (fd != STDIN_FILENO) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> in(argv + 1, argv + argc);
  const ffmpeg_program::Translation t = ffmpeg_program::translateArguments(in);
  if (!t.ok) {
    std::fprintf(stderr, "%s\n", t.error.c_str());
    return 1;
  }

  std::vector<char*> args;
  args.reserve(t.arguments.size() + 2);
  args.push_back(const_cast<char*>("ffmpeg"));
  for (const std::string& a : t.arguments) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  detachInput();
  std::fflush(nullptr);
  execvp("ffmpeg", args.data());
  std::fprintf(stderr, "avformat.dll: cannot run ffmpeg: %s\n", std::strerror(errno));
  return kCannotRun;
}
