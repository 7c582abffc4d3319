/*
 * Makes a test file that the file system refuses to delete, by one of two routes chosen at compile
 * time, and records the error code a deletion should then get. On Windows the file is written and
 * then held open without delete sharing until the object dies. Elsewhere the parent folder is made
 * read-only, or, when running as root, the file is marked immutable through its inode flags. Hold
 * carries what the destructor must undo, and why_not_ is set instead of deletion_error_ when
 * neither route works.
 */
#include "support/undeletable_file.hpp"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/wide_text.hpp"
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "platform/files.hpp"
#include "platform/paths.hpp"

namespace zelto::testing {

#ifdef _WIN32

struct UndeletableFile::Hold {
  HANDLE file = INVALID_HANDLE_VALUE;
};

// The write's result is dropped: if it failed, the OPEN_EXISTING open below fails too, and
// why_not_ reports it.
UndeletableFile::UndeletableFile(const std::string& path, const std::string& bytes)
    : hold_(std::make_unique<Hold>()) {
  (void)platform::write_file_atomic(path, bytes);
  const std::wstring wide = platform::detail::widen(path);
  // Open without FILE_SHARE_DELETE: nobody may delete it while this is held.
  hold_->file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hold_->file == INVALID_HANDLE_VALUE) {
    why_not_ = "cannot open " + path;
    return;
  }
  // ERROR_SHARING_VIOLATION is the code a deletion gets while a handle without FILE_SHARE_DELETE
  // stays open.
  deletion_error_ = ERROR_SHARING_VIOLATION;
}

UndeletableFile::~UndeletableFile() {
  if (hold_->file != INVALID_HANDLE_VALUE) ::CloseHandle(hold_->file);
}

#else

struct UndeletableFile::Hold {
  std::string path;
  std::string folder;
  bool immutable = false;
  bool folder_read_only = false;
};

namespace {

// Reads the inode flags, sets or clears only FS_IMMUTABLE_FL, and writes them back; any other
// flags are left as they were.
bool set_immutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  // close may change errno, so it is saved and restored; the constructor's strerror then reports
  // the failing ioctl, not the close.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace

UndeletableFile::UndeletableFile(const std::string& path, const std::string& bytes)
    : hold_(std::make_unique<Hold>()) {
  hold_->path = path;
  hold_->folder = platform::parent_folder(path).value_or(".");
  (void)platform::write_file_atomic(path, bytes);
  // Without root, chmod 0555 takes write permission off the folder, and a deletion then fails with
  // EACCES.
  if (::geteuid() != 0) {
    // Deleting an entry takes write permission on its folder.
    hold_->folder_read_only = ::chmod(hold_->folder.c_str(), 0555) == 0;
    if (hold_->folder_read_only)
      deletion_error_ = EACCES;
    else
      why_not_ = "cannot make " + hold_->folder + " read-only";
    return;
  }
  // Root deletes whatever the permissions say, but not an immutable file.
  hold_->immutable = set_immutable(path, true);
  if (hold_->immutable) {
    deletion_error_ = EPERM;
  } else {
    why_not_ =
        "running as root and the file system (or a missing CAP_LINUX_IMMUTABLE) refuses "
        "the immutable flag: " +
        std::string(std::strerror(errno));
  }
}

// The folder goes back to 0755 whatever its mode was before, so the test's cleanup can remove the
// file and the folder.
UndeletableFile::~UndeletableFile() {
  if (hold_->immutable) (void)set_immutable(hold_->path, false);
  if (hold_->folder_read_only) (void)::chmod(hold_->folder.c_str(), 0755);
}

#endif

}  // namespace zelto::testing
