/*
 * Checks release note cleaning, the notes text built from a release, and the release date text.
 * Each single line is run alone through clean_release_notes and either kept as one bullet line or
 * dropped. A whole body shows the kept lines in order, with carriage returns removed. notes_text
 * falls back to fixed lines that include the tag as received when no body line survives, and it
 * gives a no-connection text when there is no release.
 */
#include <gtest/gtest.h>

#include "ui/release_notes.hpp"

namespace zelto {
namespace {

TEST(CleanReleaseNotes, EachLineKeptOrDropped) {
  struct Case {
    std::string line;
    std::optional<std::string> shown;
  };
  // Headings and list markers become one bullet, and a bare heading or marker with no text after
  // it is dropped; some headings and download-like lines are dropped too, and spacing decides
  // cases such as the heading written without a space, which is kept.
  const std::vector<Case> cases = {
      {"## Zelto v0.2.4", std::nullopt},
      {"", std::nullopt},
      {"   \t ", std::nullopt},
      {"### What's new", "• What's new"},
      {"- Faster start", "• Faster start"},
      {"* Fix crash", "• Fix crash"},
      {"### Downloads", std::nullopt},
      {"- zelto-windows-x64.zip", std::nullopt},
      {"SHA256SUMS.txt", std::nullopt},
      {"## Zelto", "• Zelto"},
      {"###Downloads", "• Downloads"},
      {"### Downloads and mirrors", std::nullopt},
      {"- - item", "• - item"},
      {"##", std::nullopt},
      {"• already a bullet", "• already a bullet"},
      {"Managed Automatically For Windows", std::nullopt},
      {"Get it from https://GitHub.com/pellam27/Zelto-Releases", std::nullopt},
      {"github.com without a slash", "• github.com without a slash"},
      {"Zelto-macOS-Universal.dmg", std::nullopt},
      {"zelto-linux-x64.tar.gz", std::nullopt},
      {"The official binary distribution of Zelto", std::nullopt},
      {"*-•*mixed markers", "• mixed markers"},
      {"  ## - Indented heading  ", "• Indented heading"},
      {"\xC2\xA0- Non-breaking space before", "• Non-breaking space before"},
      {"-", std::nullopt},
  };
  // Each case is its own input, so a line is judged without the lines around it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto kept = clean_release_notes(c.line);
    if (c.shown) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0], *c.shown);
    } else {
      EXPECT_TRUE(kept.empty());
    }
  }
}

TEST(CleanReleaseNotes, WholeBodyKeepsOrderAndDropsCarriageReturns) {
  const std::string body =
      "## Zelto v0.2.4\r\n\r\n### What's new\r\n- Faster start\r\n* Fix crash\r\n"
      "### Downloads\r\n- zelto-windows-x64.zip\r\nSHA256SUMS.txt";
  const std::vector<std::string> expected = {"• What's new", "• Faster start", "• Fix crash"};
  EXPECT_EQ(clean_release_notes(body), expected);

  GitHubRelease release;
  release.tag_name = "v0.2.4";
  release.body = body;
  EXPECT_EQ(notes_text(release), "• What's new\n• Faster start\n• Fix crash");
}

TEST(NotesText, FallbackAndNoConnection) {
  GitHubRelease release;
  // The leading space is kept, which gives the double space in the fallback's first line.
  release.tag_name = " v0.2.4";  // shown exactly as received
  const std::string fallback =
      "• Phiên bản  v0.2.4 tối ưu hiệu năng xử lý, bộ nhớ đệm và độ ổn định.\n"
      "• Cập nhật biểu tượng logo Zelto mới chuẩn cho Windows, macOS và Linux.\n"
      "• Tự động kiểm tra và cập nhật phiên bản mới nhanh chóng.";
  EXPECT_EQ(notes_text(release), fallback);
  // A body whose every line is dropped gets the same fallback as no body at all.
  release.body = "### Downloads\n- zelto-windows-x64.zip\n";
  EXPECT_EQ(notes_text(release), fallback);

  EXPECT_EQ(notes_text(std::nullopt),
            "Không có kết nối Internet để tải thông tin bản cập nhật.\n"
            "Vui lòng kiểm tra lại mạng và thử lại.");
}

// A date and time, or a date alone, split by dashes, is shown as day/month/year; any other shape
// comes back unchanged, and the letters case shows the split depends on shape, not on digits.
TEST(ReleaseDateText, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2026-11-28T07:30:00Z", "28/11/2026"},
      {"2026-11-28", "28/11/2026"},
      {"28.11.2026", "28.11.2026"},
      {"2026-11", "2026-11"},
      {"2026-11-28-01", "2026-11-28-01"},
      {"a-b-cTd-e", "c/b/a"},
      {"--", "//"},
      {"", ""},
  };
  for (const auto& [input, shown] : cases) {
    EXPECT_EQ(release_date_text(input), shown) << input;
  }
}

}  // namespace
}  // namespace zelto
