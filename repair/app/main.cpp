// Repair: registers the program folder's components again ("/s": silently).
#include <QApplication>
#include <string>

#include "platform/shell/CommandLine.h"
#include "platform/shell/Folders.h"
#include "repair/app/RegForm.h"

int main(int argc, char** argv) {
  const std::string commandLine = shell::CommandLineText(argc, argv);
  QApplication app(argc, argv);
  return RegForm::Run(app, commandLine, shell::ProgramFolder());
}
