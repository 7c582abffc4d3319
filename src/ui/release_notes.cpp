/*
 * Turns a release's text into what the notes area shows. clean_release_notes trims each line,
 * drops whole lines that match boilerplate after lowercasing, strips heading marks and bullets,
 * and puts a single "• " back in front of what is left. notes_text joins those lines, or falls
 * back to a built-in text when there is no release or nothing survived. release_date_text reorders
 * the dash-separated parts of a timestamp's date.
 */
#include "ui/release_notes.hpp"

#include <array>
#include <utility>

#include "common/text.hpp"

namespace zelto {

namespace {

// `lower` must already be lowercased, so every match ignores case. A prefix counts only at the
// start of the line, a fragment anywhere in it, and either drops the line whole.
bool is_boilerplate(std::string_view lower) {
  static constexpr std::array<std::string_view, 2> prefixes = {"### downloads", "## zelto "};
  static constexpr std::array<std::string_view, 7> fragments = {
      "sha256sums",  "zelto-windows-x64.zip",     "zelto-macos-universal",       "zelto-linux-x64",
      "github.com/", "managed automatically for", "official binary distribution"};
  for (std::string_view prefix : prefixes) {
    if (text::starts_with(lower, prefix)) return true;
  }
  for (std::string_view fragment : fragments) {
    if (text::contains(lower, fragment)) return true;
  }
  return false;
}

std::string_view strip_leading(std::string_view s, std::string_view marker) {
  while (text::starts_with(s, marker)) s.remove_prefix(marker.size());
  return s;
}

// Removes every leading "*", "-" and "•", in any mix.
std::string_view strip_bullets(std::string_view s) {
  static constexpr std::string_view bullet = "\xE2\x80\xA2";
  for (;;) {
    if (!s.empty() && (s.front() == '*' || s.front() == '-')) {
      s.remove_prefix(1);
    } else if (text::starts_with(s, bullet)) {
      s.remove_prefix(bullet.size());
    } else {
      return s;
    }
  }
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> clean_release_notes(std::string_view body) {
  std::vector<std::string> kept;
  for (std::string_view raw : text::split_lines(body)) {
    std::string_view line = text::trim(raw);
    if (line.empty()) continue;
    // Boilerplate is tested before the "#" marks are stripped, because the heading prefixes
    // include those marks.
    if (is_boilerplate(text::ascii_lower(line))) continue;
    line = text::trim(strip_leading(line, "#"));
    // For example, "## - Fixed crash" becomes "- Fixed crash" after the marks go, then "Fixed
    // crash", and is kept as "• Fixed crash".
    line = text::trim(strip_bullets(line));
    // A line made only of marks, such as "###" or "---", is empty by now and is dropped.
    if (line.empty()) continue;
    std::string shown = "• ";
    shown += line;
    kept.push_back(std::move(shown));
  }
  return kept;
}

std::string notes_text(const std::optional<GitHubRelease>& release) {
  if (!release) {
    return "Không có kết nối Internet để tải thông tin bản cập nhật.\n"
           "Vui lòng kiểm tra lại mạng và thử lại.";
  }
  const std::vector<std::string> lines = clean_release_notes(release->body);
  // The built-in text appears only when the body had no line left after cleaning, including when
  // the body is empty.
  if (!lines.empty()) return join_lines(lines);
  return "• Phiên bản " + release->tag_name +
         " tối ưu hiệu năng xử lý, bộ nhớ đệm và độ ổn định.\n"
         "• Cập nhật biểu tượng logo Zelto mới chuẩn cho Windows, macOS và Linux.\n"
         "• Tự động kiểm tra và cập nhật phiên bản mới nhanh chóng.";
}

std::string release_date_text(std::string_view published_at) {
  // Without a "T", find gives npos and the whole string is the date.
  const std::string_view date = published_at.substr(0, published_at.find('T'));
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dash = date.find('-', start);
    // For the last part, npos as the length takes the rest of the date. "a-b-c" splits into "a",
    // "b", "c" and is shown as "c/b/a".
    parts.push_back(date.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  // An empty date gives one empty part, so it comes back empty; "a-b" comes back unchanged.
  if (parts.size() != 3) return std::string(date);
  return std::string(parts[2]) + "/" + std::string(parts[1]) + "/" + std::string(parts[0]);
}

}  // namespace zelto
