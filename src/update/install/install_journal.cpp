#include "update/install/install_journal.hpp"

#include "platform/paths.hpp"
#include "startup/install_paths.hpp"

namespace zelto {
namespace {

constexpr std::string_view format_line = "zelto-install-journal 1";
constexpr std::string_view moving = "moving";
constexpr std::string_view committed = "committed";

bool fits_a_line(std::string_view path) {
  return path.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> install_journal_text(const InstallJournal& journal) {
  std::string text(format_line);
  text += '\n';
  text += journal.committed ? committed : moving;
  text += '\n';
  for (const InstallJournal::File& file : journal.files) {
    if (file.target.empty() || !fits_a_line(file.target) || !fits_a_line(file.aside)) {
      return std::nullopt;
    }
    text += file.target + '\n' + file.aside + '\n';
  }
  return text;
}

std::optional<InstallJournal> parse_install_journal(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends with one
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || lines.size() % 2 != 0 || lines[0] != format_line) return std::nullopt;
  InstallJournal journal;
  if (lines[1] == committed) {
    journal.committed = true;
  } else if (lines[1] != moving) {
    return std::nullopt;
  }
  for (std::size_t i = 2; i < lines.size(); i += 2) {
    if (lines[i].empty() || !fits_a_line(lines[i]) || !fits_a_line(lines[i + 1])) {
      return std::nullopt;
    }
    journal.files.push_back({std::string(lines[i]), std::string(lines[i + 1])});
  }
  return journal;
}

std::string install_journal_path() {
  // Not launcher_data_dir(), which creates the folder: looking for a journal
  // must leave no trace.
  return platform::join_path(launcher_data_dir_in(current_install_environment()),
                             install_names::journal_file);
}

}  // namespace zelto
