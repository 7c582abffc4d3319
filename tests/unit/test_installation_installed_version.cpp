/*
 * Tests settle_installed_version, which picks the installed version from the stored text and the
 * program's own answer and says what to write back, if anything.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installation/installed_version.hpp"

namespace zelto {
namespace {

// An answer, even an empty one, wins and is stored only when it differs byte for byte from the
// stored text; without an answer the stored text stays as is, blanks included, unless it is empty
// or only white space, in which case 0.2.3 is used and stored.
TEST(SettleInstalledVersion, TheProgramsAnswerWinsThenTheStoredTextThenTheLaunchersOwn) {
  struct Case {
    std::string stored;
    std::optional<std::string> answer;
    std::string installed;
    std::optional<std::string> to_store;
  };
  const Case cases[] = {
      {"0.2.3", "0.2.3", "0.2.3", std::nullopt},
      {"0.2.3", "1.4.0", "1.4.0", "1.4.0"},
      {"", "1.4.0", "1.4.0", "1.4.0"},
      {"1.4.0 ", "1.4.0", "1.4.0", "1.4.0"},  // compared byte for byte
      {"0.2.3", "", "", ""},
      {"", "", "", std::nullopt},
      {"1.1.0", std::nullopt, "1.1.0", std::nullopt},
      {" 1.2.0 ", std::nullopt, " 1.2.0 ", std::nullopt},  // kept with its blanks
      {"", std::nullopt, "0.2.3", "0.2.3"},
      {" \t", std::nullopt, "0.2.3", "0.2.3"},
  };
  for (const auto& c : cases) {
    const VersionSettlement settled = settle_installed_version(c.stored, c.answer);
    EXPECT_EQ(settled.installed_version, c.installed) << "stored \"" << c.stored << "\"";
    EXPECT_EQ(settled.to_store, c.to_store) << "stored \"" << c.stored << "\"";
  }
}

}  // namespace
}  // namespace zelto
