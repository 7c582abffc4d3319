#include "update/update_lock.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "installation/install_paths.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "update/install/held_files.hpp"

namespace zelto {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view run_lock_file_name = "zelto_update.run.lock";

// A run holds the lock for seconds at least, and takes its run mark right
// after the lock: this long tells a run from a start's clean-up.
constexpr std::chrono::milliseconds brief_hold{500};
// A start's replay may wait out the held-file patience at each file of the
// set and at its journal; a clean-up still holding the lock after that is
// taken for a run, so no window waits without end.
constexpr auto replay_hold = held_file_patience * 4 + brief_hold;
constexpr std::chrono::milliseconds poll_interval{20};

std::string lock_folder() {
  return local_data_dir_in(current_install_environment());
}

Result<platform::FileLock, platform::OsError> lock_in_folder(std::string_view name) {
  const std::string folder = lock_folder();
  if (auto made = platform::create_directories(folder); !made) {
    return Result<platform::FileLock, platform::OsError>::fail(made.error());
  }
  return platform::try_lock_file(platform::join_path(folder, name));
}

// Launchers before this one locked a file of this name in the user's
// temporary folder, and one may still be open in a window while this one
// updates: each holds the other's lock too. That lock is told apart by time
// alone, as those launchers did: their clean-up held it for an instant, their
// run for seconds. A lock that cannot be had at all keeps nothing out.
std::optional<platform::FileLock> lock_of_earlier_launchers() {
  auto lock = platform::try_lock_file(
      platform::join_path(platform::temp_dir(), install_names::update_lock_file));
  if (!lock) return std::nullopt;
  return std::move(lock.value());
}

bool held_elsewhere(const std::optional<platform::FileLock>& lock) {
  return lock && !lock->held();
}

// True while an update run (not a clean-up) holds its mark. Probing takes the
// mark for an instant, which the run's own take waits out.
bool a_run_holds_its_mark() {
  const auto probe = lock_in_folder(run_lock_file_name);
  return !probe || !probe->held();
}

}  // namespace

Result<UpdateLock, platform::OsError> take_update_lock() {
  using R = Result<UpdateLock, platform::OsError>;
  const auto started = Clock::now();
  for (;;) {
    auto set = lock_in_folder(install_names::update_lock_file);
    if (!set) return R::fail(set.error());
    const auto waited = Clock::now() - started;
    if (set->held()) {
      auto earlier = lock_of_earlier_launchers();
      if (!held_elsewhere(earlier)) {
        UpdateLock lock;
        lock.set_ = std::move(set.value());
        if (earlier) lock.earlier_ = std::move(*earlier);
        // Only probing windows contend for the mark, each for an instant.
        const auto give_up = Clock::now() + brief_hold;
        for (;;) {
          auto run = lock_in_folder(run_lock_file_name);
          if (!run) return R::fail(run.error());
          if (run->held() || Clock::now() >= give_up) {
            lock.run_ = std::move(run.value());
            return R::ok(std::move(lock));
          }
          std::this_thread::sleep_for(poll_interval);
        }
      }
      if (waited >= brief_hold) return R::ok(UpdateLock());
    } else if ((waited >= brief_hold && a_run_holds_its_mark()) || waited >= replay_hold) {
      return R::ok(UpdateLock());
    }
    std::this_thread::sleep_for(poll_interval);
  }
}

Result<UpdateLock, platform::OsError> try_update_lock() {
  using R = Result<UpdateLock, platform::OsError>;
  auto set = lock_in_folder(install_names::update_lock_file);
  if (!set) return R::fail(set.error());
  UpdateLock lock;
  if (set->held()) {
    // The mark's file made here, at every start, so that a run adds nothing
    // to the folder.
    (void)lock_in_folder(run_lock_file_name);
    auto earlier = lock_of_earlier_launchers();
    if (held_elsewhere(earlier)) return R::ok(std::move(lock));
    if (earlier) lock.earlier_ = std::move(*earlier);
  }
  lock.set_ = std::move(set.value());
  return R::ok(std::move(lock));
}

bool unless_an_update_runs(const std::function<void()>& clean_up) {
  const auto lock = try_update_lock();
  if (!lock || !lock->held()) return false;
  clean_up();
  return true;
}

}  // namespace zelto
