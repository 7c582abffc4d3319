#pragma once

#include <string>

#include "common/result.hpp"
#include "release/github_release.hpp"
#include "update/verify/integrity_check.hpp"
#include "update/verify/release_keys.hpp"

namespace zelto {

// Downloads the release's digest list into `stage_dir` and returns its bytes.
// When `signing` requires it, the list's signature is downloaded the same way
// and checked before the list is returned. The error is unchecked (no list, or
// it could not be had) or bad_signature.
Result<std::string, IntegrityOutcome> fetch_digest_list(const GitHubRelease& release,
                                                        const ReleaseSigning& signing,
                                                        const std::string& stage_dir);

}  // namespace zelto
