// What the editor window's tests share: the shell's fakes, a fresh editor state and an
// empty clipboard for every test, a scratch folder, and small readers of the window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>

#include "gifeditor/app/RegForm2.h"
#include "gifeditor/app/frmMain.h"
#include "gifeditor/core/EditorState.h"
#include "platform/shell/ShellFakes.h"
#include "tests/gifeditor/support/PictureFiles.h"
#include "tests/support/TestSupport.h"

namespace editortest {

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ResetEditor();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    if (window) window->close();
    window.reset();
  }

  std::string Path(const std::string& name) const { return (dir.path / name).string(); }
  frmMain& Start(const std::string& commandLine = "") {
    window = RegForm2::Start(commandLine);
    return *window;
  }
  // Opens `path` through the Open button and the scripted dialog.
  void Open(const std::string& path) {
    fakes.dialogs.answers.push_back({true, path, 1});
    window->c.Cmd_Navigate[0]->click();
  }
  int Colors() const { return window->c.Txt_Color->text().toInt(); }
  const std::string& LastMessage() const { return fakes.boxes.shown.back().text; }

  shell::InstalledFakes fakes;
  Scratch dir{"editor"};
  std::unique_ptr<frmMain> window;
};

// Colours of the halftone cube: a reduction with the browser palette keeps them exactly.
inline Rgb Cube(int r, int g, int b) { return {51 * r, 51 * g, 51 * b}; }

}  // namespace editortest
