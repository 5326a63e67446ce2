// Prenthol: edits one picture and saves it as a single-image GIF file.
#include <QApplication>

#include "common/fonts/Fonts.h"
#include "gifeditor/app/RegForm2.h"
#include "platform/shell/CommandLine.h"

int main(int argc, char** argv) {
  const std::string picture = shell::CommandLineText(argc, argv);
  // The command line is a picture's path, never options of the window toolkit.
  static int qtArgc = 1;
  static char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  installFontSubstitutes();
  return RegForm2::Run(app, picture);
}
