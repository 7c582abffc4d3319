#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/quoting.hpp"

namespace zelto::platform {
namespace {

TEST(QuoteArgument, FollowsTheCRuntimeRules) {
  struct Case {
    std::string arg;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"C:\\Users\\Test User\\Temp", "\"C:\\Users\\Test User\\Temp\""},
      // Backslashes not before a quote are literal.
      {"C:\\dir\\file", "C:\\dir\\file"},
      {"trailing\\", "trailing\\"},
      // ... except at the end of a quoted argument, before the closing quote.
      {"C:\\Test User\\", "\"C:\\Test User\\\\\""},
      {"a b\\\\", "\"a b\\\\\\\\\""},
      // A quote is escaped; the backslashes before it are doubled.
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "a\\\\\\\"b"},
      {"\"", "\\\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
      // No shell is involved: these are plain characters.
      {"%PATH%&|<>^", "%PATH%&|<>^"},
      {"User-Agent: Zelto-Launcher", "\"User-Agent: Zelto-Launcher\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_argument(c.arg), c.quoted) << "argument: " << c.arg;
}

TEST(BuildCommandLine, QuotesTheProgramAndSeparatesArgumentsWithOneBlank) {
  EXPECT_EQ(build_command_line("curl.exe", {}), "\"curl.exe\"");
  EXPECT_EQ(build_command_line("C:\\Program Files\\Zelto\\zelto.exe", {"--version"}),
            "\"C:\\Program Files\\Zelto\\zelto.exe\" --version");
  EXPECT_EQ(build_command_line("certutil", {"-hashfile", "C:\\a b\\p.zip", "SHA256", ""}),
            "\"certutil\" -hashfile \"C:\\a b\\p.zip\" SHA256 \"\"");
}

}  // namespace
}  // namespace zelto::platform
