// A child process with its output on a pipe, for a window thread that must never wait.
//
// The child runs in a process group of its own, reads /dev/null as standard input and
// writes standard output and standard error to one non-blocking pipe. The owner reads
// what is there whenever it likes, asks whether the child has ended, and can end the
// child together with everything it started. No shell is involved: the arguments reach
// the program exactly as given. Nothing here throws.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace process {

// How a child ended.
struct ExitStatus {
  bool exited = false;  // it returned from main or called exit
  int code = 0;         // its exit code, when exited
  int signal = 0;       // the signal that ended it, when not exited

  // The exit code, or 128 plus the signal number as shells report it.
  int shellCode() const { return exited ? code : 128 + signal; }
};

class Child {
 public:
  Child() = default;
  ~Child();  // same as release()
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts argv[0] (a path: PATH is not searched) with argv as its arguments, in
  // `workingFolder` when one is given (a relative argv[0] is then taken from there), else in
  // this process's current folder. Returns an empty text on success, else why the program
  // could not be started (the system's words, "Permission denied"); then nothing is left
  // open or running. Refused while a child is held.
  std::string start(const std::vector<std::string>& argv, const std::string& workingFolder = {});

  // From a successful start() until release().
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int outputFd() const { return readFd_; }  // the pipe's read end, or -1

  // Takes everything the pipe holds now without waiting; returns the number of bytes.
  // What is read is counted and its last few kilobytes kept; the rest is dropped.
  std::size_t readAvailable();
  bool outputClosed() const { return outputClosed_; }  // every writer has gone
  std::uint64_t outputBytes() const { return outputBytes_; }
  const std::string& outputTail() const { return tail_; }

  // True once the child has ended. Polls without waiting and without reaping the child,
  // so that its process id, which is also its group's id, stays taken while the group may
  // still be signalled.
  bool hasExited();
  const ExitStatus& exitStatus() const { return status_; }

  // Signal the child's whole process group: terminate() asks (SIGTERM), kill() forces
  // (SIGKILL). Harmless when nothing runs.
  void terminate();
  void kill();

  // Blocks until the child has ended and its output has closed, reading as it goes; false
  // when timeoutMs passed first. For tools and tests, not for a window thread.
  bool waitForEnd(int timeoutMs);

  // Lets go of a child that is to run on by itself: nothing is signalled, the pipe is
  // closed (what the child writes afterwards is lost) and the child is not reaped.
  void detach();

  // Lets go of the child: a group that still runs or still holds the pipe is killed, the
  // child is reaped and the pipe closed. The exit status, the output count and its tail
  // stay readable until the next start().
  void release();

  static constexpr std::size_t kTailBytes = 4096;

 private:
  void signalGroup(int sig);
  void closeOutput();

  pid_t pid_ = -1;
  int readFd_ = -1;
  bool outputClosed_ = false;
  bool exited_ = false;
  bool reapedElsewhere_ = false;  // SIGCHLD ignored, or a stray wait() took the child
  ExitStatus status_;
  std::uint64_t outputBytes_ = 0;
  std::string tail_;
};

}  // namespace process
