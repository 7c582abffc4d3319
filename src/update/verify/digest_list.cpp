/*
 * Parses sha256sum-style digest list lines and checks whether a list vouches for one exact digest
 * and file name; digest_list_names runs read_digest_list_line over every line.
 */
#include "update/verify/digest_list.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "update/verify/digest.hpp"

namespace zelto {
namespace {

constexpr std::size_t digest_length = 64;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<DigestListLine> read_digest_list_line(std::string_view line) {
  // The character right after the 64 digits must be a blank, so a 65-digit word or a digest glued
  // to its name is refused; a line of 64 characters or fewer has no room for a name.
  if (line.size() <= digest_length || !is_sha256_text(line.substr(0, digest_length)) ||
      !is_blank(line[digest_length])) {
    return std::nullopt;
  }
  std::string_view rest = line.substr(digest_length);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  // Only one "*" is stripped, after all blanks: "<64 digits>  *pkg.zip" gives the name "pkg.zip".
  if (rest.starts_with('*')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  return DigestListLine{text::ascii_lower(line.substr(0, digest_length)), rest};
}

bool digest_list_names(std::string_view list, std::string_view digest, std::string_view name) {
  const auto lines = text::split_lines(list);
  return std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
    const auto read = read_digest_list_line(line);
    // The name must match exactly, case included; the digest is compared as given, so it must
    // already be lower case.
    return read && read->digest == digest && read->name == name;
  });
}

}  // namespace zelto
