// Tamberlo: turns video clips into animated GIF files.
#include <QApplication>

#include "converter/app/RegForm.h"
#include "common/fonts/Fonts.h"
#include "platform/shell/MessageBoxes.h"

int main(int argc, char** argv) {
  const std::string commandLine = RegForm::CommandLineText(argc, argv);
  QApplication app(argc, argv);
  installFontSubstitutes();
  shell::SetProgramTitle("Kestrava");
  return RegForm::Run(app, commandLine);
}
