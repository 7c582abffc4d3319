/*
 * Turns the installed flag, the installed version, the optional release and the busy flag into the
 * update screen's texts, button states, fill colour and sizes, with no toolkit calls. Version
 * labels go through bare_version, and a missing release reads as "Mới" in both the header and the
 * button checks.
 */
#include "ui/screen_model.hpp"

#include <algorithm>
#include <string_view>

#include "installation/version.hpp"

namespace zelto {

namespace {

// Appends instead of `"literal" + std::string&&`, which GCC 12 misreads as
// an overlapping copy (-Wrestrict).
std::string concat(std::string_view head, std::string_view tail) {
  std::string out(head);
  out += tail;
  return out;
}

}  // namespace

std::string new_version_text(const std::optional<GitHubRelease>& release) {
  if (!release) return "Mới";
  return concat("v", bare_version(release->tag_name));
}

HeaderText header_text(bool program_installed, const std::string& installed_version,
                       const std::optional<GitHubRelease>& release) {
  HeaderText header;
  if (!program_installed) {
    header.title = "Cài đặt Zelto";
    header.latest_line = concat("Phiên bản mới nhất sẵn sàng: ", new_version_text(release));
  } else {
    header.title = "Có bản cập nhật mới cho Zelto";
    header.current_version = concat("Phiên bản hiện tại: v", bare_version(installed_version));
    header.new_version = concat("Mới: ", new_version_text(release));
  }
  return header;
}

ButtonRow button_row(bool program_installed, const std::optional<GitHubRelease>& release,
                     bool busy) {
  ButtonRow row;
  row.show_launch = program_installed;
  row.launch_enabled = !busy;
  // Busy wins over every other case, so even an installed program with a release shows "Đang cập
  // nhật...".
  if (busy) {
    row.update_label = "Đang cập nhật...";
  } else if (!program_installed) {
    row.update_label = "Update & Cài đặt";
  } else if (!release) {
    row.update_label = "Update";
  } else {
    row.update_label = concat("Update  v", bare_version(release->tag_name));
  }
  // Update needs a release and no running job; when it is disabled, the fill switches to the
  // darker brown.
  row.update_enabled = release.has_value() && !busy;
  row.update_fill = row.update_enabled ? Rgb{247, 147, 30} : Rgb{120, 85, 45};
  return row;
}

StatusBlock status_block(bool busy, const std::optional<std::string>& error,
                         const std::string& status) {
  // Busy shows progress even if an error is set; otherwise an error hides any status text, and
  // status text left over after the job still shows the progress block.
  if (busy) return StatusBlock::progress;
  if (error) return StatusBlock::error;
  if (!status.empty()) return StatusBlock::progress;
  return StatusBlock::none;
}

float launch_button_width(float row_width) {
  // For example, row_width 400 gives 0.44 * 386 = 169.84; below about 377.6 the 160 floor holds.
  return std::max(160.0f, 0.44f * (row_width - 14.0f));
}

float update_button_width(float width_left) {
  return std::max(180.0f, width_left);
}

float notes_height(float available, StatusBlock block) {
  // With a status block, for example available 300 gives 300 - 108 = 192; the result never drops
  // below 120.
  const float reserve = block == StatusBlock::none ? 68.0f : 108.0f;
  return std::max(120.0f, available - reserve);
}

}  // namespace zelto
