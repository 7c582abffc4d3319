#pragma once

#include <functional>

#include "common/result.hpp"
#include "platform/file_lock.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// One update at a time for the user, across all of the launcher's processes:
// a run holds this lock from before it touches the stage folder or an install
// folder until its terminal event has been sent. A start's clean-up (and its
// replay of an interrupted change) holds it too. It lives in the launcher's
// folder of this machine (LOCALAPPDATA\Zelto), where no temporary-file
// cleaner looks, and cannot be deleted while held (platform/file_lock.hpp).
//
// An earlier launcher's lock, in the user's temporary folder, is held with it.
//
// Beside it, a second lock is held by update runs alone, so that a window
// waiting for the lock can tell a start's clean-up, which it waits out, from
// another window's update, which it reports.
class UpdateLock {
 public:
  UpdateLock() = default;
  bool held() const { return set_.held(); }
  void release() {
    run_.release();
    earlier_.release();
    set_.release();
  }

 private:
  friend Result<UpdateLock, platform::OsError> take_update_lock();
  friend Result<UpdateLock, platform::OsError> try_update_lock();
  platform::FileLock set_;
  platform::FileLock run_;
  // The lock that launchers before this one take (update_lock.cpp).
  platform::FileLock earlier_;
};

// Takes the lock for an update run. A start's clean-up holding it is waited
// for, as long as a replay of an interrupted change can take; a lock that
// another run holds gives, after a moment, an UpdateLock that is not held.
Result<UpdateLock, platform::OsError> take_update_lock();

// One attempt, without waiting, and without the mark of a run.
Result<UpdateLock, platform::OsError> try_update_lock();

// Runs `clean_up` holding the update lock, so that no run starts in the middle
// of it, and returns true; returns false without running it while another
// process holds the lock (what looks left over may then be a run's work in
// flight) or when the lock cannot be had at all (a stray file is the lesser
// harm). For a start's clean-up of what interrupted runs left.
bool unless_an_update_runs(const std::function<void()>& clean_up);

}  // namespace zelto
