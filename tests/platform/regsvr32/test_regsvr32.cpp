// The registration program, run as the program it is on components built for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Components.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace fs = std::filesystem;

namespace {

class Regsvr32 : public ::testing::Test {
 protected:
  // Prepends the built program's path to args and runs it with dir_ as the working folder. It
  // keeps the output for later comparison and returns the exit code.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(KESTRAVA_PROGRAM_DIR) + "/regsvr32");
    const ProgramRun run = RunProgram(args, dir_.string());
    output_ = run.output;
    return run.code;
  }

  Scratch scratch_{"regsvr32"};
  // dir_ is declared after scratch_, so it is initialised after the scratch folder exists.
  fs::path dir_ = scratch_.path;
  std::string output_;
};

TEST_F(Regsvr32, CallsDllRegisterServerInTheWorkingFolder) {
  const fs::path c = components::Install(dir_, "my component.dll");
  EXPECT_EQ(Run({"my component.dll"}), 0);
  // The marker written by the component holds the folder the call ran in. canonical resolves links
  // in the scratch path so that the two strings compare equal.
  EXPECT_EQ(components::MarkerText(c), fs::canonical(dir_).string());
  EXPECT_EQ(output_, "DllRegisterServer in my component.dll succeeded.\n");
}

TEST_F(Regsvr32, SilentSaysNothing) {
  const fs::path c = components::Install(dir_, "a.ocx");
  EXPECT_EQ(Run({"/s", "a.ocx"}), 0);
  EXPECT_TRUE(fs::exists(components::Marker(c)));
  EXPECT_EQ(output_, "");
  fs::remove(components::Marker(c));
  // The switch is accepted in either case, after either "/" or "-", and after the file name as
  // well as before it.
  EXPECT_EQ(Run({"a.ocx", "-S"}), 0) << "either case, either sign, either place";
  EXPECT_TRUE(fs::exists(components::Marker(c)));
  EXPECT_EQ(output_, "");
}

TEST_F(Regsvr32, UnregisterCallsDllUnregisterServer) {
  const fs::path c = components::Install(dir_, "a.dll");
  EXPECT_EQ(Run({"/u", "/s", "a.dll"}), 0);
  // Unregistering leaves a ".unregistered" file beside the component and no registration marker.
  EXPECT_TRUE(fs::exists(c.string() + ".unregistered"));
  EXPECT_FALSE(fs::exists(components::Marker(c)));
}

TEST_F(Regsvr32, APathNamesTheFileWherever) {
  const fs::path c = components::Install(dir_, "b.dll");
  fs::create_directories(dir_ / "elsewhere");
  EXPECT_EQ(Run({"/s", c.string()}), 0);
  EXPECT_TRUE(fs::exists(components::Marker(c)));
}

// One expected failure: the arguments, the exit code, and how the printed message must start.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  const char* message;
};

TEST_F(Regsvr32, FailuresGiveTheClassicCodes) {
  components::Install(dir_, "noentry.dll", "no_entry");
  components::Install(dir_, "failing.dll", "failing");
  std::ofstream(dir_ / "text.dll") << "not a shared object";
  // A name that exists only on the library search path, such as libc.so.6, still fails to load in
  // the same way as a missing file. Exit codes run from 1 (usage) through 3 (load), 4 (no entry
  // point) and 5 (failed call).
  const FailureCase cases[] = {
      {"no file", {}, 1, "usage: regsvr32 [/s] [/u] FILE\n"},
      {"two files", {"a.dll", "b.dll"}, 1, "usage: regsvr32 [/s] [/u] FILE\n"},
      {"missing", {"missing.dll"}, 3, "LoadLibrary(\"missing.dll\") failed - "},
      {"not a shared object", {"text.dll"}, 3, "LoadLibrary(\"text.dll\") failed - "},
      {"only on the search path", {"libc.so.6"}, 3, "LoadLibrary(\"libc.so.6\") failed - "},
      {"no entry point", {"noentry.dll"}, 4,
       "The module \"noentry.dll\" was loaded but the entry-point DllRegisterServer was not found.\n"},
      {"the call fails", {"failing.dll"}, 5,
       "The module \"failing.dll\" was loaded but the call to DllRegisterServer failed with error code 0x80004005.\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.args), c.code);
    // Only the start of the message is compared, because the load-failure messages go on past
    // "failed - ".
    EXPECT_EQ(output_.substr(0, std::string(c.message).size()), c.message);
    std::vector<std::string> silent = c.args;
    // The same case with "/s" in front must give the same exit code and print nothing at all.
    silent.insert(silent.begin(), "/s");
    EXPECT_EQ(Run(silent), c.code);
    EXPECT_EQ(output_, "");
  }
}

}  // namespace
