#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "update/verify/release_keys.hpp"

namespace zelto {

enum class IntegrityOutcome {
  passed,    // the package's digest stands in the release's digest list
  not_made,  // no list, or the list or the digest could not be had
  mismatch,  // both were had and the digest is not in the list as required
  // The build carries keys and the list's signature could not be had or
  // does not hold: the list was not used.
  bad_signature,
};

// The comparison itself, on the digest list's bytes and the package's
// digest: a list that is not UTF-8 text is not read (not made). Without a
// `package_name` the digest may stand anywhere in the list, in either case;
// with one, a line of the list must give the digest for exactly that name
// (`digest_list_names`).
IntegrityOutcome compare_with_digest_list(std::string_view list, std::string_view digest,
                                          std::optional<std::string_view> package_name = {});

// Downloads the release's digest list into `stage_dir` and returns its bytes.
// When `signing` requires it, the list's signature is downloaded the same way
// and checked before the list is returned. The error is not_made (no list, or
// it could not be had) or bad_signature.
Result<std::string, IntegrityOutcome> fetch_digest_list(const GitHubRelease& release,
                                                        const ReleaseSigning& signing,
                                                        const std::string& stage_dir);

// Compares the stored package's SHA-256 with the fetched list. A signed list
// vouches for the package only on a line that names it: in a build with keys
// the digest must stand beside the package's asset name, so that another
// file the list vouches for cannot be uploaded under the package's name.
IntegrityOutcome check_package_digest(std::string_view list, const ReleaseSigning& signing,
                                      const GitHubAsset& package, const std::string& package_path);

}  // namespace zelto
