#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"
#include "platform/os_error.hpp"

namespace zelto::platform {

// An exclusive lock on a file, kept by an open handle: the system lets go of
// it when the handle closes, and at the latest when the process ends, however
// it ends. No child process inherits the handle. The lock conflicts with
// every other holder, another handle of the same process included.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // False when the lock was held elsewhere, or after release.
  bool held() const { return handle_ != no_handle; }
  void release();

 private:
  friend Result<FileLock, OsError> try_lock_file(const std::string& path);
  static constexpr std::intptr_t no_handle = -1;
  explicit FileLock(std::intptr_t handle, std::intptr_t guard = no_handle)
      : handle_(handle), guard_(guard) {}
  std::intptr_t handle_ = no_handle;
  // Where the system has one, a second hold that no file-system cleaner can
  // remove (Linux: a socket name of the abstract namespace).
  std::intptr_t guard_ = no_handle;
};

// Takes the lock on `path`, creating an empty file there when there is none,
// without waiting: a FileLock that is not `held()` when another holder has
// it. Fails when the file cannot be opened or locked for any other reason.
// The file itself stays; only the handle's lock means anything. While held,
// the lock's file cannot lose its name to a cleaner: Windows refuses the
// delete, and on POSIX a lock whose name was removed or replaced meanwhile
// is let go and taken again on the file the path names now.
Result<FileLock, OsError> try_lock_file(const std::string& path);

}  // namespace zelto::platform
