// The hidden file-list control: patterns, ordinary files only, name order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "repair/app/FileListBox.h"
#include "tests/support/TestSupport.h"

namespace {

// One file name, a pattern, and whether FileListBox::Matches should accept the name.
struct MatchCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// `*` takes any run, including none, dots or blanks, so ".dll" and "a.b.dll" match. `?` takes
// exactly one character, so "b.ocx" fails "?b.ocx". The whole name must match ("a.dll.bak" fails),
// and case is ignored.
TEST(FileList, PatternsMatchWithoutRegardToCase) {
  const MatchCase cases[] = {
      {"a.dll", "*.dll", true},      {"A.DLL", "*.dll", true},     {"a.dllx", "*.dll", false},
      {"a.dll.bak", "*.dll", false}, {".dll", "*.dll", true},      {"x.ocx", "*.dll", false},
      {"ab.ocx", "?b.ocx", true},    {"b.ocx", "?b.ocx", false},   {"a.b.dll", "*.*.dll", true},
      {"dll", "*.dll", false},       {"my file.dll", "*.dll", true}, {"x", "*", true},
      {"a.dll", "a.dll*", true},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(FileListBox::Matches(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// Patterns are separated by semicolons. Names starting with a dot, folders such as folder.ocx, and
// files in subfolders are left out. The expected order compares names without regard to case and
// puts "Beta.dll" before "beta.dll".
TEST(FileList, ListsTheMatchingOrdinaryFilesInNameOrder) {
  Scratch s("filelist");
  for (const char* n : {"zeta.dll", "Alpha.OCX", "beta.dll", "Beta.dll", "notes.txt", ".hidden.dll", "MSVCRT.DLL"})
    std::ofstream(s.path / n) << "x";
  std::filesystem::create_directories(s.path / "folder.ocx");
  std::filesystem::create_directories(s.path / "sub");
  std::ofstream(s.path / "sub" / "deep.dll") << "x";
  FileListBox list;
  list.Pattern("*.ocx;*.dll");
  EXPECT_EQ(list.ListCount(), 0) << "no folder yet";
  list.Path(s.path.string());
  std::vector<std::string> names;
  for (int i = 0; i < list.ListCount(); ++i) names.push_back(list.List(i));
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha.OCX", "Beta.dll", "beta.dll", "MSVCRT.DLL", "zeta.dll"}));
  // Setting a new pattern re-reads the folder already set, leaving only Alpha.OCX.
  list.Pattern("*.ocx");
  EXPECT_EQ(list.ListCount(), 1) << "a new pattern reads the folder again";
  // A folder that does not exist gives an empty list rather than keeping the previous entries.
  list.Path((s.path / "missing").string());
  EXPECT_EQ(list.ListCount(), 0);
}

}  // namespace
