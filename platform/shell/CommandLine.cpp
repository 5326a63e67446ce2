/*
 * Joins the arguments after argv[0] with single blanks; an argc of 1 or less gives an empty text.
 */
#include "platform/shell/CommandLine.h"

namespace shell {

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace shell
