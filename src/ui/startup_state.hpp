#pragma once

#include <optional>
#include <string>

#include "release/github_release.hpp"
#include "update/verify/release_keys.hpp"

namespace zelto {

// What the start-up sequence (main/startup.cpp) hands to the window when it
// opens one.
struct StartupState {
  std::string installed_version;
  std::optional<std::string> installed_program;
  std::optional<GitHubRelease> release;
  bool preview = false;
  // The publisher keys the launcher was built with, handed to every update.
  ReleaseSigning signing{};
};

}  // namespace zelto
