#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

#include "platform/file_lock.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {
namespace {

// A named event of the session, derived from the lock's path: it exists while
// a holder keeps its handle, is gone with the holder's process, and no file
// cleaner reaches it. Should the file's name go all the same (a remover that
// bypasses sharing), the next taker, which locks a new file, still finds the
// event and stays out. Null when another holder has it.
HANDLE create_guard(const std::wstring& path, DWORD& error) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, case ignored as NTFS does
  for (const wchar_t c : path) {
    hash = (hash ^ static_cast<std::uint64_t>(std::towlower(c))) * 1099511628211ull;
  }
  static constexpr wchar_t digits[] = L"0123456789abcdef";
  std::wstring name = L"Local\\zelto-lock-";
  for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xF];
  const HANDLE guard = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  error = ::GetLastError();
  if (guard != nullptr && error == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(guard);
    return nullptr;
  }
  return guard;
}

}  // namespace

void FileLock::release() {
  if (guard_ != no_handle) ::CloseHandle(reinterpret_cast<HANDLE>(guard_));
  guard_ = no_handle;
  if (handle_ == no_handle) return;
  // Closing the handle lets go of its byte-range lock.
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = no_handle;
}

Result<FileLock, OsError> try_lock_file(const std::string& path) {
  using R = Result<FileLock, OsError>;
  // Reading and writing shared: a scanner or a second launcher opening the
  // file does not fail here; only the range lock below decides. Deleting is
  // not shared, so no cleaner can remove the name while a holder has it open
  // and let the next taker lock a new file. The handle is not inheritable,
  // so neither a tool nor the started program keeps it.
  const HANDLE file =
      ::CreateFileW(detail::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return R::fail(last_os_error());
  OVERLAPPED at{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return R::ok(FileLock());
    return R::fail(os_error_from_code(error));
  }
  DWORD error = 0;
  const HANDLE guard = create_guard(detail::widen(path), error);
  if (guard == nullptr) {
    ::CloseHandle(file);
    if (error == ERROR_ALREADY_EXISTS) return R::ok(FileLock());
    return R::fail(os_error_from_code(error));
  }
  return R::ok(
      FileLock(reinterpret_cast<std::intptr_t>(file), reinterpret_cast<std::intptr_t>(guard)));
}

}  // namespace zelto::platform
