// The command line as the programs read it: one text, not a list of arguments.
#pragma once

#include <string>

namespace shell {

// The arguments after the program's name, joined by single blanks and otherwise as they
// came (no quotes are removed).
std::string CommandLineText(int argc, char** argv);

}  // namespace shell
