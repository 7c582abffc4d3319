#pragma once

// Text and output helpers shared by the Windows stand-ins.

#include <windows.h>

#include <string>
#include <string_view>

namespace standin {

inline std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

// Writes bytes as they are to STD_OUTPUT_HANDLE or STD_ERROR_HANDLE: the
// launcher reads the tools' output as UTF-8, with no console in between.
inline void write(DWORD stream, std::string_view text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

// The system's message for a Windows error code, without its line break.
inline std::string os_message(DWORD error) {
  wchar_t* message = nullptr;
  ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = message ? utf8(message) : "error " + std::to_string(error);
  if (message) ::LocalFree(message);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace standin
