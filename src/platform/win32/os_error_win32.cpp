/*
 * Turns a Windows error code into an OsError holding the code and the system's own message for it,
 * as UTF-8 with its trailing line breaks removed. last_os_error reads the calling thread's last
 * error, and invalid_argument_error adds a caller's reason to the invalid-parameter message.
 */
#include <windows.h>

#include "platform/os_error.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {

OsError os_error_from_code(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text itself, so it is released
  // with LocalFree whether or not the conversion ran.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message;
  if (length > 0 && buffer != nullptr) {
    message = detail::narrow(std::wstring_view(buffer, length));
  }
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's messages end with a line break, which has no place inside
  // "message (os error N)".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  if (message.empty()) message = "Unknown error";
  return {code, std::move(message)};
}

OsError invalid_argument_error(const std::string& reason) {
  OsError error = os_error_from_code(ERROR_INVALID_PARAMETER);
  error.message += ": " + reason;
  return error;
}

OsError last_os_error() {
  return os_error_from_code(::GetLastError());
}

}  // namespace zelto::platform
