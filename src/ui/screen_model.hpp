#pragma once

#include <optional>
#include <string>

#include "release/github_release.hpp"

// What the update screen shows, as plain values computed from the
// application's fields; the drawing code only places them.
namespace zelto {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "v" + the bare tag of the release, or "Mới" without a release.
std::string new_version_text(const std::optional<GitHubRelease>& release);

struct HeaderText {
  std::string title;
  // Nothing installed: the single line under the title.
  std::optional<std::string> latest_line;
  // Something installed: the row "current", arrow, "new".
  std::optional<std::string> current_version;
  std::optional<std::string> new_version;
};

HeaderText header_text(bool program_installed, const std::string& installed_version,
                       const std::optional<GitHubRelease>& release);

struct ButtonRow {
  bool show_launch = false;
  bool launch_enabled = false;
  std::string update_label;
  bool update_enabled = false;
  Rgb update_fill;
};

ButtonRow button_row(bool program_installed, const std::optional<GitHubRelease>& release,
                     bool busy);

// What sits between the notes frame and the buttons.
enum class StatusBlock { none, progress, error };

StatusBlock status_block(bool busy, const std::optional<std::string>& error,
                         const std::string& status);

// Widths and heights in points.
float launch_button_width(float row_width);
float update_button_width(float width_left);
// The notes frame's height from the height still available above the status
// block and the buttons.
float notes_height(float available, StatusBlock block);

}  // namespace zelto
