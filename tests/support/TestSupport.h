// What the project's Qt tests share: one application object, and a scratch folder of
// the test and process that is removed afterwards.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "kestrava-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app =
      QApplication::instance() ? static_cast<QApplication*>(QApplication::instance()) : new QApplication(argc, argv);
  return *app;
}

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
