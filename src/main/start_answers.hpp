#pragma once

#include <optional>
#include <string>

#include "release/github_release.hpp"

namespace zelto {

// What the start learns from its two children.
struct StartAnswers {
  // The installed program's answer to "--version"; absent when no program was
  // found or it gave no usable answer.
  std::optional<std::string> probed_version;
  // The service's latest release, newer or not; absent when the query failed.
  std::optional<GitHubRelease> latest;
};

// Asks the installed program for its version and the service for its latest
// release at the same time, and returns once both children have ended. The
// query does not depend on the version; only the comparison does, and that
// is made afterwards. Without a program only the query runs.
StartAnswers gather_start_answers(const std::optional<std::string>& installed_program);

}  // namespace zelto
