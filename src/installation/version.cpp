/*
 * Turns version texts into three numbers and compares them. bare_version strips white space and
 * leading v's. parse_version cuts off any "-" or "+" label and reads up to three dot-separated
 * pieces. is_newer orders the results field by field.
 */
#include "installation/version.hpp"

#include <limits>
#include <optional>

#include "common/text.hpp"

namespace zelto {

namespace {

// An unsigned decimal number of ASCII digits that fits in 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying: value * 10 + digit fits only while value is at most (max - digit)
    // / 10, so an oversized piece gives no number.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::string bare_version(std::string_view text) {
  std::string_view rest = text::trim(text);
  while (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
  return std::string(rest);
}

ReleaseVersion parse_version(std::string_view text) {
  const std::string bare = bare_version(text);
  std::string_view core = bare;
  core = core.substr(0, core.find_first_of("-+"));

  std::uint64_t numbers[3] = {0, 0, 0};
  std::size_t index = 0;
  while (index < 3) {
    const std::size_t dot = core.find('.');
    // An unreadable piece counts as 0, missing pieces stay 0 and pieces past the third are
    // ignored: "v1.x.3.9-rc" gives 1.0.3, and "1.2" gives 1.2.0.
    numbers[index] = parse_number(core.substr(0, dot)).value_or(0);
    ++index;
    if (dot == std::string_view::npos) break;
    core.remove_prefix(dot + 1);
  }
  return ReleaseVersion{numbers[0], numbers[1], numbers[2]};
}

bool is_newer(const ReleaseVersion& candidate, const ReleaseVersion& reference) {
  if (candidate.major != reference.major) return candidate.major > reference.major;
  if (candidate.minor != reference.minor) return candidate.minor > reference.minor;
  return candidate.patch > reference.patch;
}

}  // namespace zelto
