#pragma once

#include <functional>

#include "common/result.hpp"
#include "platform/file_lock.hpp"
#include "platform/os_error.hpp"

namespace zelto {

// One update at a time for the user, across all of the launcher's processes:
// a run holds this lock from before it touches the stage folder or an install
// folder until its terminal event has been sent. It lives beside the stage
// folder in the user's temporary folder.

// Takes the lock for an update run. A holder that lets go within a moment (a
// start-up's clean-up) is waited for; a lock still held after that gives a
// FileLock that is not held: another run is under way.
Result<platform::FileLock, platform::OsError> take_update_lock();

// One attempt, without waiting.
Result<platform::FileLock, platform::OsError> try_update_lock();

// Runs `clean_up` holding the update lock, so that no run starts in the middle
// of it, and returns true; returns false without running it while another
// process runs an update (what looks left over is then that run's work in
// flight) or when the lock cannot be had at all (a stray file is the lesser
// harm). For a start's clean-up of what interrupted runs left.
bool unless_an_update_runs(const std::function<void()>& clean_up);

}  // namespace zelto
