/*
 * Joins the program folder with the help file's name and hands that path to the desktop's file
 * opener.
 */
#include "common/help/HelpShow.h"

#include "platform/shell/Desktop.h"
#include "platform/shell/Folders.h"

namespace HelpShow {

std::string HelpFilePath() { return shell::ProgramFolder() + "/Help.chm"; }

void ShowHelp() { shell::Desktop::Current().OpenFile(HelpFilePath()); }

}  // namespace HelpShow
