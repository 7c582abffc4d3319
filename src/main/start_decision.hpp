#pragma once

#include <optional>
#include <string>

#include "release/github_release.hpp"
#include "startup/installed_version.hpp"

namespace zelto {

// What the start learns from its two children.
struct StartAnswers {
  // The installed program's answer to "--version"; absent when no program was
  // found or it gave no usable answer.
  std::optional<std::string> probed_version;
  // The service's latest release, newer or not; absent when the query failed.
  std::optional<GitHubRelease> latest;
};

enum class StartPath {
  // Open the window on `release`.
  open_window,
  // Nothing newer is known: start the installed program; should that fail,
  // ask the service once more and open the window on its answer.
  hand_over,
};

struct StartDecision {
  VersionSettlement version;
  StartPath path = StartPath::open_window;
  std::optional<GitHubRelease> release;  // only for open_window
};

// The whole decision of a start, from the stored version, the two answers
// and the preview option. Preview mode always opens the window, offering the
// sample release when nothing newer is known.
StartDecision decide_start(const std::string& stored_version, StartAnswers answers, bool preview);

}  // namespace zelto
