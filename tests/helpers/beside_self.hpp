/*
 * Lets helper programs report their working folder and open files in the folder of their own
 * executable, with a Windows branch on wide paths converted to UTF-8 and a POSIX branch on
 * /proc/self/exe. open_beside_self joins the executable's folder with the given name, and
 * exists_beside_self opens that path for reading and closes it again.
 */
#pragma once

// What the helper programs need to know about themselves: their working
// folder (reported back to the tests) and files beside their own executable
// (where the tests leave answers and collect reports).

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace helper {

#ifdef _WIN32
inline std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // Size includes the terminating zero; the buffer keeps at least one byte, and the resize drops
  // the zero, leaving an empty string when conversion fails.
  std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return out;
}

inline std::string working_folder() {
  wchar_t buffer[32768];
  const DWORD n = GetCurrentDirectoryW(32768, buffer);
  // A result of 32768 or more means the buffer was too small, treated like failure.
  return n > 0 && n < 32768 ? utf8(buffer) : std::string();
}

// `name` and `mode` are ASCII.
inline FILE* open_beside_self(const char* name, const char* mode) {
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  const std::wstring own(buffer, n);
  const std::string narrow_name = name, narrow_mode = mode;
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so only the name remains.
  const std::wstring path = own.substr(0, own.find_last_of(L"\\/") + 1) +
                            std::wstring(narrow_name.begin(), narrow_name.end());
  return _wfopen(path.c_str(), std::wstring(narrow_mode.begin(), narrow_mode.end()).c_str());
}
#else
inline std::string working_folder() {
  char buffer[65536];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

inline FILE* open_beside_self(const char* name, const char* mode) {
  char buffer[65536];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminator, hence the explicit length; on failure the name is opened relative
  // to the working folder.
  if (n <= 0) return std::fopen(name, mode);
  const std::string own(buffer, static_cast<std::size_t>(n));
  return std::fopen((own.substr(0, own.rfind('/') + 1) + name).c_str(), mode);
}
#endif

// A file that exists but cannot be opened for reading counts as absent.
inline bool exists_beside_self(const char* name) {
  FILE* file = open_beside_self(name, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace helper
