#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/text.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_name.hpp"

namespace zelto::platform {
namespace {

Status<OsError> failure() {
  return Status<OsError>::fail(last_os_error());
}
Status<OsError> success() {
  return Status<OsError>::ok(Unit{});
}

// Closes the descriptor when it goes out of scope; errno of an earlier failure
// is kept.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
  }
  int get() const { return fd_; }
  // Closes now and reports the result, for files just written.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A new, empty temporary file in the folder of `target`, named after it.
struct TempFile {
  int fd = -1;
  std::string path;
};

std::string folder_of(const std::string& target) {
  const std::string folder = parent_folder(target).value_or("");
  return folder.empty() ? "." : folder;
}

Result<TempFile, OsError> create_temp_beside(const std::string& target) {
  std::string pattern = join_path(folder_of(target), temporary_name(file_name(target), "XXXXXX"));
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(temporary_suffix.size()));
  if (fd < 0) return Result<TempFile, OsError>::fail(last_os_error());
  return Result<TempFile, OsError>::ok({fd, pattern});
}

// Makes a rename in `folder` last through a power cut, as far as the system
// lets it. A folder that cannot be opened (one the user may write to but not
// read) or synced (EINVAL where the file system cannot, EIO from a failing
// disk) leaves the rename as safe as it gets there.
void sync_folder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
}

// Writes through `fill` into a new temporary file beside `target` with the
// mode `mode` and flushes it to the disk; the file is removed when any step
// fails.
template <typename Fill>
Result<std::string, OsError> write_temporary(const std::string& target, mode_t mode, Fill fill) {
  using R = Result<std::string, OsError>;
  auto temp = create_temp_beside(target);
  if (!temp) return R::fail(temp.error());
  Fd out(temp->fd);
  const bool written = fill(out.get()) && ::fchmod(out.get(), mode) == 0 && ::fsync(out.get()) == 0;
  if (!written || !out.close()) {
    const OsError error = last_os_error();
    ::unlink(temp->path.c_str());
    return R::fail(error);
  }
  return R::ok(std::move(temp->path));
}

// The data reached the disk before the rename, so after a power cut the
// target is the whole old or the whole new file, never an empty one. The
// folder is flushed after the rename, best effort: once the rename is done
// the target is the new file, and reporting a failure would have the caller
// treat a completed replacement as one that did not happen.
Status<OsError> rename_into_place(const std::string& temp, const std::string& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const OsError error = last_os_error();
    ::unlink(temp.c_str());
    return Status<OsError>::fail(error);
  }
  sync_folder(folder_of(target));
  return success();
}

template <typename Fill>
Status<OsError> write_then_rename(const std::string& target, mode_t mode, Fill fill) {
  auto temp = write_temporary(target, mode, fill);
  if (!temp) return Status<OsError>::fail(temp.error());
  return rename_into_place(temp.value(), target);
}

bool copy_through_buffer(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!write_all(to, buffer, static_cast<std::size_t>(n))) return false;
  }
}

// The kernel copies from file to file itself, without the round trip through
// a buffer of ours: a program of hundreds of megabytes costs half the
// processor time. Where it cannot (another file system on an older kernel,
// file systems or kernels without the call), the copy goes on through the
// buffer from where the kernel stopped, as both descriptors' offsets moved
// with what it copied.
bool copy_contents(int from, int to) {
#ifdef __linux__
  for (;;) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM) {
      return false;
    }
    break;
  }
#endif
  return copy_through_buffer(from, to);
}

}  // namespace

Result<std::string, OsError> read_file(const std::string& path) {
  Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Result<std::string, OsError>::fail(last_os_error());
  // Read straight into a string of the file's length: appended piece by
  // piece, a 19 MB font was copied again each time the string grew, and held
  // twice over at the last growth. A file that grows meanwhile goes on
  // through a small buffer; one that shrinks is cut to what was read.
  std::string bytes;
  struct stat info {};
  if (::fstat(in.get(), &info) == 0 && info.st_size > 0)
    bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t used = 0;
  char spill[16 * 1024];
  for (;;) {
    const bool in_place = used < bytes.size();
    const ssize_t n = in_place ? ::read(in.get(), bytes.data() + used, bytes.size() - used)
                               : ::read(in.get(), spill, sizeof spill);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Result<std::string, OsError>::fail(last_os_error());
    }
    if (!in_place) bytes.append(spill, static_cast<std::size_t>(n));
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return Result<std::string, OsError>::ok(std::move(bytes));
}

