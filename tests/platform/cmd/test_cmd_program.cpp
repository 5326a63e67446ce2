// The command processor of the program folder, run as the program it is on batch files
// of the form Repair writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace fs = std::filesystem;

namespace {

// Each test writes run.bat into its own scratch folder and runs the built cmd on it with /c. Run
// and RunBatch return the exit code and put the program's output in the given string.
class CmdProgram : public ::testing::Test {
 protected:
  std::string Batch(const std::string& text) {
    const fs::path p = dir_ / "run.bat";
    // Binary mode keeps the "\r\n" line ends exactly as each test wrote them.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Runs argv in the scratch folder; the exit code, and the output in `output`.
  int Run(const std::vector<std::string>& argv, std::string& output) {
    const ProgramRun run = RunProgram(argv, dir_.string());
    output = run.output;
    return run.code;
  }
  int RunBatch(const std::string& text, std::string& output) {
    return Run({cmd_, "/c", Batch(text)}, output);
  }

  Scratch scratch_{"cmd"};
  fs::path dir_ = scratch_.path;
  std::string cmd_ = std::string(KESTRAVA_PROGRAM_DIR) + "/cmd";
};

TEST_F(CmdProgram, EchoOffRunsTheCommandsInTurnWithTheirArguments) {
  std::string out;
  // Blank and whitespace-only lines are skipped. Quoting keeps "b c" as one argument, \" passes a
  // literal quote, and the sleeping command must finish before the next line prints.
  const int code = RunBatch(
      "@echo off\r\n"
      "\r\n"
      "printf \"%s|\" a \"b c\" d\\\"e\r\n"
      "   \r\n"
      "sh -c \"sleep 0.2; echo first\"\r\n"
      "echo second\r\n",
      out);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "a|b c|d\"e|first\nsecond\n");
}

TEST_F(CmdProgram, WithEchoOnEachLineIsWrittenBeforeItRuns) {
  std::string out;
  RunBatch("printf x\n@printf y\necho off\nprintf z\n", out);
  // With echo on, each line is printed before it runs. An @ line is not printed, and neither is
  // anything after echo off.
  EXPECT_EQ(out, "printf x\nx" "y" "echo off\n" "z");
}

TEST_F(CmdProgram, TheExitCodeIsThatOfTheLastCommand) {
  std::string out;
  EXPECT_EQ(RunBatch("@echo off\r\nsh -c \"exit 3\"\r\n", out), 3);
  EXPECT_EQ(RunBatch("@echo off\r\nsh -c \"exit 3\"\r\ntrue\r\n", out), 0);
  // A command killed by SIGTERM gives 128 + 15.
  EXPECT_EQ(RunBatch("@echo off\r\nsh -c \"kill -TERM $$\"\r\n", out), 128 + 15);
  EXPECT_EQ(RunBatch("@echo off\r\n", out), 0);
}

TEST_F(CmdProgram, AnUnknownCommandIsReportedAndTheBatchGoesOn) {
  std::string out;
  EXPECT_EQ(RunBatch("@echo off\r\nno-such-command-here 1\r\necho after\r\n", out), 0);
  EXPECT_EQ(out,
            "'no-such-command-here' is not recognized as an internal or external command,\n"
            "operable program or batch file.\nafter\n");
  // When the unknown command is the last line, its 127 becomes the exit code of the run.
  EXPECT_EQ(RunBatch("@echo off\r\nno-such-command-here\r\n", out), 127);
}

TEST_F(CmdProgram, ACommandInTheProgramFolderComesBeforePath) {
  // A copy of the command processor in the scratch folder, beside its own "printf".
  const fs::path copy = dir_ / "cmd";
  fs::copy_file(cmd_, copy);
  std::ofstream(dir_ / "printf") << "#!/bin/sh\necho folder \"$@\"\n";
  fs::permissions(dir_ / "printf", fs::perms::owner_all);
  std::string out;
  Run({copy.string(), "/c", Batch("@echo off\nprintf x\n")}, out);
  EXPECT_EQ(out, "folder x\n");
  RunBatch("@echo off\nprintf x\n", out);
  EXPECT_EQ(out, "x") << "the program folder of the built command processor has no printf";
}

TEST_F(CmdProgram, CommandsRunInTheWorkingFolderOfTheBatchRun) {
  std::string out;
  RunBatch("@echo off\npwd\n", out);
  EXPECT_EQ(out, fs::canonical(dir_).string() + "\n");
}

TEST_F(CmdProgram, WrongArgumentsOrAMissingBatchFileGiveOne) {
  std::string out;
  // Missing /c or an unknown switch gives 1, as does a missing batch file; /C in capitals is
  // accepted.
  EXPECT_EQ(Run({cmd_}, out), 1);
  EXPECT_EQ(Run({cmd_, Batch("true\n")}, out), 1);
  EXPECT_EQ(Run({cmd_, "/x", Batch("true\n")}, out), 1);
  EXPECT_EQ(Run({cmd_, "/C", Batch("@sh -c \"exit 4\"\n")}, out), 4) << "the switch in either case";
  EXPECT_EQ(Run({cmd_, "/c", (dir_ / "missing.bat").string()}, out), 1);
}

}  // namespace
