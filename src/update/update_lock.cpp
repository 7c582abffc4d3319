#include "update/update_lock.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "platform/environment.hpp"
#include "platform/paths.hpp"

namespace zelto {
namespace {

// Beside the stage folder, never inside it: the run empties that folder, and
// a lock file deleted while held would let the next taker lock a new file.
constexpr const char* lock_file_name = "zelto_update.lock";

// A start-up's clean-up holds the lock for a few milliseconds; a run holds it
// for seconds at least. Waiting this long tells the two apart without making
// the second window's answer slow.
constexpr std::chrono::milliseconds brief_hold{500};
constexpr std::chrono::milliseconds poll_interval{20};

std::string lock_path() {
  return platform::join_path(platform::temp_dir(), lock_file_name);
}

}  // namespace

Result<platform::FileLock, platform::OsError> take_update_lock() {
  const std::string path = lock_path();
  const auto give_up = std::chrono::steady_clock::now() + brief_hold;
  for (;;) {
    auto lock = platform::try_lock_file(path);
    if (!lock || lock->held() || std::chrono::steady_clock::now() >= give_up) return lock;
    std::this_thread::sleep_for(poll_interval);
  }
}

Result<platform::FileLock, platform::OsError> try_update_lock() {
  return platform::try_lock_file(lock_path());
}

bool unless_an_update_runs(const std::function<void()>& clean_up) {
  const auto lock = try_update_lock();
  if (!lock || !lock->held()) return false;
  clean_up();
  return true;
}

}  // namespace zelto