Status<OsError> write_file_atomic(const std::string& path, const std::string& bytes) {
  // A file that is replaced keeps its permissions; a new one gets the usual
  // read-write for the owner and read for everyone else.
  struct stat info {};
  const mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
  return write_then_rename(path, mode,
                           [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
}

Status<OsError> create_directories(const std::string& path) {
  if (is_directory(path).value_or(false)) return success();
  if (const auto parent = parent_folder(path); parent && !parent->empty()) {
    if (auto made = create_directories(*parent); !made) return made;
  }
  if (::mkdir(path.c_str(), 0777) == 0) return success();
  // Someone else may have made it meanwhile; a file in the way stays an error.
  if (errno == EEXIST && is_directory(path).value_or(false)) return success();
  return failure();
}

Status<OsError> remove_all(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return failure();
  if (!S_ISDIR(info.st_mode)) return remove_file(path);

  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return failure();
  std::optional<OsError> first_error;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto removed = remove_all(join_path(path, name)); !removed && !first_error) {
      first_error = removed.error();
    }
  }
  ::closedir(dir);
  if (first_error) return Status<OsError>::fail(*first_error);
  if (::rmdir(path.c_str()) != 0) return failure();
  return success();
}

Status<OsError> remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failure();
  return success();
}

Status<OsError> rename_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failure();
  return success();
}

Status<OsError> copy_file(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failure();
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return failure();
  if (S_ISDIR(info.st_mode)) return Status<OsError>::fail(os_error_from_code(EISDIR));
  const mode_t mode = info.st_mode & 07777;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (out.get() < 0) return failure();
  // The mode given to open() is cut by the umask and ignored for an existing file.
  if (!copy_contents(in.get(), out.get()) || ::fchmod(out.get(), mode) != 0 || !out.close()) {
    return failure();
  }
  return success();
}

Result<std::string, OsError> copy_beside(const std::string& from, const std::string& to) {
  using R = Result<std::string, OsError>;
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return R::fail(last_os_error());
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return R::fail(last_os_error());
  if (S_ISDIR(info.st_mode)) return R::fail(os_error_from_code(EISDIR));
  // The mode is set on the open descriptor, so a read-only source still gets
  // written and flushed.
  return write_temporary(to, info.st_mode & 07777,
                         [&](int fd) { return copy_contents(in.get(), fd); });
}

Status<OsError> move_copy_into_place(const std::string& copy, const std::string& to) {
  return rename_into_place(copy, to);
}

Status<OsError> move_aside(const std::string& path, const std::string& aside) {
  // Only files belong to the set; a folder in a file's place stays an error.
  if (is_directory(path).value_or(false)) return Status<OsError>::fail(os_error_from_code(EISDIR));
  if (::link(path.c_str(), aside.c_str()) == 0) return success();
  // File systems without hard links (FAT, some network shares) say so with
  // one of these; there the file is renamed and its path is empty until the
  // new file's rename.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) {
    return failure();
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) return failure();
  return success();
}

Status<OsError> rename_over(const std::string& from, const std::string& to) {
  // A running program keeps its open file; the name can change under it.
  if (::rename(from.c_str(), to.c_str()) != 0) return failure();
  sync_folder(folder_of(to));
  return success();
}

bool is_held_elsewhere(const OsError& error) {
  return error.code == EBUSY || error.code == ETXTBSY;
}

bool file_is_held(const std::string& /*path*/) {
  return false;
}

Status<OsError> replace_file(const std::string& from, const std::string& to) {
  auto copy = copy_beside(from, to);
  if (!copy) return Status<OsError>::fail(copy.error());
  return rename_into_place(copy.value(), to);
}

std::optional<bool> is_directory(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::vector<DirEntry>> list_directory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<DirEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const bool valid = text::is_valid_utf8(name);
    entries.push_back({valid ? std::string(name) : text::from_utf8_lossy(name), valid});
  }
  ::closedir(dir);
  return entries;
}

}  // namespace zelto::platform
