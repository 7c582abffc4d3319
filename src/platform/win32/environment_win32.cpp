#include <windows.h>

#include <vector>

#include "platform/environment.hpp"
#include "platform/win32/wide_text.hpp"

namespace zelto::platform {

std::optional<std::string> get_env(const std::string& name) {
  const std::wstring wide_name = detail::widen(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), buffer.data(),
                                              static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      // Zero is both "not set" and "set but empty".
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < buffer.size()) return detail::narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(n);  // n counts the terminating zero here
  }
}

std::optional<std::string> own_executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    // A full buffer means the path may have been cut short.
    if (n < buffer.size()) return detail::narrow(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

std::string temp_dir() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n > buffer.size()) {
    buffer.resize(n);
    n = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (n == 0 || n > buffer.size()) return ".";
  std::wstring path(buffer.data(), n);
  // Keep the separator of a drive root ("C:\").
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return detail::narrow(path);
}

}  // namespace zelto::platform
