/*
 * Computes a file's SHA-256 by running certutil and picking the digest out of its printed text;
 * the parsing is kept apart from the run so it can work on any captured output.
 */
#include "update/verify/digest.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "platform/process.hpp"

namespace zelto {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_sha256_text(std::string_view word) {
  return word.size() == 64 && std::all_of(word.begin(), word.end(), is_hex_digit);
}

std::optional<std::string> digest_from_certutil_output(std::string_view output) {
  const std::string decoded = text::from_utf8_lossy(output);
  // The output is decoded lossily first, so bytes that are not UTF-8 cannot stop the search; the
  // first line whose first word qualifies wins.
  for (const std::string_view line : text::split_lines(decoded)) {
    const std::string_view word = text::first_word(line);
    if (is_sha256_text(word)) {
      return text::ascii_lower(word);
    }
  }
  return std::nullopt;
}

std::optional<std::string> file_sha256(const std::string& path) {
  const auto run = platform::run_tool("certutil", {"-hashfile", path, "SHA256"});
  // A nonzero exit counts as failure even if a hex word was printed.
  if (!run || run->exit_code != 0) return std::nullopt;
  return digest_from_certutil_output(run->std_out);
}

}  // namespace zelto
