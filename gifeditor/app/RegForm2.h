// The editor's start-up: the picture named on the command line, then the editor window.
#pragma once

#include <memory>
#include <string>

class QApplication;
class frmMain;

namespace RegForm2 {

// Loads the editor window, adopts the picture at StartupPicturePath (the whole command
// line, unchanged; empty: none) and shows the window. A picture that cannot be read is
// reported ("Can not read this file.") and the window starts empty.
std::unique_ptr<frmMain> Start(const std::string& StartupPicturePath);

// Start, then the event loop until the window closes; the program's exit code.
int Run(QApplication& app, const std::string& StartupPicturePath);

}  // namespace RegForm2
