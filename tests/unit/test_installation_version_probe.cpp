/*
 * Tests how the launcher reads the version an installed program reports. version_from_probe_output
 * accepts output only when the exit code is zero and the first whitespace-separated word starts
 * with a digit or a lowercase v. That v is stripped, and invalid bytes are decoded as replacement
 * characters. probe_installed_version runs a helper program and must give up when that program's
 * output never ends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installation/version_probe.hpp"
#include "platform/paths.hpp"

namespace zelto {
namespace {

TEST(VersionFromProbeOutput, TakesTheFirstWordWhenItLooksLikeAVersion) {
  struct Case {
    std::uint32_t exit_code;
    std::string out;
    std::optional<std::string> version;
  };
  // Rows: V1.4.0 and a leading program name are refused, a word of just v gives an empty version,
  // and any nonzero exit code refuses even a valid version.
  const Case cases[] = {
      {0, "0.2.3\n", "0.2.3"},
      {0, "v1.4.0 (build 77)\r\n", "1.4.0"},
      {0, "  \n\t1.2.0-beta extra", "1.2.0-beta"},
      {0, "vv2.0", "2.0"},
      {0, "v", ""},
      {0, "V1.4.0", std::nullopt},
      {0, "Zelto 1.4.0", std::nullopt},
      {0, "zelto 1.4.0", std::nullopt},
      {0, "", std::nullopt},
      {0, " \n ", std::nullopt},
      {1, "0.2.3", std::nullopt},
      {3221225477u, "0.2.3", std::nullopt},
      {0,
       "\xFF"
       "1.0",
       std::nullopt},                          // U+FFFD starts the word
      {0, "1.0\xFF rest", "1.0\xEF\xBF\xBD"},  // decoded with replacement
      {0,
       "\xE2\x80\x83"
       "3.1.4",
       "3.1.4"},  // an em space separates words too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_from_probe_output(c.exit_code, c.out), c.version) << c.out;
  }
}

TEST(ProbeInstalledVersion, AProgramThatFloodsItsAnswerGivesNone) {
  // noisy-writer answers "--version" with a version and then output without end.
  const std::string dir = ZELTO_TEST_HELPERS_DIR;
  const std::string exe = platform::join_path(dir, "noisy-writer.exe");
  // The helper is tried with the .exe suffix first and otherwise without it, so the same test
  // finds the built helper on each platform.
  const std::string program =
      platform::path_exists(exe) ? exe : platform::join_path(dir, "noisy-writer");
  EXPECT_EQ(probe_installed_version(program), std::nullopt);
}

}  // namespace
}  // namespace zelto
