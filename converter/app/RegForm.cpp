#include "converter/app/RegForm.h"

#include <QApplication>

#include "converter/app/frmFlashMsg.h"
#include "converter/app/frmMain.h"
#include "converter/common/Values.h"
#include "converter/common/WebSite.h"

namespace RegForm {

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

int Run(QApplication& app, const std::string& commandLine) {
  if (!commandLine.empty()) {
    if (commandLine == "uninstall") WebSite::OpenWebPage(3);
    return ExitCode;
  }
  if (!Values::FlashInstalled()) {
    frmFlashMsg notice;
    notice.exec();
  }
  frmMain main;
  main.show();
  app.exec();
  return ExitCode;
}

}  // namespace RegForm
