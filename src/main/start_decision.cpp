#include "main/start_decision.hpp"

#include <utility>

#include "release/release_query.hpp"
#include "main/sample_release.hpp"

namespace zelto {

StartDecision decide_start(const std::string& stored_version, StartAnswers answers, bool preview) {
  StartDecision decision;
  decision.version = settle_installed_version(stored_version, answers.probed_version);
  const std::string& installed = decision.version.installed_version;
  decision.release = newer_release(std::move(answers.latest), installed);
  if (preview) {
    if (!decision.release) decision.release = sample_release(installed);
  } else if (!decision.release) {
    decision.path = StartPath::hand_over;
  }
  return decision;
}

}  // namespace zelto
