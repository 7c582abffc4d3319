#pragma once

#include <string>
#include <utility>

#include "release/github_release.hpp"

namespace zelto::testing {

// A release newer than the tests' installed 0.2.3, with the package asset.
inline GitHubRelease release_with_assets(std::string tag = "v0.2.4") {
  GitHubRelease r;
  r.tag_name = std::move(tag);
  r.body = "- Faster start";
  r.published_at = "2026-11-28T07:30:00Z";
  r.assets.push_back({"zelto-windows-x64.zip", 1024, "https://example.invalid/z.zip"});
  return r;
}

}  // namespace zelto::testing
