#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/temporary_name.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {
namespace {

using detail::narrow;
using detail::widen;

Status<OsError> failure() {
  return Status<OsError>::fail(last_os_error());
}
Status<OsError> success() {
  return Status<OsError>::ok(Unit{});
}

// Closes the handle when it goes out of scope; the last error of an earlier
// failure is kept.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) {
      const DWORD saved = ::GetLastError();
      ::CloseHandle(h_);
      ::SetLastError(saved);
    }
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  // Closes now and reports the result, for files just written.
  bool close() {
    if (!valid()) return true;
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

// A name for a temporary file in the folder of `target`, unique within this
// process; the file is created with CREATE_NEW, so a clash with another
// process fails instead of overwriting.
std::wstring temp_name_beside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = parent_folder(target).value_or("");
  const std::string unique =
      std::to_string(::GetCurrentProcessId()) + "." + std::to_string(counter.fetch_add(1));
  return widen(join_path(folder, temporary_name(file_name(target), unique)));
}

bool write_all(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Moves a finished temporary file over `target`, or removes it when that fails.
Status<OsError> move_into_place(const std::wstring& temp, const std::string& target) {
  if (!::MoveFileExW(temp.c_str(), widen(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const OsError error = last_os_error();
    ::DeleteFileW(temp.c_str());
    return Status<OsError>::fail(error);
  }
  return success();
}

Status<OsError> remove_tree(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failure();
  // Read-only entries, common in unpacked archives, would refuse deletion.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!::DeleteFileW(path.c_str())) return failure();
    return success();
  }
  // A linked folder (junction, symbolic link) is removed, not what it points to.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::optional<OsError> first_error;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (auto removed = remove_tree(path + L"\\" + std::wstring(name));
            !removed && !first_error) {
          first_error = removed.error();
        }
      } while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    if (first_error) return Status<OsError>::fail(*first_error);
  }
  if (!::RemoveDirectoryW(path.c_str())) return failure();
  return success();
}

}  // namespace

Result<std::string, OsError> read_file(const std::string& path) {
  using R = Result<std::string, OsError>;
  Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return R::fail(last_os_error());
  // Read straight into a string of the file's length: appended piece by
  // piece, a 19 MB font was copied again each time the string grew, and held
  // twice over at the last growth. A file that grows meanwhile goes on
  // through a small buffer; one that shrinks is cut to what was read.
  std::string bytes;
  LARGE_INTEGER length{};
  if (::GetFileSizeEx(file.get(), &length) && length.QuadPart > 0)
    bytes.resize(static_cast<std::size_t>(length.QuadPart));
  std::size_t used = 0;
  char spill[16 * 1024];
  for (;;) {
    const bool in_place = used < bytes.size();
    const DWORD room =
        in_place ? static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 30))
                 : static_cast<DWORD>(sizeof spill);
    DWORD n = 0;
    if (!::ReadFile(file.get(), in_place ? bytes.data() + used : spill, room, &n, nullptr))
      return R::fail(last_os_error());
    if (n == 0) break;
    if (!in_place) bytes.append(spill, n);
    used += n;
  }
  bytes.resize(used);
  return R::ok(std::move(bytes));
}

Status<OsError> write_file_atomic(const std::string& path, const std::string& bytes) {
  const std::wstring temp = temp_name_beside(path);
  Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure();
  if (!write_all(file.get(), bytes.data(), bytes.size()) || !::FlushFileBuffers(file.get()) ||
      !file.close()) {
    const OsError error = last_os_error();
    file.close();
    ::DeleteFileW(temp.c_str());
    return Status<OsError>::fail(error);
  }
  return move_into_place(temp, path);
}

Status<OsError> create_directories(const std::string& path) {
  if (is_directory(path).value_or(false)) return success();
  if (const auto parent = parent_folder(path); parent && !parent->empty()) {
    if (auto made = create_directories(*parent); !made) return made;
  }
  if (::CreateDirectoryW(widen(path).c_str(), nullptr)) return success();
  // Someone else may have made it meanwhile; a file in the way stays an error.
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS && is_directory(path).value_or(false)) return success();
  return Status<OsError>::fail(os_error_from_code(error));
}

Status<OsError> remove_all(const std::string& path) {
  return remove_tree(widen(path));
}

Status<OsError> remove_file(const std::string& path) {
  if (!::DeleteFileW(widen(path).c_str())) return failure();
  return success();
}

Status<OsError> rename_file(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return failure();
  }
  return success();
}

Status<OsError> copy_file(const std::string& from, const std::string& to) {
  if (!::CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE)) return failure();
  return success();
}

namespace {

// Writes the copy's data to the disk before it is renamed over the target, so
// a power cut cannot leave an empty program behind.
bool flush_file(const std::wstring& path) {
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid() && ::FlushFileBuffers(file.get()) && file.close();
}

}  // namespace

Status<OsError> replace_file(const std::string& from, const std::string& to) {
  const std::wstring temp = temp_name_beside(to);
  if (!::CopyFileW(widen(from).c_str(), temp.c_str(), TRUE) || !flush_file(temp)) {
    const OsError error = last_os_error();
    ::DeleteFileW(temp.c_str());
    return Status<OsError>::fail(error);
  }
  return move_into_place(temp, to);
}

std::optional<std::uint64_t> file_size(const std::string& path) {
  // Asked of the open file, not of its folder entry, which lags behind while
  // another process is still writing; every kind of sharing is allowed so the
  // writer is never disturbed.
  Handle file(::CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<bool> is_directory(const std::string& path) {
  const std::wstring wide = widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // A link: ask about what it points to.
  Handle target(::CreateFileW(wide.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!target.valid() || !::GetFileInformationByHandle(target.get(), &info)) return std::nullopt;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::vector<DirEntry>> list_directory(const std::string& path) {
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(widen(join_path(path, "*")).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    // A drive root has no "." entry, so an empty one finds nothing at all.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND && is_directory(path).value_or(false)) {
      return std::vector<DirEntry>{};
    }
    return std::nullopt;
  }
  std::vector<DirEntry> entries;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    bool valid = true;
    std::string utf8 = narrow(name, &valid);
    entries.push_back({std::move(utf8), valid});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return entries;
}

}  // namespace zelto::platform
