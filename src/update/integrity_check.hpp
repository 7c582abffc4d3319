#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

enum class IntegrityOutcome {
  passed,    // the package's digest stands in the release's digest list
  not_made,  // no list, or the list or the digest could not be had
  mismatch,  // both were had and the digest is not in the list
};

// The comparison itself, on the digest list's bytes and the package's
// digest: a list that is not UTF-8 text is not read (not made).
IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest);

// Compares the stored package's SHA-256 with the digest list the release
// publishes beside it. The list is not parsed: the digest may stand anywhere
// in it, in either case.
IntegrityOutcome check_integrity(const std::vector<GitHubAsset>& assets,
                                 const std::string& stage_dir, const std::string& package_path);

}  // namespace zelto
