// Repair: registers the program folder's components again ("/s": silently).
#include <QApplication>
#include <string>

#include "platform/shell/Folders.h"
#include "repair/app/RegForm.h"

int main(int argc, char** argv) {
  // The command line as one text, as the switch test reads it.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  QApplication app(argc, argv);
  return RegForm::Run(app, commandLine, shell::ProgramFolder());
}
