// The start-up: the command line, the SWF player notice, then the main window.
#pragma once

#include <string>

class QApplication;

namespace RegForm {

// The arguments after the program's name as one text.
std::string CommandLineText(int argc, char** argv);

// Runs the program; returns its exit code. Any command-line text ends it at once with 5
// ("uninstall" opens the uninstall page first); so does the end of a normal run, and of
// one ended by SIGTERM, SIGINT or SIGHUP. A normal start first removes the temporary
// folders that ended instances left behind.
int Run(QApplication& app, const std::string& commandLine);

inline constexpr int ExitCode = 5;

}  // namespace RegForm
