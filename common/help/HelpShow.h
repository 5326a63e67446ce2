// HelpShow: the help file "Help.chm" of the program folder, opened by the desktop.
#pragma once

#include <string>

namespace HelpShow {

std::string HelpFilePath();
// Errors are ignored: a missing file or viewer shows nothing from the program.
void ShowHelp();

}  // namespace HelpShow
