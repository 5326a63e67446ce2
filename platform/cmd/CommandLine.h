// The command processor's quoting rules: how a command line splits into arguments, and
// how to write an argument so that it comes back whole.
//
// Arguments are separated by spaces and tabs outside double quotes. A double quote opens
// or closes a quoted part and is not kept; inside a quoted part spaces and tabs belong to
// the argument. Backslashes stand for themselves unless a double quote follows them:
// then each pair gives one backslash, and an odd one left over makes the quote a literal
// character instead of a delimiter. An empty quoted part ("") is an empty argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cmd {

std::vector<std::string> SplitCommandLine(std::string_view line);

// `arg` in double quotes, with what the rules above need escaped: SplitCommandLine of the
// result is exactly {arg}.
std::string QuoteArgument(std::string_view arg);

}  // namespace cmd
