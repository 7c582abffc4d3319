/*
 * Runs the installed program with "--version" under a time limit and an output limit, then reads a
 * version from what it prints. A failed start, a run cut short, a non-zero exit or an unsuitable
 * first word all give no version.
 */
#include "installation/version_probe.hpp"

#include "common/text.hpp"
#include "installation/version.hpp"
#include "platform/process.hpp"

namespace zelto {

std::optional<std::string> version_from_probe_output(std::uint32_t exit_code,
                                                     std::string_view std_out) {
  if (exit_code != 0) return std::nullopt;
  // Invalid UTF-8 is replaced rather than refused, so only the first word has to be usable.
  const std::string decoded = text::from_utf8_lossy(std_out);
  const std::string_view word = text::first_word(decoded);
  if (word.empty()) return std::nullopt;
  const char first = word.front();
  // An upper-case "V" is refused: such a word is taken for a name, not a version.
  if (!((first >= '0' && first <= '9') || first == 'v')) return std::nullopt;
  return bare_version(word);
}

std::optional<std::string> probe_installed_version(const std::string& program_path) {
  platform::RunOptions options;
  options.time_limit = version_probe_time_limit;
  options.output_limit = version_probe_output_limit;
  const auto run = platform::run_tool(program_path, {std::string(version_argument)}, options);
  if (!run || run->cut_short) return std::nullopt;
  return version_from_probe_output(run->exit_code, run->std_out);
}

}  // namespace zelto
