// What the project's Qt tests share: one application object, and a scratch folder of
// the test and process that is removed afterwards.
#pragma once

#include <QApplication>

#include "tests/support/Scratch.h"

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "kestrava-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app =
      QApplication::instance() ? static_cast<QApplication*>(QApplication::instance()) : new QApplication(argc, argv);
  return *app;
}
