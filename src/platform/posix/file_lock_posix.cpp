#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.hpp"

namespace zelto::platform {

void FileLock::release() {
  if (handle_ == no_handle) return;
  // Closing the only descriptor of the open file lets go of the lock.
  ::close(static_cast<int>(handle_));
  handle_ = no_handle;
}

Result<FileLock, OsError> try_lock_file(const std::string& path) {
  using R = Result<FileLock, OsError>;
  // Close-on-exec: a tool or the started program must never keep the lock.
  // Read-only is enough for flock, and lets a file another user made serve.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return R::fail(last_os_error());
  // flock belongs to the open file, not to the process: a second open in
  // this process conflicts like another process does.
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return R::ok(FileLock());
    return R::fail(os_error_from_code(static_cast<std::uint32_t>(error)));
  }
  return R::ok(FileLock(fd));
}

}  // namespace zelto::platform
