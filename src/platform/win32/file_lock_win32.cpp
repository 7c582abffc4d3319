#include <windows.h>

#include "platform/file_lock.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {

void FileLock::release() {
  if (handle_ == no_handle) return;
  // Closing the handle lets go of its byte-range lock.
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = no_handle;
}

Result<FileLock, OsError> try_lock_file(const std::string& path) {
  using R = Result<FileLock, OsError>;
  // Every sharing mode: a scanner or a second launcher opening the file does
  // not fail here; only the range lock below decides. The handle is not
  // inheritable, so neither a tool nor the started program keeps it.
  const HANDLE file = ::CreateFileW(detail::widen(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return R::fail(last_os_error());
  OVERLAPPED at{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return R::ok(FileLock());
    return R::fail(os_error_from_code(error));
  }
  return R::ok(FileLock(reinterpret_cast<std::intptr_t>(file)));
}

}  // namespace zelto::platform
