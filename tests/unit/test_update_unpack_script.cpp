#include <gtest/gtest.h>

#include <string>

#include "update/install/unpack.hpp"

namespace zelto {
namespace {

TEST(PowerShellLiteral, DoublesEverySingleQuoteCharacter) {
  const struct {
    const char* text;
    const char* literal;
  } cases[] = {
      {"", "''"},
      {R"(C:\Users\Test User\AppData\Local\Temp)", R"('C:\Users\Test User\AppData\Local\Temp')"},
      {R"(C:\Users\O'Brien\Temp)", R"('C:\Users\O''Brien\Temp')"},
      {"''", "''''''"},
      // U+2018 to U+201B are quotes to PowerShell as well.
      {"a\u2018b\u2019c\u201Ad\u201Be", "'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'"},
      // Neighbours of that range and double quotes are plain text.
      {"\u2017\u201C\"$x`", "'\u2017\u201C\"$x`'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(powershell_literal(c.text), c.literal) << c.text;
  }
}

TEST(PowerShellWildcardEscape, MakesEveryWildcardCharacterAndTheEscapeLiteral) {
  const struct {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"", ""},
      {R"(C:\Users\Test User\AppData\Local\Temp)", R"(C:\Users\Test User\AppData\Local\Temp)"},
      {R"(C:\Users\Lan [IT]\AppData)", R"(C:\Users\Lan `[IT`]\AppData)"},
      {"[]*?", "`[`]`*`?"},
      {"a`b", "a``b"},
      {"]]x[[", "`]`]x`[`["},
      // Quotes and other characters the shell might treat specially stay as they are.
      {"O'Neil $x {y} (z) \u2019", "O'Neil $x {y} (z) \u2019"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(powershell_wildcard_escape(c.text), c.pattern) << c.text;
  }
}

TEST(PowerShellLiteral, ExpandArchiveScriptQuotesBothPaths) {
  EXPECT_EQ(
      expand_archive_script(R"(C:\Temp\O'Neil x\zelto_update_stage\zelto-windows.zip)",
                            "C:\\Temp\\O\u2019Neil x\\zelto_update_stage\\extracted"),
      R"(Expand-Archive -LiteralPath 'C:\Temp\O''Neil x\zelto_update_stage\zelto-windows.zip')"
      " -DestinationPath 'C:\\Temp\\O\u2019\u2019Neil x\\zelto_update_stage\\extracted' -Force");
}

TEST(PowerShellLiteral, OnlyTheDestinationIsWrittenAsAWildcardPattern) {
  // A profile named with brackets, a backtick and an apostrophe: the archive
  // path is literal, the destination escaped for the pattern and then quoted.
  EXPECT_EQ(
      expand_archive_script(R"(C:\Users\Lan [IT] O'Neil`s\Temp\zelto_update_stage\z.zip)",
                            R"(C:\Users\Lan [IT] O'Neil`s\Temp\zelto_update_stage\extracted)"),
      R"(Expand-Archive -LiteralPath 'C:\Users\Lan [IT] O''Neil`s\Temp\zelto_update_stage\z.zip')"
      R"( -DestinationPath 'C:\Users\Lan `[IT`] O''Neil``s\Temp\zelto_update_stage\extracted')"
      " -Force");
}

}  // namespace
}  // namespace zelto
