// "cmd": the command processor of the program folder. `cmd /c FILE` runs the batch file
// FILE line by line: blank lines are passed over, "echo off" and "echo on" set whether
// each command line is written to standard output before it runs, a leading "@" keeps
// its own line from being written, and every other line is a command split into
// arguments by the quoting rules of CommandLine.h. A command is taken from the program
// folder, then from the folders of PATH (a name with a "/" is a path as it stands); the
// commands run one after the other, each with this process's standard streams, working
// folder and environment. The exit code is that of the last command: its own, 128 plus
// the number of the signal that ended it, 127 when it was not found, 126 when it could
// not be started.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cmd/CommandLine.h"
#include "platform/shell/Folders.h"

extern char** environ;

namespace {

constexpr int kNotFound = 127, kCannotStart = 126, kUsage = 1;

std::string Trimmed(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  auto begin = std::find_if_not(s.begin(), s.end(), blank);
  auto end = std::find_if_not(s.rbegin(), std::string::const_reverse_iterator(begin), blank).base();
  return std::string(begin, end);
}

std::string Lowered(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsProgram(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program that a command names, or "" when there is none.
std::string Resolve(const std::string& command) {
  if (command.find('/') != std::string::npos) return IsProgram(command) ? command : "";
  std::vector<std::string> folders{shell::ProgramFolder()};
  const char* path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    folders.push_back(rest.substr(0, colon));
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + command;
    if (IsProgram(candidate)) return candidate;
  }
  return "";
}

int Run(const std::vector<std::string>& args) {
  const std::string program = Resolve(args.front());
  if (program.empty()) {
    std::fprintf(stderr, "'%s' is not recognized as an internal or external command,\noperable program or batch file.\n",
                 args.front().c_str());
    return kNotFound;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    std::fprintf(stderr, "%s: %s\n", args.front().c_str(), std::strerror(rc));
    return kCannotStart;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kCannotStart;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunBatch(std::istream& batch) {
  bool echo = true;
  int last = 0;
  for (std::string raw; std::getline(batch, raw);) {
    std::string line = Trimmed(raw);
    const bool quiet = !line.empty() && line.front() == '@';
    if (quiet) line = Trimmed(line.substr(1));
    if (line.empty()) continue;
    if (echo && !quiet) std::printf("%s\n", line.c_str());
    const std::string lowered = Lowered(line);
    if (lowered == "echo off" || lowered == "echo on") {
      echo = lowered == "echo on";
      continue;
    }
    const std::vector<std::string> args = cmd::SplitCommandLine(line);
    if (!args.empty() && !args.front().empty()) last = Run(args);
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || Lowered(argv[1]) != "/c") {
    std::fprintf(stderr, "usage: cmd /c BATCHFILE\n");
    return kUsage;
  }
  std::ifstream batch(argv[2], std::ios::binary);
  if (!batch) {
    std::fprintf(stderr, "The system cannot find the file %s.\n", argv[2]);
    return kUsage;
  }
  return RunBatch(batch);
}
