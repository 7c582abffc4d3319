#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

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

constexpr DWORD read_only = FILE_ATTRIBUTE_READONLY;

// Deletes a file; a read-only one refuses deletion until the attribute is
// cleared.
bool delete_file(const std::wstring& path) {
  if (::DeleteFileW(path.c_str())) return true;
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & read_only) && ::SetFileAttributesW(path.c_str(), attributes & ~read_only)) {
    if (::DeleteFileW(path.c_str())) return true;
    const DWORD again = ::GetLastError();
    ::SetFileAttributesW(path.c_str(), attributes);
    ::SetLastError(again);
    return false;
  }
  ::SetLastError(error);
  return false;
}

// Renames `from` over `to`. A read-only `to` refuses to be replaced, so the
// attribute is cleared first and put back when the rename fails; the last
// error is the rename's.
bool rename_over_read_only(const std::wstring& from, const std::wstring& to) {
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  const bool unlocked = attributes != INVALID_FILE_ATTRIBUTES && (attributes & read_only) &&
                        ::SetFileAttributesW(to.c_str(), attributes & ~read_only);
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD error = ::GetLastError();
  if (unlocked) ::SetFileAttributesW(to.c_str(), attributes);
  ::SetLastError(error);
  return false;
}

// Moves a finished temporary file over `target`, or removes it when that
// fails.
Status<OsError> move_into_place(const std::wstring& temp, const std::string& target) {
  if (!rename_over_read_only(temp, widen(target))) {
    const OsError error = last_os_error();
    delete_file(temp);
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
  if (auto placed = move_into_place(temp, path); !placed) return placed;
  // MOVEFILE_WRITE_THROUGH does not flush a rename within one volume. A
  // flush of the renamed file commits the volume's metadata log up to the
  // rename, so the new name outlasts a power cut, as the moves that follow
  // it on another volume might.
  Handle renamed(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (renamed.valid()) (void)::FlushFileBuffers(renamed.get());
  return success();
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
  if (!delete_file(widen(path))) return failure();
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

Result<std::string, OsError> copy_beside(const std::string& from, const std::string& to) {
  using R = Result<std::string, OsError>;
  // A folder refuses the open below with "access denied", which would read
  // as a file held by another process.
  if (is_directory(from).value_or(false)) return R::fail(os_error_from_code(ERROR_DIRECTORY));
  Handle in(::CreateFileW(widen(from).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.valid()) return R::fail(last_os_error());
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(in.get(), FileBasicInfo, &basic, sizeof basic)) {
    return R::fail(last_os_error());
  }
  const std::wstring temp = temp_name_beside(to);
  // One handle from creation to the flush and the attributes: a virus
  // scanner opens a new file as soon as it is closed, and a second open of
  // ours would then meet its handle.
  Handle out(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return R::fail(last_os_error());
  std::vector<char> buffer(1 << 20);
  bool copied = true;
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      copied = false;
      break;
    }
    if (n == 0) break;
    if (!write_all(out.get(), buffer.data(), n)) {
      copied = false;
      break;
    }
  }
  // The data reaches the disk before the copy is renamed over the target, so
  // a power cut cannot leave an empty program behind. The copy ends with the
  // source's attributes (read-only included) and times, as a copy by the
  // system would.
  FILE_BASIC_INFO copy_info = basic;
  copy_info.ChangeTime.QuadPart = 0;
  copy_info.FileAttributes &= FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  if (copy_info.FileAttributes == 0) copy_info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!copied || !::FlushFileBuffers(out.get()) ||
      !::SetFileInformationByHandle(out.get(), FileBasicInfo, &copy_info, sizeof copy_info) ||
      !out.close()) {
    const OsError error = last_os_error();
    out.close();
    delete_file(temp);
    return R::fail(error);
  }
  return R::ok(narrow(temp));
}

Status<OsError> move_copy_into_place(const std::string& copy, const std::string& to) {
  return move_into_place(widen(copy), to);
}

Status<OsError> move_aside(const std::string& path, const std::string& aside) {
  // Only files belong to the set; a folder in a file's place stays an error.
  if (is_directory(path).value_or(false)) {
    return Status<OsError>::fail(os_error_from_code(ERROR_DIRECTORY));
  }
  if (!::MoveFileExW(widen(path).c_str(), widen(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return failure();
  }
  return success();
}

Status<OsError> rename_over(const std::string& from, const std::string& to) {
  const std::wstring wide_from = widen(from);
  const std::wstring wide_to = widen(to);
  if (rename_over_read_only(wide_from, wide_to)) return success();
  const DWORD error = ::GetLastError();
  // A running executable refuses to be replaced but not to be renamed.
  if (error != ERROR_ACCESS_DENIED) return Status<OsError>::fail(os_error_from_code(error));
  const std::wstring displaced = temp_name_beside(to);
  if (!::MoveFileExW(wide_to.c_str(), displaced.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return Status<OsError>::fail(os_error_from_code(error));
  }
  if (!::MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const OsError moved = last_os_error();
    ::MoveFileExW(displaced.c_str(), wide_to.c_str(), MOVEFILE_WRITE_THROUGH);
    return Status<OsError>::fail(moved);
  }
  return success();
}

bool is_held_elsewhere(const OsError& error) {
  return error.code == ERROR_SHARING_VIOLATION || error.code == ERROR_LOCK_VIOLATION ||
         error.code == ERROR_ACCESS_DENIED;
}

bool file_is_held(const std::string& path) {
  // The access a rename needs, with every sharing allowed: refused only when
  // another handle shares no deletion.
  Handle file(::CreateFileW(widen(path).c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.valid()) return false;
  return is_held_elsewhere(last_os_error());
}

Status<OsError> replace_file(const std::string& from, const std::string& to) {
  auto copy = copy_beside(from, to);
  if (!copy) return Status<OsError>::fail(copy.error());
  return move_copy_into_place(copy.value(), to);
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
