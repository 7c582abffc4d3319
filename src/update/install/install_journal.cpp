/*
 * Turns an InstallJournal into text and back, in two formats: the earlier one with two lines per
 * file, and the newer one with a run name, a file count, four lines per file and then leftovers.
 * install_journal_text refuses any value the text could not carry. parse_install_journal splits
 * the text into lines, checks the state line, then hands off to parse_earlier or parse_with_run by
 * the first line. The last two functions give where the journal lives now and where earlier
 * launchers kept it.
 */
#include "update/install/install_journal.hpp"

#include <charconv>

#include "platform/paths.hpp"
#include "startup/install_paths.hpp"

namespace zelto {
namespace {

constexpr std::string_view format_line_1 = "zelto-install-journal 1";
constexpr std::string_view format_line_2 = "zelto-install-journal 2";
constexpr std::string_view moving = "moving";
constexpr std::string_view committed = "committed";
constexpr std::string_view run_prefix = "run ";
constexpr std::string_view files_prefix = "files ";
// The order matches InstallJournal::Progress, since both directions convert by index; reordering
// either would misread every stored progress.
constexpr std::string_view progress_words[] = {"waiting", "aside", "in"};

// The explicit length 3 keeps the NUL in the set; a CR, LF or NUL in a value would split or
// corrupt its line on reading.
bool fits_a_line(std::string_view path) {
  return path.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

std::optional<InstallJournal::Progress> progress_of(std::string_view word) {
  for (std::size_t i = 0; i < std::size(progress_words); ++i) {
    if (word == progress_words[i]) return static_cast<InstallJournal::Progress>(i);
  }
  return std::nullopt;
}

// Leading zeros are refused so each count has one spelling ("04" is absent, "0" is not), and
// from_chars must take every character ("4x" fails) and fails on overflow.
std::optional<std::size_t> count_of(std::string_view digits) {
  std::size_t value = 0;
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<InstallJournal> parse_earlier(const std::vector<std::string_view>& lines) {
  // The format and state lines plus two per file give an even count; this format has no leftovers,
  // so any extra line fails.
  if (lines.size() % 2 != 0) return std::nullopt;
  InstallJournal journal;
  journal.committed = lines[1] == committed;
  for (std::size_t i = 2; i < lines.size(); i += 2) {
    if (lines[i].empty() || !fits_a_line(lines[i]) || !fits_a_line(lines[i + 1])) {
      return std::nullopt;
    }
    journal.files.push_back({std::string(lines[i]), std::string(lines[i + 1])});
  }
  return journal;
}

std::optional<InstallJournal> parse_with_run(const std::vector<std::string_view>& lines) {
  if (lines.size() < 4 || !lines[2].starts_with(run_prefix) ||
      !lines[3].starts_with(files_prefix)) {
    return std::nullopt;
  }
  InstallJournal journal;
  journal.committed = lines[1] == committed;
  journal.run = std::string(lines[2].substr(run_prefix.size()));
  const auto count = count_of(lines[3].substr(files_prefix.size()));
  // Each file takes four lines after the four header lines, so 13 lines allow at most 2 files;
  // this bound keeps lines[at + 3] in range without multiplying the count.
  if (journal.run.empty() || !fits_a_line(journal.run) || !count || *count > (lines.size() - 4) / 4)
    return std::nullopt;
  std::size_t at = 4;
  for (std::size_t i = 0; i < *count; ++i, at += 4) {
    const auto progress = progress_of(lines[at + 3]);
    if (lines[at].empty() || !progress || !fits_a_line(lines[at]) || !fits_a_line(lines[at + 1]) ||
        !fits_a_line(lines[at + 2])) {
      return std::nullopt;
    }
    journal.files.push_back({std::string(lines[at]), std::string(lines[at + 1]),
                             std::string(lines[at + 2]), *progress});
  }
  // Every line after the files is a leftover path.
  for (; at < lines.size(); ++at) {
    if (lines[at].empty() || !fits_a_line(lines[at])) return std::nullopt;
    journal.leftovers.emplace_back(lines[at]);
  }
  return journal;
}

}  // namespace

std::optional<std::string> install_journal_text(const InstallJournal& journal) {
  const bool with_run = !journal.run.empty();
  // The earlier format has no place for leftovers, so they need a run.
  if (!with_run && !journal.leftovers.empty()) return std::nullopt;
  std::string text(with_run ? format_line_2 : format_line_1);
  text += '\n';
  text += journal.committed ? committed : moving;
  text += '\n';
  if (with_run) {
    if (!fits_a_line(journal.run)) return std::nullopt;
    text.append(run_prefix).append(journal.run) += '\n';
    text.append(files_prefix).append(std::to_string(journal.files.size())) += '\n';
  }
  for (const InstallJournal::File& file : journal.files) {
    // An empty target is refused because the parsers reject an empty target line; an empty aside
    // is written as an empty line.
    if (file.target.empty() || !fits_a_line(file.target) || !fits_a_line(file.aside)) {
      return std::nullopt;
    }
    text += file.target + '\n' + file.aside + '\n';
    if (with_run) {
      if (!fits_a_line(file.copy)) return std::nullopt;
      text += file.copy + '\n';
      text.append(progress_words[static_cast<std::size_t>(file.progress)]) += '\n';
    }
  }
  for (const std::string& leftover : journal.leftovers) {
    if (leftover.empty() || !fits_a_line(leftover)) return std::nullopt;
    text += leftover + '\n';
  }
  return text;
}

std::optional<InstallJournal> parse_install_journal(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A text whose last line lacks its newline is refused; an empty text gives no lines and fails
    // the next check.
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with one
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || (lines[1] != committed && lines[1] != moving)) return std::nullopt;
  if (lines[0] == format_line_1) return parse_earlier(lines);
  if (lines[0] == format_line_2) return parse_with_run(lines);
  return std::nullopt;
}

std::string install_journal_path() {
  // Not a folder-making helper: looking for a journal must leave no trace.
  return platform::join_path(local_data_dir_in(current_install_environment()),
                             install_names::journal_file);
}

std::optional<std::string> earlier_install_journal_path() {
  const InstallEnvironment env = current_install_environment();
  const std::string earlier =
      platform::join_path(launcher_data_dir_in(env), install_names::journal_file);
  // Without this, one journal would be finished twice through two names.
  if (platform::same_path(earlier, install_journal_path())) return std::nullopt;
  return earlier;
}

}  // namespace zelto
