#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release/github_release.hpp"
#include "update/release_keys.hpp"

namespace zelto {

enum class IntegrityOutcome {
  passed,    // the package's digest stands in the release's digest list
  not_made,  // no list, or the list or the digest could not be had
  mismatch,  // both were had and the digest is not in the list
  // The build carries keys and the list's signature could not be had or
  // does not hold: the list was not used.
  bad_signature,
};

// The comparison itself, on the digest list's bytes and the package's
// digest: a list that is not UTF-8 text is not read (not made).
IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest);

// Compares the stored package's SHA-256 with the digest list the release
// publishes beside it. The list is not parsed: the digest may stand anywhere
// in it, in either case. When `signing` requires it, the list's signature is
// downloaded the same way and checked before the list or the package's
// digest is looked at.
IntegrityOutcome check_integrity(const GitHubRelease& release, const ReleaseSigning& signing,
                                 const std::string& stage_dir, const std::string& package_path);

}  // namespace zelto
