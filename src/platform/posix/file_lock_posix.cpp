#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(__linux__)
#include <sys/socket.h>
#include <sys/un.h>
#endif

#include "platform/file_lock.hpp"

namespace zelto::platform {

void FileLock::release() {
  if (guard_ != no_handle) ::close(static_cast<int>(guard_));
  guard_ = no_handle;
  if (handle_ == no_handle) return;
  // Closing the only descriptor of the open file lets go of the lock.
  ::close(static_cast<int>(handle_));
  handle_ = no_handle;
}

namespace {

// True while `path` still names the open file `fd`. A name removed or
// replaced after the open (a temporary-folder cleaner) would leave this lock
// on a file nobody else can find, and the next taker would lock another.
bool still_named(int fd, const std::string& path) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

#if defined(__linux__)
// A name in Linux's abstract socket namespace, derived from the lock's path:
// bound while the lock is held, gone with the last descriptor, and out of
// reach of anything that deletes files. A holder whose file lost its name to
// a cleaner still holds this, so the next taker, which locks a new file,
// finds it bound and stays out. -1 with EADDRINUSE while another holds it.
int bind_guard(const std::string& path) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int size =
      std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "zelto-lock-%u-%016llx",
                    static_cast<unsigned>(::getuid()), static_cast<unsigned long long>(hash));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
#endif

}  // namespace

Result<FileLock, OsError> try_lock_file(const std::string& path) {
  using R = Result<FileLock, OsError>;
  // Each round that ends with the name gone is a remover in between; a few
  // rounds outlast any cleaner.
  for (int round = 0;; ++round) {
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
    if (still_named(fd, path)) {
#if defined(__linux__)
      const int guard = bind_guard(path);
      if (guard < 0) {
        const int error = errno;
        ::close(fd);
        if (error == EADDRINUSE) return R::ok(FileLock());
        return R::fail(os_error_from_code(static_cast<std::uint32_t>(error)));
      }
      return R::ok(FileLock(fd, guard));
#else
      return R::ok(FileLock(fd));
#endif
    }
    ::close(fd);
    if (round == 8) return R::fail(os_error_from_code(ESTALE));
  }
}

}  // namespace zelto::platform
