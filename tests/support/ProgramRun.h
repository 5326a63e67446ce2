// Runs a program to its end in a folder, for the tests of the program folder's stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process/process.h"

struct ProgramRun {
  int code = -1;       // as a shell reports it
  std::string output;  // standard output and error, the last few kilobytes
};

inline ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
  process::Child c;
  ProgramRun run;
  EXPECT_EQ(c.start(argv, folder), "");
  EXPECT_TRUE(c.waitForEnd(20000));
  run.output = c.outputTail();
  c.release();
  run.code = c.exitStatus().shellCode();
  return run;
}
