// Replacements for tests: they record what the program asked of the shell, the message
// boxes and the file dialogs. Install one with ScopedInstall<Interface>.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/shell/CommonDialog.h"
#include "platform/shell/Desktop.h"
#include "platform/shell/MessageBoxes.h"
#include "platform/shell/Replaceable.h"

namespace shell {

class RecordingDesktop final : public Desktop {
 public:
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
  };
  std::vector<std::string> urls;
  std::vector<std::string> files;
  std::vector<Started> programs;
  bool result = true;  // what every call answers

  bool OpenUrl(const std::string& url) override;
  bool OpenFile(const std::string& path) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;
};

class RecordingMessageBoxes final : public MessageBoxes {
 public:
  struct Shown {
    std::string text;
    MsgIcon icon;
    std::string title;
  };
  std::vector<Shown> shown;

  void Show(const std::string& text, MsgIcon icon, const std::string& title) override;
};

// Answers the dialogs in turn from `answers` (cancel when none is left).
class ScriptedFileDialogs final : public FileDialogs {
 public:
  std::deque<FileDialogAnswer> answers;
  std::vector<FileDialogRequest> requests;

  FileDialogAnswer Run(const FileDialogRequest& request) override;
};

// All three fakes, installed while this object lives: what a window's test records.
struct InstalledFakes {
  RecordingDesktop desktop;
  RecordingMessageBoxes boxes;
  ScriptedFileDialogs dialogs;
  ScopedInstall<Desktop> installedDesktop{desktop};
  ScopedInstall<MessageBoxes> installedBoxes{boxes};
  ScopedInstall<FileDialogs> installedDialogs{dialogs};
};

}  // namespace shell
