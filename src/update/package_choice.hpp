#pragma once

#include <optional>
#include <vector>

#include "release/github_release.hpp"

namespace zelto {

// The release file to install: the first Windows ".zip" ("windows" or
// "win64" in its name), else the first ".exe". Only assets served over
// https and with a usable file name are considered.
std::optional<GitHubAsset> choose_package_asset(const std::vector<GitHubAsset>& assets);

// The digest list published beside the package: the first asset whose name
// contains "sha256", under the same conditions as the package.
std::optional<GitHubAsset> find_digest_asset(const std::vector<GitHubAsset>& assets);

}  // namespace zelto
