// The process lookup by exact executable name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/process/process.h"
#include "repair/app/MemProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(MemProcess, FindsARunningProgramByItsExactName) {
  Scratch scratch("memprocess");
  // A program name no other process has: a copy of sleep, longer than the 15 characters
  // the system keeps as a process's own name.
  const std::string name = "kestrava-sleeper-" + std::to_string(getpid());
  const fs::path copy = scratch.path / name;
  fs::copy_file("/bin/sleep", copy);
  EXPECT_FALSE(MemProcess::IsProcessRunning(name));
  process::Child c;
  ASSERT_EQ(c.start({copy.string(), "30"}), "");
  ASSERT_TRUE(MemProcess::IsProcessRunning(name));
  std::string upper = name;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_FALSE(MemProcess::IsProcessRunning(upper)) << "case-sensitive";
  EXPECT_FALSE(MemProcess::IsProcessRunning(name.substr(0, name.size() - 1))) << "the whole name";
  EXPECT_FALSE(MemProcess::IsProcessRunning(copy.string())) << "a name, not a path";
  c.kill();
  c.release();
  EXPECT_FALSE(MemProcess::IsProcessRunning(name));
}

TEST(MemProcess, FindsThisTestItself) {
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_TRUE(MemProcess::IsProcessRunning(self));
  EXPECT_FALSE(MemProcess::IsProcessRunning(""));
}

}  // namespace
