/*
 * Exercises process::Child from start to release. A child is started from an argument vector with
 * no shell, optionally in a given working folder. It leads its own process group, sees its input
 * end at once, does not get the test's other open descriptors, and writes output and errors into
 * one pipe. The owner polls with readAvailable or blocks with waitForEnd, then reads outputTail,
 * outputBytes and exitStatus. release reaps the child and ends any leftover that holds the pipe.
 * terminate, the destructor and detach cover the other ways a child can end.
 */
#include "platform/process/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using process::Child;

// A process that is gone or only a zombie no longer runs.
bool Alive(pid_t pid) {
  // The state letter sits two characters after the ")" that closes the command name. rfind is used
  // because the name itself may contain ")". A missing stat file means the process is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool GoneWithin(pid_t pid, int ms) {
  // Polls every 10 ms up to ms, then checks one last time after the loop.
  for (int waited = 0; waited < ms; waited += 10) {
    if (!Alive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !Alive(pid);
}

// Counts this process's open descriptors by listing /proc/self/fd, so that failed starts can be
// checked for left-open pipe ends.
int OpenDescriptors() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder per test name and process id, cleared first, so tests and concurrent runs don't
    // share files.
    dir_ = fs::path(KESTRAVA_TEST_TMP) /
           ("process-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteFile(const std::string& name, const std::string& text, fs::perms mode) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << text;
    // Permissions are set after writing, so tests can make files that are not executable or not
    // programs.
    fs::permissions(p, mode);
    return p.string();
  }

  fs::path dir_;
};

// A shell is used only where a test needs shell features; Child itself is given argument vectors.
std::vector<std::string> Sh(const std::string& script) { return {"/bin/sh", "-c", script}; }

TEST_F(ProcessTest, ArgumentsReachTheProgramVerbatim) {
  const std::string touch = "$(touch " + (dir_ / "x").string() + ")";
  Child c;
  // printf repeats "%s|" once for each argument. The $(...) word, ";" and the quotes come back
  // literally, the empty last argument still adds "|", and the touched file never appears, so no
  // shell read these words.
  ASSERT_EQ(c.start({"/usr/bin/printf", "%s|", "a b", touch, ";", "\"q\"", ""}), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  EXPECT_EQ(c.outputTail(), "a b|" + touch + "|;|\"q\"||");
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(ProcessTest, OutputAndErrorShareThePipeAndInputIsEmpty) {
  Child c;
  // cat would wait for a terminal; it must see the end of its input at once.
  ASSERT_EQ(c.start(Sh("echo out; echo err >&2; cat; echo done")), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  EXPECT_EQ(c.outputTail(), "out\nerr\ndone\n");
  EXPECT_TRUE(c.exitStatus().exited);
  EXPECT_EQ(c.exitStatus().code, 0);
}

TEST_F(ProcessTest, ExitStatusIsKept) {
  struct Case {
    const char* script;
    bool exited;
    int shellCode;
  };
  // shellCode gives the exit code for a normal end and 128 plus the signal number for a killed
  // child: kill -9 gives 128 + 9 = 137, with exited false.
  for (const Case& k : {Case{"exit 3", true, 3}, Case{"exit 0", true, 0}, Case{"kill -9 $$", false, 137}}) {
    SCOPED_TRACE(k.script);
    Child c;
    ASSERT_EQ(c.start(Sh(k.script)), "");
    ASSERT_TRUE(c.waitForEnd(5000));
    c.release();
    EXPECT_EQ(c.exitStatus().exited, k.exited);
    EXPECT_EQ(c.exitStatus().shellCode(), k.shellCode);
  }
}

TEST_F(ProcessTest, StartFailuresSayWhyAndLeaveNothingOpen) {
  struct Case {
    std::string path;
    const char* reason;
  };
  const std::string notExecutable = WriteFile("plain", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  const std::string notAProgram = WriteFile("garbage", "\x01\x02 not a program\n", fs::perms::owner_all);
  const int before = OpenDescriptors();
  // The reasons are the system's error texts for a missing file, a folder, a file without execute
  // permission and a file that is no known program. After each failure started is false, outputFd
  // is -1, and the descriptor count at the end shows nothing was left open.
  for (const Case& k : {Case{(dir_ / "missing").string(), "No such file or directory"},
                        Case{dir_.string(), "Permission denied"}, Case{notExecutable, "Permission denied"},
                        Case{notAProgram, "Exec format error"}}) {
    SCOPED_TRACE(k.path);
    Child c;
    EXPECT_EQ(c.start({k.path}), k.reason);
    EXPECT_FALSE(c.started());
    EXPECT_EQ(c.outputFd(), -1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ProcessTest, ReadingNeverWaits) {
  Child c;
  ASSERT_EQ(c.start(Sh("sleep 2")), "");
  const auto t0 = std::chrono::steady_clock::now();
  // Both calls return at once, with 0 bytes and no exit, while the sleep still runs; the 100 ms
  // bound shows neither one blocked.
  EXPECT_EQ(c.readAvailable(), 0u);
  EXPECT_FALSE(c.hasExited());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
  EXPECT_FALSE(c.outputClosed());
}

TEST_F(ProcessTest, FloodIsCountedAndOnlyItsTailKept) {
  Child c;
  ASSERT_EQ(c.start(Sh("head -c 1048576 /dev/zero; printf END")), "");
  ASSERT_TRUE(c.waitForEnd(10000));
  // outputBytes counts all 1048576 + 3 bytes, while the tail holds only the last kTailBytes, so it
  // ends with "END".
  EXPECT_EQ(c.outputBytes(), 1048576u + 3);
  ASSERT_EQ(c.outputTail().size(), Child::kTailBytes);
  EXPECT_EQ(c.outputTail().substr(Child::kTailBytes - 3), "END");
}

TEST_F(ProcessTest, ExitIsSeenWithoutReaping) {
  Child c;
  ASSERT_EQ(c.start(Sh("exit 0")), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  // Still a zombie, so its id, the group's id, cannot be handed to another process.
  EXPECT_TRUE(fs::exists("/proc/" + std::to_string(c.pid())));
  const pid_t pid = c.pid();
  // release() reaps the zombie, which removes its /proc entry.
  c.release();
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

TEST_F(ProcessTest, TerminateEndsTheChildAndWhatItStarted) {
  Child c;
  ASSERT_EQ(c.start(Sh("sleep 30 & echo $!; wait")), "");
  pid_t kid = 0;
  // The shell prints the background sleep's id and waits. This loop reads for up to 200 × 10 ms
  // until that line is complete.
  for (int i = 0; i < 200 && c.outputTail().find('\n') == std::string::npos; ++i) {
    c.readAvailable();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kid = static_cast<pid_t>(std::stol(c.outputTail()));
  ASSERT_TRUE(Alive(kid));
  // terminate reaches the whole group: the shell ends by SIGTERM and the sleep it started is gone
  // too.
  c.terminate();
  ASSERT_TRUE(c.waitForEnd(5000));
  c.release();
  EXPECT_EQ(c.exitStatus().signal, SIGTERM);
  EXPECT_TRUE(GoneWithin(kid, 2000));
}

TEST_F(ProcessTest, ReleaseEndsALeftoverThatHoldsTheOutput) {
  Child c;
  ASSERT_EQ(c.start(Sh("sleep 30 & echo $!")), "");
  // The shell exits at once, but the background sleep holds the pipe's write end. So waitForEnd
  // times out with the output still open, even though hasExited is true.
  EXPECT_FALSE(c.waitForEnd(500));  // the sleep keeps the pipe open
  ASSERT_TRUE(c.hasExited());
  const pid_t kid = static_cast<pid_t>(std::stol(c.outputTail()));
  // release ends the sleep and reaps the shell, whose code is 0.
  c.release();
  EXPECT_EQ(c.exitStatus().code, 0);
  EXPECT_TRUE(GoneWithin(kid, 2000));
}

TEST_F(ProcessTest, DestroyingEndsARunningChild) {
  pid_t pid = 0;
  {
    Child c;
    ASSERT_EQ(c.start(Sh("sleep 30")), "");
    pid = c.pid();
  }
  // The destructor ends a child that is still running and reaps it, so not even a zombie remains.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

TEST_F(ProcessTest, ChildInheritsNoOtherDescriptor) {
  const int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec
  ASSERT_GE(leaked, 3);
  Child c;
  const std::string fd = std::to_string(leaked);
  // The descriptor is open in this process without close-on-exec, yet the child's shell finds it
  // closed.
  ASSERT_EQ(c.start(Sh("if [ -e /proc/self/fd/" + fd + " ]; then echo open; else echo closed; fi")), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  close(leaked);
  EXPECT_EQ(c.outputTail(), "closed\n");
}

TEST_F(ProcessTest, ChildLeadsItsOwnGroup) {
  Child c;
  // Field 5 of /proc/<pid>/stat is the process group id. The child's group id equals its own id,
  // and it differs from the test's group.
  ASSERT_EQ(c.start(Sh("cut -d' ' -f5 /proc/$$/stat")), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  EXPECT_EQ(std::stol(c.outputTail()), c.pid());
  EXPECT_NE(getpgrp(), c.pid());
}

TEST_F(ProcessTest, RunsInTheWorkingFolderGiven) {
  Child c;
  ASSERT_EQ(c.start({"/bin/pwd"}, dir_.string()), "");
  ASSERT_TRUE(c.waitForEnd(5000));
  EXPECT_EQ(c.outputTail(), fs::canonical(dir_).string() + "\n");
  Child missing;
  // A missing working folder fails the start with the system's error text and leaves nothing
  // started.
  EXPECT_EQ(missing.start({"/bin/pwd"}, (dir_ / "missing").string()), "No such file or directory");
  EXPECT_FALSE(missing.started());
}

TEST_F(ProcessTest, ADetachedChildRunsOnByItself) {
  const std::string marker = (dir_ / "done").string();
  pid_t pid = 0;
  {
    Child c;
    ASSERT_EQ(c.start(Sh("sleep 0.3; touch " + marker)), "");
    pid = c.pid();
    // detach gives up the child without ending it. Afterwards started is false, there is no
    // descriptor, and the destructor leaves the process alone, so the marker is still written
    // after 0.3 s.
    c.detach();
    EXPECT_FALSE(c.started());
    EXPECT_EQ(c.outputFd(), -1);
  }
  EXPECT_TRUE(Alive(pid)) << "neither detach nor the destructor ended it";
  for (int waited = 0; waited < 5000 && !fs::exists(marker); waited += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker));
  // Nothing else will reap the detached child, so the test waits for it itself.
  waitpid(pid, nullptr, 0);
}

}  // namespace
