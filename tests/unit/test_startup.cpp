/*
 * Checks startup helpers: finding the preview option among arguments, reading a version from a
 * program's output, settling which installed version to use and store, and building the sample
 * release. All are pure functions of their inputs except probe_installed_version, which runs the
 * program it is given.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/preview_option.hpp"
#include "main/sample_release.hpp"
#include "platform/paths.hpp"
#include "startup/installed_version.hpp"
#include "startup/version_probe.hpp"

namespace zelto {
namespace {

// Only the exact strings --preview or --preview-ui count, at any position. A case change, a single
// dash, a value after =, or a leading blank does not count.
TEST(IsPreview, EitherOptionAnywhereExactlyAsWritten) {
  struct Case {
    std::vector<std::string> args;
    bool preview;
  };
  const Case cases[] = {
      {{}, false},
      {{"--preview-ui"}, true},
      {{"--preview"}, true},
      {{"x", "--log", "--preview"}, true},
      {{"--preview", "--preview-ui"}, true},
      {{"--Preview"}, false},
      {{"-preview"}, false},
      {{"--preview=1"}, false},
      {{"--preview-ui=yes"}, false},
      {{" --preview"}, false},
      {{"--PREVIEW-UI", "preview"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_preview(c.args), c.preview) << ::testing::PrintToString(c.args);
  }
}

// A non-zero exit gives none. Otherwise, invalid bytes are decoded as U+FFFD and the first word
// after any Unicode blanks is taken. Once its leading lowercase v letters are removed, the word
// must start with a digit or be empty, so "vv2.0" gives "2.0", "v" gives "", and "V1.4.0" gives
// none.
TEST(VersionFromProbeOutput, TakesTheFirstWordWhenItLooksLikeAVersion) {
  struct Case {
    std::uint32_t exit_code;
    std::string out;
    std::optional<std::string> version;
  };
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

// The probe must bound what it reads, so a program that never stops writing yields no version.
TEST(ProbeInstalledVersion, AProgramThatFloodsItsAnswerGivesNone) {
  // noisy-writer answers "--version" with a version and then output without end.
  const std::string dir = ZELTO_TEST_HELPERS_DIR;
  const std::string exe = platform::join_path(dir, "noisy-writer.exe");
  const std::string program =
      platform::path_exists(exe) ? exe : platform::join_path(dir, "noisy-writer");
  EXPECT_EQ(probe_installed_version(program), std::nullopt);
}

// An answer from the program wins even when empty, and it is stored only when it differs byte for
// byte from the stored text. With no answer, stored text that has a non-blank character is kept as
// is, and blank text falls back to 0.2.3, which is then stored.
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

// The installed version is trimmed and its leading v or V letters removed before one v is put
// back, so " v1.0.0 " reads v1.0.0, "VV0.2.3" reads v0.2.3, and "" leaves just v.
TEST(SampleRelease, OffersV024WithThreeNoteLinesNamingTheInstalledVersion) {
  const GitHubRelease release = sample_release(" v1.0.0 ");
  EXPECT_EQ(release.tag_name, "v0.2.4");
  EXPECT_EQ(release.published_at, "2026-11-28T07:30:00Z");
  EXPECT_TRUE(release.assets.empty());
  EXPECT_EQ(release.body,
            "- Tối ưu bộ nhớ đệm playback SSD giúp phát mượt hơn mà không tốn nhiều RAM.\n"
            "- Hỗ trợ nhận diện và cập nhật logo Zelto mới cho Windows, macOS và Linux.\n"
            "- Cải thiện giao diện cập nhật gọn gàng, hỗ trợ tiếng Việt đầy đủ (nâng cấp từ "
            "v1.0.0).");
  EXPECT_TRUE(sample_release("").body.ends_with("(nâng cấp từ v)."));
  EXPECT_TRUE(sample_release("VV0.2.3").body.ends_with("(nâng cấp từ v0.2.3)."));
}

}  // namespace
}  // namespace zelto
