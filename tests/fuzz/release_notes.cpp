// The release's notes and publication time as the notes area shows them.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "ui/release_notes.hpp"

namespace {

namespace text = zelto::text;

// Prefix that every cleaned line must start with; it is cut off before the remaining checks look
// at the text.
constexpr std::string_view bullet = "\xE2\x80\xA2 ";

// Lines that name downloads, digests or the release page never show.
constexpr std::array<std::string_view, 7> dropped_fragments = {
    "sha256sums",  "zelto-windows-x64.zip",     "zelto-macos-universal",       "zelto-linux-x64",
    "github.com/", "managed automatically for", "official binary distribution"};

void check_notes(std::string_view body) {
  const auto lines = zelto::clean_release_notes(body);
  // Cleaning only drops or reshapes lines, so it never yields more lines than the body has.
  FUZZ_CHECK(lines.size() <= text::split_lines(body).size());
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.starts_with(bullet));
    const std::string_view shown = std::string_view(line).substr(bullet.size());
    FUZZ_CHECK(!shown.empty());
    // The shown text is non-empty and already trimmed, so blank lines and padding never reach the
    // notes area.
    FUZZ_CHECK(text::trim(shown) == shown);
    FUZZ_CHECK(shown.find('\n') == std::string_view::npos);
    // Cut from one line of the body, never across a character.
    FUZZ_CHECK(body.find(shown) != std::string_view::npos);
    // Valid output is only required when the input was valid; invalid bytes in the body may pass
    // through.
    if (text::is_valid_utf8(body)) FUZZ_CHECK(text::is_valid_utf8(shown));
    // Fragments are lowercase and matched against the lowered text, so "SHA256SUMS" is filtered as
    // well.
    const std::string lower = text::ascii_lower(shown);
    for (const std::string_view fragment : dropped_fragments) {
      FUZZ_CHECK(!text::contains(lower, fragment));
    }
  }
}

void check_notes_text(const zelto::GitHubRelease& release) {
  const std::string shown = zelto::notes_text(release);
  // Notes text is never empty, even when both body and tag are.
  FUZZ_CHECK(!shown.empty());
  if (text::is_valid_utf8(release.body) && text::is_valid_utf8(release.tag_name)) {
    FUZZ_CHECK(text::is_valid_utf8(shown));
  }
}

void check_date(std::string_view published_at) {
  const std::string date = zelto::release_date_text(published_at);
  // The formatted date is never longer than the raw time and keeps no 'T' separator.
  FUZZ_CHECK(date.size() <= published_at.size());
  FUZZ_CHECK(date.find('T') == std::string::npos);
  if (text::is_valid_utf8(published_at)) FUZZ_CHECK(text::is_valid_utf8(date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  zelto::GitHubRelease release;
  release.tag_name = in.ConsumeRandomLengthString(32);
  release.published_at = in.ConsumeRandomLengthString(40);

  // A service-style time always reads day/month/year.
  const unsigned year = in.ConsumeIntegralInRange(0u, 9999u);
  const unsigned month = in.ConsumeIntegralInRange(1u, 12u);
  const unsigned day = in.ConsumeIntegralInRange(1u, 31u);
  char stamp[32];
  char expected[16];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT07:30:00Z", year, month, day);
  std::snprintf(expected, sizeof expected, "%02u/%02u/%04u", day, month, year);
  FUZZ_CHECK(zelto::release_date_text(stamp) == expected);

  // Body takes whatever bytes the earlier draws left.
  release.body = in.ConsumeRemainingBytesAsString();
  check_notes(release.body);
  check_notes_text(release);
  check_date(release.published_at);
  return 0;
}
