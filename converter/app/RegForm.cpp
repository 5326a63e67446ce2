#include "converter/app/RegForm.h"

#include <QApplication>

#include "converter/app/frmFlashMsg.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/common/WebSite.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/EndSignals.h"
#include "platform/shell/Folders.h"

namespace RegForm {

std::string CommandLineText(int argc, char** argv) { return shell::CommandLineText(argc, argv); }

int Run(QApplication& app, const std::string& commandLine) {
  if (!commandLine.empty()) {
    if (commandLine == "uninstall") WebSite::OpenWebPage(3);
    return ExitCode;
  }
  shell::RemoveStaleTempFolders();
  // A signal to end leaves every event loop; the window then unloads as a close does. One
  // that comes through events run outside a loop (a window being built) leaves none, so
  // the next loop is not entered at all.
  shell::EndSignals ending([&app] { app.exit(ExitCode); });
  if (!Values::FlashInstalled() && !ending.Received()) {
    frmFlashMsg notice;
    notice.exec();
  }
  if (ending.Received()) return ExitCode;
  frmMain main;
  main.show();
  if (!ending.Received()) app.exec();
  main.EndProgram();
  return ExitCode;
}

}  // namespace RegForm
