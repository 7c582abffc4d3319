/*
 * Checks the pure functions that turn the launcher's fields into screen content: header texts,
 * button labels, enabled states and fills, button widths, which status block shows, and the notes
 * area height. Each function is called directly, with no frame drawn.
 */
#include <gtest/gtest.h>

#include "ui/screen_model.hpp"

namespace zelto {
namespace {

// Only the tag is set, which is all these cases need from a release.
GitHubRelease release_tagged(std::string tag) {
  GitHubRelease r;
  r.tag_name = std::move(tag);
  return r;
}

// The first four fields are inputs; the rest are expected values. latest_line is set only for a
// first install, current and new version only when installed.
struct HeaderCase {
  bool installed;
  std::string installed_version;
  std::optional<GitHubRelease> release;
  bool busy;
  // Expected
  std::string title;
  std::optional<std::string> latest_line;
  std::optional<std::string> current_version;
  std::optional<std::string> new_version;
  bool show_launch;
  std::string update_label;
  bool update_enabled;
  Rgb update_fill;
};

TEST(ScreenModel, HeaderAndButtonsFollowTheFields) {
  // Orange is the fill of an available update button; the darker fill goes with every disabled
  // case.
  const Rgb orange{247, 147, 30};
  const Rgb dark{120, 85, 45};
  // Installed "0.2.3" and "v0.2.3" both show as "v0.2.3", the tag " V1.0 " shows trimmed as
  // "v1.0", and a missing release shows "Mới" in place of a version.
  const std::vector<HeaderCase> cases = {
      {false, "0.2.3", release_tagged("v0.2.4"), false, "Cài đặt Zelto",
       "Phiên bản mới nhất sẵn sàng: v0.2.4", std::nullopt, std::nullopt, false, "Update & Cài đặt",
       true, orange},
      {true, "0.2.3", release_tagged("v0.2.4"), false, "Có bản cập nhật mới cho Zelto",
       std::nullopt, "Phiên bản hiện tại: v0.2.3", "Mới: v0.2.4", true, "Update  v0.2.4", true,
       orange},
      {true, "v0.2.3", release_tagged("v0.2.4"), false, "Có bản cập nhật mới cho Zelto",
       std::nullopt, "Phiên bản hiện tại: v0.2.3", "Mới: v0.2.4", true, "Update  v0.2.4", true,
       orange},
      {true, "0.2.3", std::nullopt, false, "Có bản cập nhật mới cho Zelto", std::nullopt,
       "Phiên bản hiện tại: v0.2.3", "Mới: Mới", true, "Update", false, dark},
      // Nothing installed and offline: the first-install label, disabled.
      {false, "0.2.3", std::nullopt, false, "Cài đặt Zelto", "Phiên bản mới nhất sẵn sàng: Mới",
       std::nullopt, std::nullopt, false, "Update & Cài đặt", false, dark},
      // A tag with blanks and a capital V.
      {true, "0.2.3", release_tagged(" V1.0 "), false, "Có bản cập nhật mới cho Zelto",
       std::nullopt, "Phiên bản hiện tại: v0.2.3", "Mới: v1.0", true, "Update  v1.0", true, orange},
      // Busy wins over every other label and disables the update button.
      {true, "0.2.3", release_tagged("v0.2.4"), true, "Có bản cập nhật mới cho Zelto", std::nullopt,
       "Phiên bản hiện tại: v0.2.3", "Mới: v0.2.4", true, "Đang cập nhật...", false, dark},
      {false, "", release_tagged("v0.2.4"), true, "Cài đặt Zelto",
       "Phiên bản mới nhất sẵn sàng: v0.2.4", std::nullopt, std::nullopt, false, "Đang cập nhật...",
       false, dark},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.update_label + " / " + c.installed_version);
    const HeaderText header = header_text(c.installed, c.installed_version, c.release);
    EXPECT_EQ(header.title, c.title);
    EXPECT_EQ(header.latest_line, c.latest_line);
    EXPECT_EQ(header.current_version, c.current_version);
    EXPECT_EQ(header.new_version, c.new_version);

    const ButtonRow row = button_row(c.installed, c.release, c.busy);
    EXPECT_EQ(row.show_launch, c.show_launch);
    // Launch is enabled exactly when not busy, in every case.
    EXPECT_EQ(row.launch_enabled, !c.busy);
    EXPECT_EQ(row.update_label, c.update_label);
    EXPECT_EQ(row.update_enabled, c.update_enabled);
    EXPECT_EQ(row.update_fill, c.update_fill);
  }
}

TEST(ScreenModel, ButtonWidths) {
  // The expected values agree with 0.44 × (width − 14) and a floor of 160: 400 gives 0.44 × 386 =
  // 169.84, while 300 gives 125.84, raised to 160.
  EXPECT_NEAR(launch_button_width(400.0f), 169.84f, 1e-3f);
  EXPECT_FLOAT_EQ(launch_button_width(300.0f), 160.0f);
  EXPECT_FLOAT_EQ(launch_button_width(0.0f), 160.0f);
  EXPECT_FLOAT_EQ(update_button_width(250.0f), 250.0f);
  // A floor of 180: 120 is raised to 180, and 250 is kept.
  EXPECT_FLOAT_EQ(update_button_width(120.0f), 180.0f);
}

TEST(ScreenModel, StatusBlockAndNotesHeight) {
  // Busy shows progress even with an error; otherwise an error shows; otherwise progress appears
  // only for a non-empty status.
  EXPECT_EQ(status_block(true, std::string("e"), "s"), StatusBlock::progress);
  EXPECT_EQ(status_block(false, std::string("e"), "s"), StatusBlock::error);
  EXPECT_EQ(status_block(false, std::nullopt, "s"), StatusBlock::progress);
  EXPECT_EQ(status_block(false, std::nullopt, ""), StatusBlock::none);

  // At 300 the notes lose 68 with no block and 108 with either block; at 150 both give 120, which
  // acts as a floor.
  EXPECT_FLOAT_EQ(notes_height(300.0f, StatusBlock::none), 232.0f);
  EXPECT_FLOAT_EQ(notes_height(300.0f, StatusBlock::progress), 192.0f);
  EXPECT_FLOAT_EQ(notes_height(300.0f, StatusBlock::error), 192.0f);
  EXPECT_FLOAT_EQ(notes_height(150.0f, StatusBlock::progress), 120.0f);
  EXPECT_FLOAT_EQ(notes_height(150.0f, StatusBlock::none), 120.0f);
}

}  // namespace
}  // namespace zelto
