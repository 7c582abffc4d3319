#pragma once

#include <optional>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

// Whether the asset is served over https; no other asset is ever chosen, as a
// plain-http or other address would let anyone on the way swap the file.
bool served_over_https(const GitHubAsset& asset);

// The release file to install: the first Windows ".zip" ("windows" or
// "win64" in its name), else the first ".exe". Only assets served over
// https and with a usable file name are considered.
std::optional<GitHubAsset> choose_package_asset(const std::vector<GitHubAsset>& assets);

// The digest list published beside the package: the first asset whose name
// contains "sha256", under the same conditions as the package.
// A signature (".minisig") is never taken for the list, although its name
// holds "sha256" too.
std::optional<GitHubAsset> find_digest_asset(const std::vector<GitHubAsset>& assets);

// The digest list's signature: the asset named like the list plus
// ".minisig" (letter case aside), under the same conditions.
std::optional<GitHubAsset> find_signature_asset(const std::vector<GitHubAsset>& assets,
                                                const GitHubAsset& digest_list);

}  // namespace zelto
