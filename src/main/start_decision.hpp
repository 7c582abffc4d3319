#pragma once

#include <optional>
#include <string>

#include "installation/installed_version.hpp"
#include "main/start_answers.hpp"
#include "release/github_release.hpp"

namespace zelto {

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
