#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/files.hpp"

namespace zelto {

// How long one rename, move or delete waits for a file that another process
// holds. Virus scanners open each new executable for a moment, most for well
// under a second, some for a few seconds, and Windows' own scanner may hold a
// new file for up to 10 s while it asks its cloud service; a program ended by
// force can keep its image locked for a moment after. A lock that outlasts
// this is not brief, and the update fails with the installed set whole.
inline constexpr std::chrono::milliseconds held_file_patience{10000};

// Paces the tries at a held file: short pauses, growing a little each time,
// until held_file_patience has passed since the first try.
class HeldFilePacing {
 public:
  // Sleeps before the next try; false, without sleeping, once the time is up.
  bool pause() {
    if (Clock::now() >= give_up_) return false;
    std::this_thread::sleep_for(pause_);
    pause_ = std::min<std::chrono::milliseconds>(pause_ * 2, std::chrono::milliseconds(50));
    return true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point give_up_ = Clock::now() + held_file_patience;
  std::chrono::milliseconds pause_{5};
};

// Runs `step`, a file operation giving a Status or Result with an OsError,
// again after a short pause while it fails because another process holds the
// file, until it succeeds, fails for another reason, or held_file_patience
// has passed since the first try. The last outcome is returned.
template <typename Step>
auto retry_while_held(Step step) -> decltype(step()) {
  HeldFilePacing pacing;
  for (;;) {
    auto outcome = step();
    if (outcome || !platform::is_held_elsewhere(outcome.error()) || !pacing.pause()) {
      return outcome;
    }
  }
}

// Returns at once when no other process holds `path` so that it cannot be
// renamed; else as soon as it is let go, or after held_file_patience.
void wait_while_held(const std::string& path);

}  // namespace zelto
