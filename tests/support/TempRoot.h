// The system's temporary folder pointed at a folder of the test's own, for as long as the
// object lives: the process's private folder is made anew under it, and goes with it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/shell/Folders.h"

struct TempRoot {
  explicit TempRoot(const std::filesystem::path& root) {
    if (const char* old = std::getenv("TMPDIR")) before = old;
    shell::RemovePrivateTempFolder();
    ::setenv("TMPDIR", root.c_str(), 1);
  }
  ~TempRoot() {
    shell::RemovePrivateTempFolder();
    if (before)
      ::setenv("TMPDIR", before->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  std::optional<std::string> before;
};
