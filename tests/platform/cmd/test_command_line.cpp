// The command processor's quoting rules, both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cmd/CommandLine.h"

using cmd::QuoteArgument;
using cmd::SplitCommandLine;

namespace {

using Args = std::vector<std::string>;

// One command line and the words SplitCommandLine must return for it; an empty vector means the
// line holds no words at all.
struct SplitCase {
  const char* line;
  Args args;
};

TEST(SplitCommandLine, FollowsTheQuotingRules) {
  // Backslashes stay literal unless they come just before a quote. Two before a quote become one,
  // and the quote still opens or closes. Three become one backslash and a literal quote. A quoted
  // part may sit inside a word, an empty pair still makes an empty word, and an unclosed quote
  // runs to the end of the line.
  const SplitCase cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"regsvr32 /s a.dll", {"regsvr32", "/s", "a.dll"}},
      {"  regsvr32\t/s   a.dll  ", {"regsvr32", "/s", "a.dll"}},
      {"regsvr32 /s \"my file.dll\"", {"regsvr32", "/s", "my file.dll"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\" x", {"", "x"}},
      {"a\\b c\\\\d", {"a\\b", "c\\\\d"}},
      {"\"a\\\"b\" c", {"a\"b", "c"}},
      {"\"a\\\\\" c", {"a\\", "c"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"open to the end", {"open to the end"}},
      {"trailing\\", {"trailing\\"}},
  };
  // The line is streamed with the check, so a mismatch names its own case.
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(QuoteArgument, ComesBackWhole) {
  const char* names[] = {"plain.dll",  "with blanks.dll", "tab\there.ocx", "quote\"in.dll", "back\\slash.dll",
                         "ends in\\", "ends in\\\\",     "\\\"mixed\\\\\"", "",            "a&b|c>d%e%.dll"};
  for (const char* n : names) {
    // Quoting and then splitting must give each name back whole as the third word, including the
    // empty name and characters such as & | > %.
    EXPECT_EQ(SplitCommandLine("regsvr32 /s " + QuoteArgument(n)), (Args{"regsvr32", "/s", n})) << n;
  }
  // A trailing backslash is doubled so that the closing quote added after it still closes.
  EXPECT_EQ(QuoteArgument("my file.dll"), "\"my file.dll\"");
  EXPECT_EQ(QuoteArgument("a\"b"), "\"a\\\"b\"");
  EXPECT_EQ(QuoteArgument("a\\"), "\"a\\\\\"");
}

}  // namespace
