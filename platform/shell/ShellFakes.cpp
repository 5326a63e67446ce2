/*
 * Test doubles for the shell services: each desktop call is appended to its list and answers the
 * shared result, message boxes are only recorded, and file dialogs log every request and answer
 * from a queue.
 */
#include "platform/shell/ShellFakes.h"

namespace shell {

bool RecordingDesktop::OpenUrl(const std::string& url) {
  urls.push_back(url);
  return result;
}

bool RecordingDesktop::OpenFile(const std::string& path) {
  files.push_back(path);
  return result;
}

bool RecordingDesktop::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  programs.push_back({program, arguments});
  return result;
}

void RecordingMessageBoxes::Show(const std::string& text, MsgIcon icon, const std::string& title) {
  shown.push_back({text, icon, title});
}

FileDialogAnswer ScriptedFileDialogs::Run(const FileDialogRequest& request) {
  requests.push_back(request);
  // An empty queue answers with a default FileDialogAnswer, which reads as a cancel.
  if (answers.empty()) return {};
  FileDialogAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace shell
