#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace zelto {

struct GitHubAsset {
  std::string name;
  std::uint64_t size = 0;
  std::string browser_download_url;
  friend bool operator==(const GitHubAsset&, const GitHubAsset&) = default;
};

struct GitHubRelease {
  std::string tag_name;
  std::string body;
  std::string published_at;
  std::vector<GitHubAsset> assets;
  friend bool operator==(const GitHubRelease&, const GitHubRelease&) = default;
};

// Decodes the release service's JSON answer; the error is a description that
// no user ever sees.
Result<GitHubRelease> decode_release(std::string_view json);

}  // namespace zelto
