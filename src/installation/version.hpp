#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto {

// A version as three numbers; pre-release and build labels are not kept.
struct ReleaseVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  friend bool operator==(const ReleaseVersion&, const ReleaseVersion&) = default;
};

// The text trimmed of white space, then of every leading "v" or "V": the form
// that is stored and shown behind a "v".
std::string bare_version(std::string_view text);

// Never fails: whatever cannot be read counts as 0.
ReleaseVersion parse_version(std::string_view text);

// True when `candidate` is strictly greater than `reference`.
bool is_newer(const ReleaseVersion& candidate, const ReleaseVersion& reference);

}  // namespace zelto
