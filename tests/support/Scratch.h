// A scratch folder of the test and process, removed afterwards; no Qt needed.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

struct Scratch {
  std::filesystem::path path;
  explicit Scratch(const std::string& name)
      : path(std::filesystem::path(KESTRAVA_TEST_TMP) / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};
