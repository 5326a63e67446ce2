// The open and save dialogs as the forms use them: a filter text in the form
// "Description|*.a;*.b|Description|*.c|", a 1-based filter index, the file name in and
// out, and the classic flag bits. The dialog itself runs behind FileDialogs, which tests
// replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/Replaceable.h"

class QWidget;

namespace shell {

namespace DialogFlag {
constexpr std::uint32_t OverwritePrompt = 0x2;
constexpr std::uint32_t HideReadOnly = 0x4;
constexpr std::uint32_t PathMustExist = 0x800;
constexpr std::uint32_t FileMustExist = 0x1000;
}  // namespace DialogFlag

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.gif", ...
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Pairs of description and ";"-separated patterns, "|" between and after the parts (a
// trailing "|" is optional). An odd last part (a description without patterns) is dropped.
std::vector<FileFilter> ParseDialogFilter(const std::string& filter);

// The filter as QFileDialog reads it: "Description (*.a *.b)". A parenthesised list that
// ends the description is replaced by the patterns, so it is shown once.
std::string QtNameFilter(const FileFilter& filter);

// The file a save really writes for the name the user chose (a caller that adds an
// extension says so here); the question before replacing a file asks about that file.
using WrittenNameRule = std::function<std::string(const std::string& chosen)>;

struct FileDialogRequest {
  bool save = false;
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based
  std::string fileName;
  std::uint32_t flags = 0;
  QWidget* owner = nullptr;
  WrittenNameRule writtenName;  // empty: the chosen name itself
};

struct FileDialogAnswer {
  bool accepted = false;
  std::string fileName;
  int filterIndex = 1;
};

class FileDialogs : public Replaceable<FileDialogs> {
 public:
  virtual ~FileDialogs() = default;
  virtual FileDialogAnswer Run(const FileDialogRequest& request) = 0;

  static FileDialogs& Real();
};

class CommonDialog {
 public:
  int DialogFilterIndex = 1;
  std::string DialogFileName;
  std::uint32_t DialogFlags = 0;
  // Kept for the callers' own error path: Show* report a cancel by returning false.
  bool CancelRaisesError = false;
  std::string DialogFilter;
  QWidget* Owner = nullptr;
  // Save: the file that will be written for a chosen name (empty: that name). The answer
  // in DialogFileName stays the chosen name.
  WrittenNameRule WrittenName;

  // True when a file was chosen (DialogFileName and DialogFilterIndex then hold it);
  // on cancel DialogFileName is "" and Cancelled() is true.
  bool ShowOpenDialog() { return Show(false); }
  bool ShowSaveDialog() { return Show(true); }
  bool Cancelled() const { return cancelled_; }

 private:
  bool Show(bool save);
  bool cancelled_ = false;
};

}  // namespace shell
