/*
 * Settles the installed version first, because the update check compares the latest release
 * against it, then picks the path from whether a newer release is known.
 */
#include "main/start_decision.hpp"

#include <utility>

#include "main/sample_release.hpp"
#include "release/release_query.hpp"

namespace zelto {

StartDecision decide_start(const std::string& stored_version, StartAnswers answers, bool preview) {
  StartDecision decision;
  decision.version = settle_installed_version(stored_version, answers.probed_version);
  const std::string& installed = decision.version.installed_version;
  decision.release = check_update(std::move(answers.latest), installed);
  if (preview) {
    // Preview never hands over; when no newer release is known, it offers the sample release
    // instead.
    if (!decision.release) decision.release = sample_release(installed);
  } else if (!decision.release) {
    decision.path = StartPath::hand_over;
  }
  return decision;
}

}  // namespace zelto
