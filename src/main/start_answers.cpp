#include "main/start_answers.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include "installation/version_probe.hpp"
#include "release/release_query.hpp"

namespace zelto {
StartAnswers gather_start_answers(const std::optional<std::string>& installed_program) {
  StartAnswers answers;
  if (!installed_program) {
    answers.latest = fetch_latest_release();
    return answers;
  }
  {
    // The query runs on a thread of its own, the probe on this one; both
    // have ended when this block does.
    std::jthread query;  // joins on every way out
    try {
      query = std::jthread([&answers]() noexcept {
        try {
          answers.latest = fetch_latest_release();
        } catch (const std::exception&) {
          answers.latest.reset();  // out of memory: counts as no answer
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: one after the other, as they always could.
      answers.latest = fetch_latest_release();
    }
    answers.probed_version = probe_installed_version(*installed_program);
  }
  return answers;
}

}  // namespace zelto
