/*
 * Splits a command line by reading each run of backslashes and deciding at the quote after it
 * whether that quote is literal or a delimiter.
 */
#include "platform/cmd/CommandLine.h"

namespace cmd {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // This is reached only after blanks are skipped, so trailing blanks add no argument.
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash and toggle quoting.
        if (slashes % 2) {
          arg += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        // If backslashes were read, the next character is left for the loop to check again, since
        // it may be a blank.
        if (slashes == 0) arg += line[i++];
      }
    }
    // A part made only of "" is pushed as an empty argument.
    args.push_back(std::move(arg));
  }
}

std::string QuoteArgument(std::string_view arg) {
  std::string out = "\"";
  std::size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote itself escaped.
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // Backslashes before the closing quote are doubled.
  out.append(2 * slashes, '\\');
  out += '"';
  return out;
}

}  // namespace cmd
